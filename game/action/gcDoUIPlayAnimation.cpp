/*
 * Plays an animation on a template instance through the dialog that owns it. Evaluate finds the
 * instance and its dialog, and GetBlendSteps turns the blend settings into the whole number of
 * update steps that PlayAnimation receives.
 */
#include "game/action/gcDoUIPlayAnimation.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"
#include "engine/config/eConfigBase.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcDoUIPlayAnimation, "UI PlayAnimation", 0x204, &gcDoUIPlayAnimation::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUIPlayAnimation::s_members[] = {
    gcNodeField<&gcDoUIPlayAnimation::m_instance>(),
    gcNodeField<&gcDoUIPlayAnimation::m_animation>(),
    gcNodeField<&gcDoUIPlayAnimation::m_priority>(),
    gcNodeField<&gcDoUIPlayAnimation::m_blendTime>(),
    gcNodeField<&gcDoUIPlayAnimation::m_bBlend>(),
};
constinit const gcNodeDescription gcDoUIPlayAnimation::s_frame = gcNodeDescribe(gcNodeVersions(4, 4), s_members);
GC_NODE_FRAME_DEFINE(gcDoUIPlayAnimation, gcAction)

int gcDoUIPlayAnimation::GetBlendSteps() const
{
    if (!m_bBlend)
        return 0;
    // This tests whether a blend time is set at all; one that evaluates to zero goes on and gives
    // 0 steps, not the default.
    if (!m_blendTime.GetValue())
        return kDefaultBlendSteps;
    const int ticks = cTimeValue::FromSeconds(m_blendTime.Evaluate());
    const int step = eConfigBase::GetUpdateTime();
    // With 0.5 seconds and a step of 16 ticks, 300 / 16 gives 18. Raising the step to at least 1
    // prevents a division by zero.
    return ticks / (step < 1 ? 1 : step);
}

float gcDoUIPlayAnimation::Evaluate() const
{
    gcUITemplateInstance* instance = m_instance.Get(true);
    gcUIDialogInstance* dialog = instance ? instance->GetDialog() : nullptr;
    if (!dialog)
        return 0.0f;
    // Neither value is evaluated when no dialog was found.
    const int blend = GetBlendSteps();
    const int priority = cFloatToInt(m_priority.Evaluate());
    dialog->PlayAnimation(m_animation, instance, priority, blend);
    return 0.0f;
}
