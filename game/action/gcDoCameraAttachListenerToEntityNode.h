#pragma once
// Attaches the camera's audio listener to a node of an entity's model in
// the camera's current state: no new state starts, and the next mode change
// drops the attachment. The node is the index operand's number when the
// name is empty and the index is present, else the node of the model
// named by the name (with the index appended when present); a name the
// model does not know attaches nothing.
//
// Stored form (class block version 1): the camera-mode block, the entity
// reference's blocks, the node name (lower-cased as it is read), the node
// index's value holder. The transition time is not used.
#include "core/cName.h"
#include "game/action/gcDoCameraMode.h"
#include "game/ref/gcDesiredEntity.h"

class gcDoCameraAttachListenerToEntityNode : public gcDoCameraMode
{
    C_REFLECTED_CLASS(gcDoCameraAttachListenerToEntityNode, gcDoCameraMode)
    GC_NODE_FRAME(gcDoCameraAttachListenerToEntityNode)
public:
    explicit gcDoCameraAttachListenerToEntityNode(cBase* owner = nullptr)
        : gcDoCameraMode(owner), m_entity(this), m_nodeIndex(this)
    {
    }

    // 0.0 without a camera, on an override mismatch, without the entity or
    // when the name finds no node of its model; else 1.0.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    cName m_nodeName;
    gcDesiredValue m_nodeIndex;
};
