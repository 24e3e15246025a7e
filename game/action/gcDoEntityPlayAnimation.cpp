/*
 * Starts or clears the primary animation of an entity this machine controls. Evaluate first asks
 * whether an animation is named at all, and resolves the reference only if one is.
 */
#include "game/action/gcDoEntityPlayAnimation.h"

#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntityPlayAnimation, "Entity Play Animation", 0xC1, &gcDoEntityPlayAnimation::New, nullptr,
                 nullptr, 0x80)

constinit const gcNodeMember gcDoEntityPlayAnimation::s_members[] = {
    gcNodeField<&gcDoEntityPlayAnimation::m_entity>(),
    // Version 5 held an older block and a word here.
    gcEntityAction::SkippedBlock(5, 5),
    gcEntityAction::SkippedWord(5, 5),
    gcNodeField<&gcDoEntityPlayAnimation::m_animation>(),
    gcNodeField<&gcDoEntityPlayAnimation::m_startPhase>(),
};
constinit const gcNodeDescription gcDoEntityPlayAnimation::s_frame =
    gcNodeDescribe(gcNodeVersions(5, 6), gcDoEntityPlayAnimation::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityPlayAnimation, gcAction)

bool gcDoEntityPlayAnimation::NamesNoAnimation() const
{
    // Both sources must be absent: an owned relationship or a primary helper source alone makes
    // the action one that plays.
    return !m_animation.GetRelationship() && m_animation.GetHelper().m_primary == gcDesiredObjectHelper::kNone;
}

float gcDoEntityPlayAnimation::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    // This test has to come before the resolve: a null animation alone could not tell "none
    // named", which stops the current one, from "named but not found", which leaves it running and
    // gives 0.
    if (NamesNoAnimation())
    {
        entity->ClearAnimation();
        return 1.0f;
    }
    eAnimation* animation = m_animation.Get(true);
    if (!animation)
        return 0.0f;
    entity->PlayAnimation(cHandleT<eAnimation>(animation), gcEntityAction::GetPhase(m_startPhase));
    return 1.0f;
}
