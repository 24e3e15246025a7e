#pragma once
// Plays an animation on the layer of the first partial body controller of
// an entity that an enumeration entry names, switching the controller on
// first (over its layer's default fade) when it is off.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityAnimation.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcPartialBodyController;
class gcEntity;

class gcDoEntityPlayPartialBodyAnimation : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityPlayPartialBodyAnimation, gcAction)
    GC_NODE_FRAME(gcDoEntityPlayPartialBodyAnimation)
public:
    explicit gcDoEntityPlayPartialBodyAnimation(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_controller(this), m_animation(this), m_startPhase(this)
    {
    }

    // 1 when the animation was started; 0 without a locally controlled
    // entity, a partial body controller named by the entry or an animation
    // that resolves (naming none never stops the layer).
    float Evaluate() const override;

    // The first partial body controller of the entity that the entry names;
    // null when none does.
    static gcPartialBodyController* FindBodyController(const gcEntity& entity, const gcDesiredEnumerationEntry& name);

    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_controller;
    gcDesiredEntityAnimation m_animation;
    gcDesiredValue m_startPhase;
};
