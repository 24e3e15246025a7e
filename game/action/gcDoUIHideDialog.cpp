/*
 * Closes one dialog or all dialogs of one or more layers, depending on the mode. Only mode 0 hands
 * out the action's handler array, so only that path sets the flag that makes the destructor ask
 * the layers to forget it.
 */
#include "game/action/gcDoUIHideDialog.h"

#include "game/action/gcUIHandlerFrame.h"
#include "game/camera/gcCamera.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcViewport.h"

C_REFLECTED_TYPE(gcDoUIHideDialog, "UI Hide Dialog", 0xC9895DEF, &gcDoUIHideDialog::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUIHideDialog::s_members[] = {
    gcNodeField<&gcDoUIHideDialog::m_nMode>(),
    gcNodeField<&gcDoUIHideDialog::m_camera>(),
    gcNodeField<&gcDoUIHideDialog::m_dialog>(),
    gcNodeField<&gcDoUIHideDialog::m_handlers>(),
    gcNodeField<&gcDoUIHideDialog::m_arguments>(2, 31, true),
    gcNodeField<&gcDoUIHideDialog::m_params>(2),
};
constinit const gcNodeDescription gcDoUIHideDialog::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoUIHideDialog, gcAction)

gcDoUIHideDialog::~gcDoUIHideDialog()
{
    // The handlers are a member of this action, so a pointer kept past this point would dangle.
    if (m_bHandlersGiven)
        gcUI::ForgetHandlers(&m_handlers);
}

float gcDoUIHideDialog::Evaluate() const
{
    switch (m_nMode)
    {
    case 0:
    {
        gcUIDialogInstance* dialog = m_dialog.GetDialog(true);
        if (!dialog)
            break;
        // The frame is a local that lives until the end of this case, so its params and data stay
        // valid throughout CloseDialog. It is built even if the dialog turns out to have no layer.
        gcUIHandlerFrame frame(m_arguments, m_params.Get(), gcUIHandlerFrame::Running());
        if (gcUI* ui = dialog->GetUI())
        {
            m_bHandlersGiven = true;
            ui->CloseDialog(dialog, &m_handlers, frame.params, frame.data);
        }
        break;
    }
    case 1:
        if (gcUI::s_pCurrent)
            gcUI::s_pCurrent->CloseAllDialogs(false);
        break;
    case 2:
        if (gcCamera* camera = m_camera.Get(true))
            camera->GetUI().CloseAllDialogs(false);
        break;
    case 3:
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
        {
            // A viewport slot may be null or disabled; either is skipped and the loop goes on.
            gcViewport* viewport = gcViewport::Get(i);
            if (viewport && viewport->IsEnabled())
                viewport->GetUI().CloseAllDialogs(false);
        }
        gcUI::s_fullscreenUI.CloseAllDialogs(false);
        break;
    default:
        break;
    }
    return 0.0f;
}
