/*
 * Changes which configured collision shape an entity's physics controller uses, and returns 1 or 0
 * as the script value. The member table drives reading and copying, with hand-written readers for
 * the offset and for the integer index of older records, so after loading the index is an operand
 * whichever version it came from. Evaluation resolves the target entity, takes its primary
 * controller, turns the index operand into an integer and hands index and offset to the first
 * controller class that matches.
 */
#include "game/action/gcDoEntityBipedSetShape.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "core/dcast.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/entity/gcVehicleController.h"
#include "game/value/gcValNumber.h"

C_REFLECTED_TYPE(gcDoEntityBipedSetShape, "Entity Set Shape", 0x189, &gcDoEntityBipedSetShape::New, nullptr, nullptr,
                 0)

namespace
{
// The offset: three floats.
bool ReadOffset(void* member, cReadBlock& block, cMemPool*)
{
    auto* offset = static_cast<mVec3*>(member);
    // The components are stored in the order x, y, z, and the chain stops at the first failed
    // read, so later components then keep the values they had.
    return block.Read(offset->x) && block.Read(offset->y) && block.Read(offset->z);
}
void CopyOffset(void* member, const void* source)
{
    *static_cast<mVec3*>(member) = *static_cast<const mVec3*>(source);
}
constexpr gcNodeMemberOps kOffsetOps = {&ReadOffset, &CopyOffset, nullptr};

// The index of older records: an integer that becomes a constant number
// made in the pool that holds the action.
bool ReadIndexNumber(void* member, cReadBlock& block, cMemPool* pool)
{
    int32_t index = 0;
    if (!block.Read(index))
        return false;
    auto* operand = static_cast<gcDesiredValue*>(member);
    // A stored 3 becomes a constant operand of 3.0, so evaluation treats old and new records
    // alike.
    operand->SetValue(cPoolNew<gcValNumber>(pool, nullptr, static_cast<float>(index)));
    return true;
}
// Only reading differs from an ordinary operand. Once read, the member is a normal gcDesiredValue,
// so its usual copy and visit functions still apply.
constexpr gcNodeMemberOps kIndexNumberOps = {&ReadIndexNumber, gcNodeFrame::Traits<gcDesiredValue>::kOps.copy,
                                             gcNodeFrame::Traits<gcDesiredValue>::kOps.visit};
} // namespace

// Version 2 has no offset; versions 1 to 3 hold the index as an integer;
// version 1 ends with a byte no longer used.
constinit const gcNodeMember gcDoEntityBipedSetShape::s_members[] = {
    gcNodeField<&gcDoEntityBipedSetShape::m_entity>(),
    {gcNodeMemberKind::kPlain, 1, 1, false, &gcNodeFrame::MemberOf<&gcDoEntityBipedSetShape::m_shapeOffset>::At,
     &kOffsetOps, nullptr},
    {gcNodeMemberKind::kPlain, 3, 31, false, &gcNodeFrame::MemberOf<&gcDoEntityBipedSetShape::m_shapeOffset>::At,
     &kOffsetOps, nullptr},
    {gcNodeMemberKind::kValue, 1, 3, false, &gcNodeFrame::MemberOf<&gcDoEntityBipedSetShape::m_shapeIndex>::At,
     &kIndexNumberOps, nullptr},
    gcNodeField<&gcDoEntityBipedSetShape::m_shapeIndex>(4),
    gcEntityAction::SkippedByte(1, 1),
    gcNodeField<&gcDoEntityBipedSetShape::m_bWake>(5),
};
constinit const gcNodeDescription gcDoEntityBipedSetShape::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 5), gcDoEntityBipedSetShape::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityBipedSetShape, gcAction)

gcDoEntityBipedSetShape::gcDoEntityBipedSetShape(cBase* owner)
    : gcAction(owner), m_entity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kParam0)), m_shapeIndex(this)
{
}

float gcDoEntityBipedSetShape::Evaluate() const
{
    const gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    // A missing entity and an entity without a primary controller both end in 0, before the index
    // operand is evaluated.
    gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
    if (!controller)
        return 0.0f;
    const int32_t index = gcEntityAction::GetInt(m_shapeIndex);
    // The biped path never wakes the bodies.
    if (auto* biped = dcast<gcBipedController*>(controller))
        return biped->SetShape(index, m_shapeOffset) ? 1.0f : 0.0f;
    if (auto* rigid = dcast<gcRigidBodyController*>(controller))
        return rigid->SetShape(index, m_shapeOffset, m_bWake) ? 1.0f : 0.0f;
    if (auto* vehicle = dcast<gcVehicleController*>(controller))
        return vehicle->SetShape(index, m_shapeOffset, m_bWake) ? 1.0f : 0.0f;
    // A controller of some other class has no shape to switch here and counts as a failure.
    return 0.0f;
}
