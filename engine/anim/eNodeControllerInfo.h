#pragma once
// One entry of a model template's node-controller list: a node that a
// look-at, an IK chain, a physics collider or a vehicle support drives,
// keyed by the node's position in the mesh's node order. The model walks
// the sorted list while it composes its pose and hands each entry to the
// controller it names.
#include <cstdint>

class eNodeControllerInfo
{
public:
    enum eControllerType : int32_t
    {
        kNone = 0,
        kLookAt = 1,
        // Only the chain's first joint (subIndex 0) runs the IK controller.
        kIkJoint = 2,
        kPhysicsCollider = 3,
        kVehicleSupport = 4,
    };

    eNodeControllerInfo() = default;
    eNodeControllerInfo(int32_t nodeOrderPos, int32_t controllerIndex, int32_t subIndex, int32_t partIndex,
                        int32_t controllerType)
        : m_nodeOrderPos(nodeOrderPos), m_controllerIndex(controllerIndex), m_subIndex(subIndex),
          m_partIndex(partIndex), m_controllerType(controllerType)
    {
    }
    eNodeControllerInfo(int32_t nodeOrderPos, int32_t controllerIndex, int32_t meshState, int32_t subIndex,
                        int32_t partIndex, int32_t controllerType)
        : m_nodeOrderPos(nodeOrderPos), m_controllerIndex(controllerIndex), m_meshState(meshState),
          m_subIndex(subIndex), m_partIndex(partIndex), m_controllerType(controllerType)
    {
    }

    // Position of the driven node in the mesh's node order: the sort key.
    int32_t m_nodeOrderPos = -1;
    // Index of the controller (and its template) in the model's look-at, IK
    // or physics-controller list.
    int32_t m_controllerIndex = -1;
    // Physics colliders: the mesh state the collider belongs to (-1: all);
    // -1 for every other kind.
    int32_t m_meshState = -1;
    // IK: the joint's place in its chain; colliders and supports: the config
    // index in the controller template; look-at: 0.
    int32_t m_subIndex = -1;
    // Colliders: the ordinal among those matched for the mesh state;
    // supports: the support's index in its config; IK and look-at: 0.
    int32_t m_partIndex = -1;
    int32_t m_controllerType = kNone;
};

// Orders entries by node-order position (signed).
struct eCompareNodeControllerOrder
{
    bool operator()(const eNodeControllerInfo& a, const eNodeControllerInfo& b) const
    {
        return a.m_nodeOrderPos < b.m_nodeOrderPos;
    }
};
