#pragma once
// Closes dialogs. Modes:
//   0      the dialog the dialog reference finds, through its own layer,
//          with the action's handlers (kept by the dialog until it is
//          hidden) and a frame built from the action's arguments and
//          parameter builder over a copy of the running parameters; a
//          dialog in no layer is left alone
//   1      every dialog of the current layer (nothing when none is current)
//   2      every dialog of the layer of the viewport the camera finds
//   3      every dialog of each enabled viewport's layer (0 to 4), then of
//          the full-screen layer
//   other  nothing
// Modes 1-3 close with scripts suspended, so no close handler runs. Closed
// dialogs wait in their layer's destroyed ring until the layer frees them
// between frames, so a dialog's own handler may close it.
//
// Version-1 blocks hold neither arguments nor a parameter builder.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/script/gcAction.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoUIHideDialog : public gcAction
{
    C_REFLECTED_CLASS(gcDoUIHideDialog, gcAction)
    GC_NODE_FRAME(gcDoUIHideDialog)
public:
    explicit gcDoUIHideDialog(cBase* owner = nullptr)
        : gcAction(owner), m_camera(this), m_dialog(this), m_handlers(this), m_arguments(this), m_params(this)
    {
    }
    // Closing dialogs forget the handlers.
    ~gcDoUIHideDialog() override;

    // Answers 0.0.
    float Evaluate() const override;

    void SetMode(int32_t mode) { m_nMode = mode; }
    int32_t GetMode() const { return m_nMode; }
    gcDesiredCamera& GetCamera() { return m_camera; }
    gcDesiredUITemplateInstance& GetDialog() { return m_dialog; }
    cBaseArrayT<gcMessageHandler>& GetHandlers() { return m_handlers; }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_params, params, this); }
    gcDesiredEventParams* GetParams() const { return m_params.Get(); }

private:
    int32_t m_nMode = 0;
    gcDesiredCamera m_camera;
    gcDesiredUITemplateInstance m_dialog;
    cBaseArrayT<gcMessageHandler> m_handlers;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_params;
    // A dialog may keep the handlers (the action ran on the main thread);
    // an action that never ran, such as one a failed load deletes on the
    // loader thread, has nothing to take back from the layers.
    mutable bool m_bHandlersGiven = false;
};
