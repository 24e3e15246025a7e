#pragma once
// Plays a UI animation on a template instance, in the animation handler of
// the dialog that holds the instance, at a priority (truncated) and with a
// blend-in length in update steps:
//   blend off              0
//   blend on, no time      6
//   blend on, t seconds    t x 600 truncated to ticks, divided (integer
//                          division) by the update step; a step below one
//                          tick counts as one
// The blend time is evaluated before the priority. Answers 0.0.
#include "core/cHandle.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcUIAnimation;

class gcDoUIPlayAnimation : public gcAction
{
    C_REFLECTED_CLASS(gcDoUIPlayAnimation, gcAction)
    GC_NODE_FRAME(gcDoUIPlayAnimation)
public:
    // Blend steps when blending without a blend time.
    static constexpr int kDefaultBlendSteps = 6;

    explicit gcDoUIPlayAnimation(cBase* owner = nullptr)
        : gcAction(owner), m_instance(this), m_priority(this), m_blendTime(this)
    {
    }

    float Evaluate() const override;

    // The blend length the action passes, in update steps (evaluates the
    // blend time when it is used).
    int GetBlendSteps() const;

    gcDesiredUITemplateInstance& GetInstance() { return m_instance; }
    void SetAnimation(cHandleT<gcUIAnimation> animation) { m_animation = animation; }
    cHandleT<gcUIAnimation> GetAnimation() const { return m_animation; }
    gcDesiredValue& GetPriority() { return m_priority; }
    gcDesiredValue& GetBlendTime() { return m_blendTime; }
    void SetBlend(bool on) { m_bBlend = on; }
    bool GetBlend() const { return m_bBlend; }

private:
    gcDesiredUITemplateInstance m_instance;
    cHandleT<gcUIAnimation> m_animation;
    gcDesiredValue m_priority;
    gcDesiredValue m_blendTime;
    bool m_bBlend = true;
};
