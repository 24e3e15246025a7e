#pragma once
// Sends a script message to a widget, or to the template instance the widget
// reference points into, and answers the handler's float (0.0 when the
// recipient is not found or nothing takes the message). The handler's frame
// holds the action's arguments, the recipient as self object with the
// running transform, then what the parameter builder fills in.
//
// The message is the entry reference's value; with an offset it is moved
// only from a live enumeration and a set entry, else it is the null message.
//
// Version-1 blocks hold the old form of the widget reference (see
// gcUIWidgetField.h).
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoUISendMessage : public gcAction
{
    C_REFLECTED_CLASS(gcDoUISendMessage, gcAction)
    GC_NODE_FRAME(gcDoUISendMessage)
public:
    explicit gcDoUISendMessage(cBase* owner = nullptr)
        : gcAction(owner), m_widget(this), m_message(this), m_arguments(this), m_params(this)
    {
    }

    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    gcDesiredEnumerationEntry& GetMessage() { return m_message; }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_params, params, this); }
    gcDesiredEventParams* GetParams() const { return m_params.Get(); }
    void SetToTemplateInstance(bool on) { m_bToTemplateInstance = on; }
    bool GetToTemplateInstance() const { return m_bToTemplateInstance; }

private:
    gcDesiredUIWidget m_widget;
    gcDesiredEnumerationEntry m_message;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_params;
    bool m_bToTemplateInstance = false;
};
