/*
 * Starts a fade on a UI layer and ties the action's completion event to it. Evaluate settles the
 * material, layer and fader before it evaluates any value, then hands everything to the fader in
 * one call. Because the fader may hold a pointer to the event inside this action, Evaluate records
 * the handover and the destructor uses that record to withdraw it.
 */
#include "game/action/gcDoUIFade.h"

#include "core/cObject.h"
#include "core/cTimeValue.h"
#include "engine/material/eMaterial.h"
#include "game/camera/gcCamera.h"
#include "game/ui/gcUI.h"

C_REFLECTED_TYPE(gcDoUIFade, "UI Fade", 0x161, &gcDoUIFade::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUIFade::s_members[] = {
    gcNodeField<&gcDoUIFade::m_nFader>(),
    gcNodeField<&gcDoUIFade::m_nFlags>(),
    gcNodeField<&gcDoUIFade::m_camera>(),
    gcNodeField<&gcDoUIFade::m_material>(),
    gcNodeField<&gcDoUIFade::m_duration>(),
    gcNodeField<&gcDoUIFade::m_barHeight>(4),
    gcNodeField<&gcDoUIFade::m_completion>(),
    gcNodeField<&gcDoUIFade::m_object>(),
    gcNodeField<&gcDoUIFade::m_arguments>(0, 31, true),
};
constinit const gcNodeDescription gcDoUIFade::s_frame = gcNodeDescribe(gcNodeVersions(3, 4), s_members);
GC_NODE_FRAME_DEFINE(gcDoUIFade, gcAction)

gcDoUIFade::~gcDoUIFade()
{
    if (m_bEventGiven)
        gcUI::ForgetEvent(&m_completion);
}

float gcDoUIFade::Evaluate() const
{
    if (!m_material.Get())
        return 0.0f;
    gcUI* ui = nullptr;
    // The camera reference is resolved only when the full-screen flag is clear.
    if (m_nFlags & kFlagFullscreen)
        ui = &gcUI::s_fullscreenUI;
    else if (gcCamera* camera = m_camera.Get(true))
        ui = &camera->GetUI();
    if (!ui)
        return 0.0f;
    gcUI::gcFader* fader = nullptr;
    if (m_nFader == kScreen)
        fader = &ui->GetFader(gcUI::kScreenFader);
    else if (m_nFader == kLetterbox)
        fader = &ui->GetFader(gcUI::kBarsFader);
    else
        return 0.0f;
    // At 600 ticks a second, 0.5 seconds gives 300 ticks.
    const cTimeValue duration = cTimeValue::FromSeconds(m_duration.Evaluate());
    // The handle stays empty when there is no reference, nothing is found, or the result is not a
    // cObject; the fade still starts.
    cHandle object;
    if (const gcDesiredObject* reference = m_object.Get())
    {
        cBase* found = reference->GetObject(true);
        if (found && found->IsA(cObject::Type()))
            object = cHandle(static_cast<cObject*>(found));
    }
    const gcExpression* first = m_arguments.GetSize() > 0 ? m_arguments[0] : nullptr;
    const float argument = first ? first->Evaluate() : 0.0f;
    const float barHeight = m_barHeight.Evaluate();
    // Set only past every early return, since until then no fader has seen the event.
    m_bEventGiven = true;
    fader->Fade((m_nFlags & kFlagCover) != 0, (m_nFlags & kFlagRestart) != 0, (m_nFlags & kFlagHold) != 0, m_material,
                barHeight, duration, &m_completion, object, argument);
    return 1.0f;
}
