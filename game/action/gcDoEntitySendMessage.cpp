/*
 * Sends a script message to an entity, at once or through its queue, and may forward it over the
 * network. Evaluate builds one handler frame from the arguments and the parameter builder, and
 * forwarding, posting and sending all draw on it. The record table reads the delivery mode in two
 * forms, a byte in version 6 and the full member from version 7 on.
 */
#include "game/action/gcDoEntitySendMessage.h"

#include "game/action/gcEntityAction.h"
#include "game/action/gcUIHandlerFrame.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoEntitySendMessage, "Entity Send Message", 0xC0, &gcDoEntitySendMessage::New, nullptr, nullptr,
                 0x180)

namespace
{
// Version 6 holds the delivery as one byte: non-zero posts and forwards.
bool ReadDeliveryByte(void* member, cReadBlock& block, cMemPool*)
{
    // Starts at 0 so that a failed read stores the send-at-once mode. A byte of 1 becomes
    // kPostAndForward (2); plain kPost cannot come from a version 6 record.
    uint8_t byte = 0;
    const bool ok = block.Read(byte);
    *static_cast<int32_t*>(member) = ok && byte != 0 ? gcDoEntitySendMessage::kPostAndForward : gcDoEntitySendMessage::kSend;
    return ok;
}
// The delivery is copied with its own member.
void CopyNothing(void*, const void*) {}
// Gives the byte row the same member that the version 7 row fills, so both forms end up in one
// place.
void* DeliveryMode(cBase& node)
{
    return &static_cast<gcDoEntitySendMessage&>(node).m_nDeliveryMode;
}
constexpr gcNodeMemberOps kDeliveryByteOps = {&ReadDeliveryByte, &CopyNothing, nullptr};
} // namespace

constinit const gcNodeMember gcDoEntitySendMessage::s_members[] = {
    gcNodeField<&gcDoEntitySendMessage::m_entity>(),
    gcNodeField<&gcDoEntitySendMessage::m_message>(),
    // Trailing empty arguments are dropped after the read.
    gcNodeField<&gcDoEntitySendMessage::m_arguments>(0, 31, true),
    gcNodeField<&gcDoEntitySendMessage::m_pEventParams>(),
    // Versions 6 and 7 carry a word here that nothing uses.
    gcEntityAction::SkippedWord(6, 7),
    {gcNodeMemberKind::kPlain, 6, 6, false, &DeliveryMode, &kDeliveryByteOps, nullptr},
    gcNodeField<&gcDoEntitySendMessage::m_nDeliveryMode>(7),
};
constinit const gcNodeDescription gcDoEntitySendMessage::s_frame =
    gcNodeDescribe(gcNodeVersions(6, 8), gcDoEntitySendMessage::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySendMessage, gcAction)

bool gcDoEntitySendMessage::ShouldForward(const gcEntity& entity)
{
    if (!gcNetGame::IsNetworkGame())
        return false;
    const bool hostPinned = (entity.GetEntityFlags() & gcEntity::kFlagControlledOnEveryPeer) != 0;
    // In lock-step local control plays no part: a replicated, unpinned entity controlled here
    // gives true, while in other network games the same entity gives false.
    if (gcNetGame::IsLockStep())
        return entity.IsNetReplicated() || hostPinned;
    return hostPinned || !entity.IsLocallyControlled();
}

float gcDoEntitySendMessage::Evaluate() const
{
    gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    // Built before the mode is looked at, so the arguments are evaluated in every mode, forwarded
    // or not.
    gcUIHandlerFrame frame(m_arguments, m_pEventParams.Get(), gcUIHandlerFrame::WithSelf(nullptr));
    cEnumerationValue message;
    m_message.Get(&message);
    // Forwarding does not replace the post: this mode goes on into the next branch, and both carry
    // the same frame.
    if (m_nDeliveryMode == kPostAndForward && ShouldForward(*entity))
        entity->Deliver(gcMsgEntitySendMessage(cHandleT<gcEntity>(entity), message, frame.data, frame.params), 0);
    if (m_nDeliveryMode == kPost || m_nDeliveryMode == kPostAndForward)
    {
        entity->Post(message, frame.params, frame.data);
        return 0.0f;
    }
    // Reached by kSend and by unknown modes alike, such as 5.
    return entity->Send(message, frame.params, frame.data);
}
