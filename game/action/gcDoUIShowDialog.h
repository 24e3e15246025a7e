#pragma once
// Opens a dialog from a template on a chosen user interface layer, with the
// action's own handlers (kept by the dialog while it is open) and a frame
// built from the action's arguments and parameter builder (the running self
// object and transform to start from). Layers by selector:
//   0      the layer of the dialog the parent reference finds, under it
//   1      the current layer, or the full-screen layer when none is current
//   2      the full-screen layer
//   3      the layer of the viewport the camera reference finds
//   other  none
// With flag bit 0 the opened dialog (null when refused) goes to object slot
// m_nSlot of the running frame; a template that is not found writes null
// there, a missing layer nothing. A slot outside 0-4 is never written.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredUITemplate.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/script/gcAction.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcUI;

class gcDoUIShowDialog : public gcAction
{
    C_REFLECTED_CLASS(gcDoUIShowDialog, gcAction)
    GC_NODE_FRAME(gcDoUIShowDialog)
public:
    static constexpr uint32_t kFlagStoreDialog = 0x1;

    explicit gcDoUIShowDialog(cBase* owner = nullptr)
        : gcAction(owner), m_camera(this), m_template(this), m_parent(this), m_arguments(this), m_params(this),
          m_handlers(this)
    {
    }
    // Open dialogs forget the handlers.
    ~gcDoUIShowDialog() override;

    // Answers 0.0.
    float Evaluate() const override;

    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    void SetSelector(int32_t selector) { m_nSelector = selector; }
    void SetSlot(int32_t slot) { m_nSlot = slot; }
    uint32_t GetFlags() const { return m_nFlags; }
    int32_t GetSelector() const { return m_nSelector; }
    int32_t GetSlot() const { return m_nSlot; }
    gcDesiredCamera& GetCamera() { return m_camera; }
    gcDesiredUITemplate& GetTemplate() { return m_template; }
    gcDesiredUITemplateInstance& GetParent() { return m_parent; }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_params, params, this); }
    gcDesiredEventParams* GetParams() const { return m_params.Get(); }
    cBaseArrayT<gcMessageHandler>& GetHandlers() { return m_handlers; }

private:
    // The layer the selector names (null: none) and the parent it gives.
    gcUI* ChooseUI(gcUIDialogInstance** parent) const;

    uint32_t m_nFlags = 0;
    int32_t m_nSelector = 1;
    gcDesiredCamera m_camera;
    gcDesiredUITemplate m_template;
    gcDesiredUITemplateInstance m_parent;
    int32_t m_nSlot = 0;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_params;
    cBaseArrayT<gcMessageHandler> m_handlers;
    // A dialog may keep the handlers (the action ran on the main thread);
    // an action that never ran, such as one a failed load deletes on the
    // loader thread, has nothing to take back from the layers.
    mutable bool m_bHandlersGiven = false;
};
