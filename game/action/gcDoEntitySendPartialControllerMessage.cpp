/*
 * Sends one message to each matching partial controller of an entity this machine controls.
 * Evaluate builds the frame and reads both names once, then walks the matches, giving each its own
 * stack data and self object. A single value is overwritten on every pass, so what is returned
 * depends on the controllers' order.
 */
#include "game/action/gcDoEntitySendPartialControllerMessage.h"

#include "game/action/gcEntityAction.h"
#include "game/action/gcUIHandlerFrame.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialEntityController.h"

C_REFLECTED_TYPE(gcDoEntitySendPartialControllerMessage, "Entity Send Partial Controller Message", 0x10B,
                 &gcDoEntitySendPartialControllerMessage::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoEntitySendPartialControllerMessage::s_members[] = {
    gcNodeField<&gcDoEntitySendPartialControllerMessage::m_entity>(),
    gcNodeField<&gcDoEntitySendPartialControllerMessage::m_controller>(),
    gcNodeField<&gcDoEntitySendPartialControllerMessage::m_message>(),
    // Trailing empty arguments are dropped after the read.
    gcNodeField<&gcDoEntitySendPartialControllerMessage::m_arguments>(0, 31, true),
    gcNodeField<&gcDoEntitySendPartialControllerMessage::m_pEventParams>(),
};
constinit const gcNodeDescription gcDoEntitySendPartialControllerMessage::s_frame =
    gcNodeDescribe(gcNodeVersions(3, 3), gcDoEntitySendPartialControllerMessage::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySendPartialControllerMessage, gcAction)

float gcDoEntitySendPartialControllerMessage::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    // Built outside the loop, so the arguments are evaluated once however many controllers match,
    // even when none does.
    gcUIHandlerFrame frame(m_arguments, m_pEventParams.Get(), gcUIHandlerFrame::Running());
    cEnumerationValue name;
    m_controller.Get(&name);
    cEnumerationValue message;
    m_message.Get(&message);
    float value = 1.0f;
    // Handing back the last controller continues the search behind it. The null type lets partial
    // controllers of any kind match, unlike the lookup for partial body controllers.
    for (gcPartialEntityController* controller = entity->GetPartialController(name, nullptr, nullptr, true); controller;
         controller = entity->GetPartialController(name, controller, nullptr, true))
    {
        // Each controller sees the frame as built, whatever the one before
        // did to its copy.
        const gcEventStackData data = frame.data;
        gcEntity* owner = controller->GetEntity();
        if (!owner || !owner->IsLocallyControlled())
        {
            // This 0 lasts only until a later controller is sent to: if the first is skipped and
            // the second returns 3, the result is 3; in the opposite order it is 0.
            value = 0.0f;
            continue;
        }
        // The parameters are shared by all passes, so the self object must be set again before
        // each send, or a handler would see the previous controller's entity.
        frame.params.m_pObjects[0] = owner;
        value = controller->GetStateInfo().Send(message, nullptr, frame.params, data);
    }
    return value;
}
