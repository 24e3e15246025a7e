/*
 * Moves one 32-bit mask into a physics controller in two halves: first the value is settled, from
 * the stored number or from a source entity, then it is written to the target. The kind selects
 * the word in both halves, so a copy stays within the same word. PhysicsOf serves both halves.
 */
#include "game/action/gcDoEntitySetCollisionMask.h"

#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntitySetCollisionMask, "Entity Set Collision Mask", 0x14C, &gcDoEntitySetCollisionMask::New,
                 nullptr, nullptr, 0)

// The kind is stored from version 8.
constinit const gcNodeMember gcDoEntitySetCollisionMask::s_members[] = {
    gcNodeField<&gcDoEntitySetCollisionMask::m_nMask>(),
    gcNodeField<&gcDoEntitySetCollisionMask::m_nMaskSource>(),
    gcNodeField<&gcDoEntitySetCollisionMask::m_entity>(),
    gcNodeField<&gcDoEntitySetCollisionMask::m_copyFrom>(),
    gcNodeField<&gcDoEntitySetCollisionMask::m_nMaskKind>(8),
};
// A version 7 record carries no kind, so the member keeps its initial kKindCollision.
constinit const gcNodeDescription gcDoEntitySetCollisionMask::s_frame =
    gcNodeDescribe(gcNodeVersions(7, 8), gcDoEntitySetCollisionMask::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetCollisionMask, gcAction)

gcDoEntitySetCollisionMask::gcDoEntitySetCollisionMask(cBase* owner)
    : gcAction(owner), m_entity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kParam0)),
      m_copyFrom(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kParam0))
{
}

ePhysicsController* gcDoEntitySetCollisionMask::PhysicsOf(const gcDesiredEntity& reference)
{
    const gcEntity* entity = reference.Get(true);
    // The primary controller is only tested for presence; the controller returned comes from the
    // model.
    if (!entity || !entity->GetPrimaryController())
        return nullptr;
    const eDynamicModel* model = entity->GetModel();
    return model ? model->GetCurrentPhysicsController() : nullptr;
}

float gcDoEntitySetCollisionMask::Evaluate() const
{
    uint32_t mask = m_nMask;
    // The source is read completely before the target is looked up, so a failure here leaves the
    // target unchanged.
    if (m_nMaskSource != 0)
    {
        const ePhysicsController* source = PhysicsOf(m_copyFrom);
        if (!source)
            return 0.0f;
        if (m_nMaskKind == kKindSupport)
        {
            // The support mask is a member of the simulated biped, so the cast must succeed before
            // it can be read; the write below needs the same cast on the target.
            const auto* biped = dcast<const eSimulatedBipedController*>(source);
            if (!biped)
                return 0.0f;
            mask = biped->m_wallWalkMask;
        }
        else
            mask = m_nMaskKind == kKindIgnore ? source->GetIgnoreMask() : source->GetCollisionMask();
    }
    ePhysicsController* target = PhysicsOf(m_entity);
    if (!target)
        return 0.0f;
    // For example, kind 1 with a nonzero source reads the source's ignore mask and writes the
    // target's ignore mask, while kind 5 falls through to the collision mask on both sides.
    if (m_nMaskKind == kKindSupport)
    {
        auto* biped = dcast<eSimulatedBipedController*>(target);
        if (!biped)
            return 0.0f;
        biped->m_wallWalkMask = mask;
    }
    else if (m_nMaskKind == kKindIgnore)
        target->SetIgnoreMask(mask);
    else
        target->SetCollisionMask(mask);
    return 1.0f;
}
