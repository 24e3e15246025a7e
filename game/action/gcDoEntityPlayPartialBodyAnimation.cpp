/*
 * Plays an animation on a partial body layer of an entity this machine controls.
 * FindBodyController turns the enumeration entry into a controller and is static, so that other
 * actions can use the same lookup. Evaluate resolves everything it needs before it changes the
 * controller.
 */
#include "game/action/gcDoEntityPlayPartialBodyAnimation.h"

#include "core/cEnumeration.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialBodyController.h"

C_REFLECTED_TYPE(gcDoEntityPlayPartialBodyAnimation, "Entity Play Partial Body Animation", 0x10C,
                 &gcDoEntityPlayPartialBodyAnimation::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoEntityPlayPartialBodyAnimation::s_members[] = {
    gcNodeField<&gcDoEntityPlayPartialBodyAnimation::m_entity>(),
    gcNodeField<&gcDoEntityPlayPartialBodyAnimation::m_controller>(),
    // Version 4 held an older block and a word here.
    gcEntityAction::SkippedBlock(4, 4),
    gcEntityAction::SkippedWord(4, 4),
    gcNodeField<&gcDoEntityPlayPartialBodyAnimation::m_animation>(),
    gcNodeField<&gcDoEntityPlayPartialBodyAnimation::m_startPhase>(5),
    gcEntityAction::SkippedByte(6, 6),
};
// The start phase is read from version 5 on, so a version 4 record leaves it as constructed;
// version 6 alone carries a byte that is passed over.
constinit const gcNodeDescription gcDoEntityPlayPartialBodyAnimation::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 7), gcDoEntityPlayPartialBodyAnimation::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityPlayPartialBodyAnimation, gcAction)

gcPartialBodyController* gcDoEntityPlayPartialBodyAnimation::FindBodyController(const gcEntity& entity,
                                                                                const gcDesiredEnumerationEntry& name)
{
    cEnumerationValue value;
    name.Get(&value);
    // The type handed to the search is what makes the downcast valid, so the two must be changed
    // together. The null second argument starts the search at the first match.
    return static_cast<gcPartialBodyController*>(
        entity.GetPartialController(value, nullptr, gcPartialBodyController::Type(), true));
}

float gcDoEntityPlayPartialBodyAnimation::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    gcPartialBodyController* controller = FindBodyController(*entity, m_controller);
    if (!controller)
        return 0.0f;
    // Resolved before the activation below, so a missing animation does not leave the layer
    // switched on with nothing new to play.
    eAnimation* animation = m_animation.Get(true);
    if (!animation)
        return 0.0f;
    const float phase = gcEntityAction::GetPhase(m_startPhase);
    // A controller that is already on is not activated again; it just gets the new animation.
    if (!controller->IsActive())
        controller->Activate(true, cTimeValue(-1));
    controller->PlayAnimation(cHandleT<eAnimation>(animation), phase);
    return 1.0f;
}
