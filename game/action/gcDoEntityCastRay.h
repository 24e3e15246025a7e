#pragma once
// Casts a ray, or sweeps a sphere, through the physics world and reacts to
// what it hits. The cast starts from an entity or one of its nodes, the
// camera, a point on the screen or the running event's transform; it runs
// along the source's forward axis or toward a target (an entity or one of
// its nodes, a point, a trigger), turned by heading and pitch offsets and
// moved by start and end offsets. Two mask words, an ignore list of entities
// and surface options filter what it meets.
//
// On a hit it runs "OnCollide" in a frame of its own: arguments 0 to 3 are
// the distance, the facing (direction . normal), the collider index and the
// skeleton node of the collider's shape (-1 each for anything but an entity
// model with per-collider bodies); parameter objects 0 and 1 the source
// entity and the object hit; the transform the hit frame (at the point,
// forward along the normal); the two enumeration parameters the surface
// pair of this cast's surface and the one hit. The value is the event's
// result, the hit distance when the event is empty, and 0 without a hit or
// when the source or target cannot be resolved.
#include "core/cArray.h"
#include "core/cBasePtr.h"
#include "core/cName.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredSurfaceProperty.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;
struct mBasis;
struct mOCS;
struct mVec3;

class gcDoEntityCastRay : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityCastRay, gcAction)
    GC_NODE_FRAME(gcDoEntityCastRay)
public:
    // Source kinds.
    enum : int32_t
    {
        kEntityNode = 1,
        kCamera = 2,
        kEntityNodeToTarget = 3,
        kCameraToTarget = 4,
        kScreenPoint = 5,
        kEventTransform = 6,
    };
    // Rotation modes.
    enum : int32_t
    {
        kAddAngles = 1,
        kTurnInFrame = 2,
    };
    // Offset spaces.
    enum : int32_t
    {
        kWorldAxes = 1,
        kSourceAxes = 2,
        kTurnedSourceAxes = 3,
        kTargetAxes = 4,
    };

    explicit gcDoEntityCastRay(cBase* owner = nullptr);

    float Evaluate() const override;

    // The source's transform, whether the start offset applies (not for
    // the screen point) and the source entity (entity sources only); false
    // when the source cannot be resolved.
    bool GetSourceOCS(mOCS* source, bool* hasStartOffset, gcEntity** sourceEntity) const;
    // The target's transform for the target kinds (hasTarget then set);
    // other kinds leave the identity and succeed. False when the target is
    // not exactly an entity, a point or a trigger.
    bool GetTargetOCS(mOCS* target, bool* hasTarget) const;
    // The cast's start, unit direction and length.
    bool ApplyOffsets(const mOCS& source, const mOCS& target, bool hasStartOffset, bool hasTarget, mVec3* start,
                      mVec3* direction, float* length) const;
    // The query and, on a hit, the event; true on a hit with result set.
    bool ApplyRayCast(const mVec3& start, const mVec3& direction, float length, gcEntity* sourceEntity,
                      float* result) const;
    // The hit frame's basis from a unit normal: forward along it.
    void SetBasisFromDir(const mVec3& direction, mBasis* basis) const;

    // The members, in record order.
    gcDesiredEntity m_sourceEntity;
    cName m_sourceNode;
    gcDesiredCamera m_camera;
    gcDesiredValue m_length;
    gcEvent m_onCollide;
    int32_t m_nSourceKind = kEntityNode;
    gcDesiredValue m_heading;
    gcDesiredValue m_pitch;
    cBasePtrT<gcDesiredObject> m_pTarget;
    cName m_targetNode;
    cBasePtrT<gcDesiredEventParams> m_pEventParams;
    cArray<gcDesiredEntityHelper> m_ignoreList;
    // x, y, z (for the screen point, x and y are the screen position).
    gcDesiredValue m_startOffset[3];
    gcDesiredValue m_endOffset[3];
    uint32_t m_mask0 = 0xFFFFFFFFu;
    bool m_bAnyHit = false;
    gcDesiredValue m_sourceNodeIndex;
    gcDesiredValue m_targetNodeIndex;
    gcDesiredValue m_radius;
    gcDesiredValue m_slideCount;
    bool m_bSurfacePoint = false;
    bool m_bHitSoft = false;
    bool m_bCheckBackfaces = false;
    gcDesiredSurfaceProperty m_surface;
    uint32_t m_mask1 = 0;
    int32_t m_nRotationMode = kAddAngles;
    int32_t m_nStartOffsetSpace = kWorldAxes;
    int32_t m_nEndOffsetSpace = kWorldAxes;

private:
    template <int I>
    static void* StartAt(cBase& node)
    {
        return &static_cast<gcDoEntityCastRay&>(node).m_startOffset[I];
    }
    template <int I>
    static void* EndAt(cBase& node)
    {
        return &static_cast<gcDoEntityCastRay&>(node).m_endOffset[I];
    }
    template <void* (*At)(cBase&)>
    static constexpr gcNodeMember OffsetField();

    // The ignore list: a u32 count, then that many entity selections.
    static bool ReadIgnoreList(void* member, cReadBlock& block, cMemPool*);
    static void CopyIgnoreList(void* member, const void* source);
    static void VisitIgnoreList(void* member, unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                unsigned pass);
    static constexpr gcNodeMemberOps kIgnoreListOps = {&ReadIgnoreList, &CopyIgnoreList, &VisitIgnoreList};
    // Old records hold an enumeration-entry reference here: it is made in
    // the reading pool, read and deleted.
    static bool SkipEntryReference(void*, cReadBlock& block, cMemPool* pool);
    static void CopyNothing(void*, const void*) {}
    static constexpr gcNodeMemberOps kSkippedEntryOps = {&SkipEntryReference, &CopyNothing, nullptr};
    static void* NodeItself(cBase& node) { return &node; }
    // Records before the offset spaces were stored take them from the
    // source kind.
    static void Convert(cBase& node, uint32_t version);
};
