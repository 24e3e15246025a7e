/*
 * Opens a dialog from a template and lends it this action's own handler array. Evaluate resolves
 * the template, lets ChooseUI pick the layer and parent, builds the parameter frame and then calls
 * OpenDialog. Because the handlers are passed by address, the destructor has to withdraw them from
 * the layers before the array goes away.
 */
#include "game/action/gcDoUIShowDialog.h"

#include "game/action/gcDoSetEventObject.h"
#include "game/action/gcUIHandlerFrame.h"
#include "game/camera/gcCamera.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplate.h"

C_REFLECTED_TYPE(gcDoUIShowDialog, "UI Show Dialog", 0x8A, &gcDoUIShowDialog::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUIShowDialog::s_members[] = {
    gcNodeField<&gcDoUIShowDialog::m_nFlags>(),
    gcNodeField<&gcDoUIShowDialog::m_nSelector>(),
    gcNodeField<&gcDoUIShowDialog::m_camera>(),
    gcNodeField<&gcDoUIShowDialog::m_template>(),
    gcNodeField<&gcDoUIShowDialog::m_parent>(),
    gcNodeField<&gcDoUIShowDialog::m_nSlot>(),
    gcNodeField<&gcDoUIShowDialog::m_arguments>(0, 31, true),
    gcNodeField<&gcDoUIShowDialog::m_params>(),
    gcNodeField<&gcDoUIShowDialog::m_handlers>(),
};
constinit const gcNodeDescription gcDoUIShowDialog::s_frame = gcNodeDescribe(gcNodeVersions(14, 14), s_members);
GC_NODE_FRAME_DEFINE(gcDoUIShowDialog, gcAction)

gcDoUIShowDialog::~gcDoUIShowDialog()
{
    if (m_bHandlersGiven)
        gcUI::ForgetHandlers(&m_handlers);
}

gcUI* gcDoUIShowDialog::ChooseUI(gcUIDialogInstance** parent) const
{
    *parent = nullptr;
    // Only selector 0 sets a parent; the other layers open the dialog with a null one. If selector
    // 0 finds no parent dialog there is no layer either, and nothing opens.
    switch (m_nSelector)
    {
    case 0:
        *parent = m_parent.GetDialog(true);
        return *parent ? (*parent)->GetUI() : nullptr;
    case 1:
        return gcUI::s_pCurrent ? gcUI::s_pCurrent : &gcUI::s_fullscreenUI;
    case 2:
        return &gcUI::s_fullscreenUI;
    case 3:
    {
        gcCamera* camera = m_camera.Get(true);
        return camera ? &camera->GetUI() : nullptr;
    }
    default:
        return nullptr;
    }
}

float gcDoUIShowDialog::Evaluate() const
{
    const bool store = (m_nFlags & kFlagStoreDialog) != 0;
    gcUITemplate* dialogTemplate = m_template.Get(true);
    if (!dialogTemplate)
    {
        // Writing null keeps the slot from still naming a dialog stored there earlier.
        if (store)
            gcDoSetEventObject::StoreEventObject(m_nSlot, nullptr);
        return 0.0f;
    }
    gcUIDialogInstance* parent = nullptr;
    gcUI* ui = ChooseUI(&parent);
    if (!ui)
        return 0.0f;
    // The frame is a local whose params and data go into OpenDialog, so it must be built before
    // the call and outlive it.
    gcUIHandlerFrame frame(m_arguments, m_params.Get(), gcUIHandlerFrame::RunningSelf());
    // Set before the call and left set even if the dialog is refused, so the destructor withdraws
    // the handlers in either case. The field is mutable because Evaluate is const.
    m_bHandlersGiven = true;
    gcUIDialogInstance* dialog = ui->OpenDialog(dialogTemplate, parent, &m_handlers, frame.params, frame.data);
    if (store)
        gcDoSetEventObject::StoreEventObject(m_nSlot, dialog);
    return 0.0f;
}
