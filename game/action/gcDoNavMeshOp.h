#pragma once
// Autonomous movement over the navigation mesh. Operation 0 finds a path
// between two points for the entity's size and reports its length to the
// running frame or makes the entity's primary controller follow it;
// operations 1 and 2 add the entity's model to, and take it out of, the
// navigation mesh of the region that owns the entity, as a dynamic obstacle.
//
// A point is the running frame's transform (source 1) or an object (source
// 0): an entity (its model's position, or the position of a model node
// given by index, or by name, the index appended to the name when both are
// given), a point or a trigger.
//
// The agent size: both operands when both hold expressions; otherwise the
// missing ones come from the entity's collider box (radius half its
// horizontal diagonal, height its vertical extent), and a box that is empty
// on any axis finds no path.
//
// With flag 0x8 the search fills the navigation path of the entity's
// controller state, and a found path is followed. A search that fails there
// after its points were found on the mesh (the goal cannot be reached)
// still leaves its path toward the nearest point in the entity's navigation
// path, freeing the path object the entity followed: the follower then
// takes its path as ended on its next update. Without flag 0x8 the search
// fills a path of this run, freed before the action returns, and the
// entity's following is never touched.
//
// Stored form: class-block versions 1 and 2; the radius and height operands
// from version 2. Node names are kept in lower case.
#include "core/cBasePtr.h"
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;
class eNavMesh;
struct mVec3;

class gcDoNavMeshOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoNavMeshOp, gcAction)
    GC_NODE_FRAME(gcDoNavMeshOp)
public:
    // Path flags (m_nPathFlags). 0x1, 0x2, 0x4, 0x10 and 0x20 go to the
    // path following.
    enum : uint32_t
    {
        kFlagSnapEntity = 0x1,
        kFlagStartClosest = 0x2,
        kFlagSnapHeight = 0x4,
        kFlagFollow = 0x8,
        kFlagSpare = 0x10,
        kFlagNeverEnds = 0x20,
        kFlagReportLength = 0x40,
    };
    enum : int32_t
    {
        kOpFindPath = 0,
        kOpAddObstacle = 1,
        kOpRemoveObstacle = 2,
    };
    enum : int32_t
    {
        kSourceObject = 0,
        kSourceTransform = 1,
    };

    explicit gcDoNavMeshOp(cBase* owner = nullptr);

    // 1.0 when the operation was carried out; 0.0 when a lookup failed, the
    // search found no path, or the operation is unknown.
    float Evaluate() const override;

    // The position a point's source, object and node give; false when it
    // does not resolve.
    static bool GetPoint(int32_t source, const gcDesiredObject* object, const cName& node,
                         const gcDesiredValue& nodeIndex, mVec3* out);
    // The agent radius and height for the entity; false when the collider
    // box they come from is empty on any axis.
    bool GetAgentSize(const gcEntity& entity, float* radius, float* height) const;
    // The navigation mesh of the region that owns the entity (null: none).
    static eNavMesh* GetNavMesh(const gcEntity& entity);

    // The members, in record order.
    uint32_t m_nPathFlags = kFlagStartClosest | kFlagSnapHeight | kFlagFollow;
    gcDesiredEntity m_entity;
    gcDesiredValue m_radius;
    gcDesiredValue m_height;
    int32_t m_nOp = kOpFindPath;
    int32_t m_nStartSource = kSourceObject;
    int32_t m_nGoalSource = kSourceObject;
    cBasePtrT<gcDesiredObject> m_startObject;
    cBasePtrT<gcDesiredObject> m_goalObject;
    cName m_startNode;
    cName m_goalNode;
    gcDesiredValue m_startNodeIndex;
    gcDesiredValue m_goalNodeIndex;
    gcDesiredValue m_followStart;
    gcDesiredValue m_followSpeed;
    gcEvent m_onCompleted;

private:
    float FindPath() const;
    float EditObstacle(bool add) const;
};
