/*
 * Carries a script message with its stack data and parameters to an entity on another peer. The
 * parameters hold pointers, so Write points a copy at a shortened text and Read points a fresh set
 * at a pose and text buffer of its own. Read delivers the message while those locals still exist,
 * then empties the stored parameters so that no pointer to them outlives the call.
 */
#include "game/net/gcMsgEntitySendMessage.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"
#include "math/mOCS.h"

void gcMsgEntitySendMessage::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_entity.Write(out);
    m_message.GetOwnerHandle().Write(out);
    out.Write(static_cast<unsigned>(m_message.GetSubHandle()), 32, true);
    m_data.Write(out);
    // The receiver keeps kMaxTextLength characters: no more travel, so a
    // long text never takes the message past the frame limit.
    gcEventParams params = m_params;
    // The extra element holds the terminator: a text of kMaxTextLength characters or more stops
    // the loop there and the zero goes into the last element.
    char16_t text[kMaxTextLength + 1];
    if (m_params.m_pText)
    {
        int length = 0;
        while (length < kMaxTextLength && m_params.m_pText[length])
        {
            text[length] = m_params.m_pText[length];
            ++length;
        }
        text[length] = 0;
        // The copy is redirected, not the member, since Write is const and the sender's text stays
        // as it was.
        params.m_pText = text;
    }
    params.Write(out);
}

void gcMsgEntitySendMessage::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) ||
        !gcNetEntityReceive::PassGate(in, gcNetEntityReceive::kGateMoveOrMessage))
        return;
    unsigned entityKey = 0;
    cEnumerationValue message;
    unsigned entry = 0;
    gcEventStackData data;
    mOCS pose = mOCS::Identity();
    char16_t text[kMaxTextLength + 1] = {};
    gcEventParams params(nullptr, nullptr, &pose);
    params.m_pText = text;
    in.Read(entityKey, 32, true);
    message.GetOwnerHandle().Read(in);
    in.Read(entry, 32, true);
    message.SetSubHandle(cEnumeration::tSubHandle(entry));
    data.Read(in);
    params.Read(in, kMaxTextLength + 1);
    if (in.HasOverrun())
        return;
    // The pose counts only if the parameters still point to a transform after reading.
    bool finite = !params.m_pTransform || gcNetEntityReceive::IsFinite(pose);
    for (float argument : data.m_fArguments)
        finite = finite && gcNetEntityReceive::IsFinite(argument);
    if (!finite)
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
        return;
    }
    gcEntity* entity = gcNetEntityReceive::Resolve<gcEntity>(entityKey);
    m_entity = cHandleT<gcEntity>(entity);
    m_message = message;
    m_data = data;
    if (entity)
        entity->Send(message, params, data);
    // The frame's pose and text lived in this call only.
    m_params = gcEventParams();
}
