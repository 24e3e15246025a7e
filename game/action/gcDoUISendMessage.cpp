/*
 * Delivers a script message to a widget or a template instance and passes the reply back. Evaluate
 * picks the recipient, builds a handler frame with it as self, resolves the message and then calls
 * Send on the matching type.
 */
#include "game/action/gcDoUISendMessage.h"

#include "game/action/gcDoSetEventEnumParam.h"
#include "game/action/gcUIHandlerFrame.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcDoUISendMessage, "UI Send Message", 0x202, &gcDoUISendMessage::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUISendMessage::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUISendMessage::m_widget>(),
    gcNodeField<&gcDoUISendMessage::m_widget>(2),
    gcNodeField<&gcDoUISendMessage::m_message>(),
    gcNodeField<&gcDoUISendMessage::m_arguments>(0, 31, true),
    gcNodeField<&gcDoUISendMessage::m_params>(),
    gcNodeField<&gcDoUISendMessage::m_bToTemplateInstance>(),
};
constinit const gcNodeDescription gcDoUISendMessage::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoUISendMessage, gcAction)

float gcDoUISendMessage::Evaluate() const
{
    gcUIWidgetInstance* widget = nullptr;
    gcUITemplateInstance* instance = nullptr;
    // At most one of the two pointers is set, and the later choices between them depend on that.
    if (m_bToTemplateInstance)
        instance = m_widget.GetTemplate(true);
    else
        widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    cBase* recipient = instance ? static_cast<cBase*>(instance) : widget;
    if (!recipient)
        return 0.0f;
    // The frame must stay alive until Send returns, because Send is given its params and data.
    gcUIHandlerFrame frame(m_arguments, m_params.Get(), gcUIHandlerFrame::WithSelf(recipient));
    cEnumerationValue message;
    gcDoSetEventEnumParam::Resolve(m_message, &message);
    // With no instance, the widget can't be null here, as the recipient check has already
    // returned.
    return instance ? instance->Send(message, frame.params, frame.data) : widget->Send(message, frame.params, frame.data);
}
