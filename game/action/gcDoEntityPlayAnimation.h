#pragma once
// Plays an animation on the primary layer of an entity's model from a start
// phase, or stops the primary animation when the action names none (no
// owned relationship and no primary source). The crossfade time is the
// model's own.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityAnimation.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoEntityPlayAnimation : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityPlayAnimation, gcAction)
    GC_NODE_FRAME(gcDoEntityPlayAnimation)
public:
    explicit gcDoEntityPlayAnimation(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_animation(this), m_startPhase(this)
    {
    }

    // 1 when the animation was started or the primary animation stopped; 0
    // without a locally controlled entity or when the animation does not
    // resolve.
    float Evaluate() const override;

    // Whether the action names no animation at all (it then stops).
    bool NamesNoAnimation() const;

    gcDesiredEntity m_entity;
    gcDesiredEntityAnimation m_animation;
    // Fraction of the animation's length; empty: the transition decides.
    gcDesiredValue m_startPhase;
};
