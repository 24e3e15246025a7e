/*
 * Steers the network manager's one static session. Life-cycle ops go through nwSession's static
 * functions, while settings and flags are written straight into the session record. The operand is
 * truncated for the session's integers but tested as a float for flags.
 */
#include "game/action/gcDoSessionOp.h"

#include "core/cSaturate.h"
#include "network/nwNetworkManager.h"
#include "network/nwSession.h"

C_REFLECTED_TYPE(gcDoSessionOp, "Session Op", 0xBFD44E80, &gcDoSessionOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoSessionOp::s_members[] = {
    gcNodeField<&gcDoSessionOp::m_nOperation>(),
    gcNodeField<&gcDoSessionOp::m_operand>(),
};
constinit const gcNodeDescription gcDoSessionOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoSessionOp, gcAction)

namespace
{
// Sets or clears bit of the session's flags by the operand's float itself.
void SessionOpSetFlag(nwSession& session, uint8_t bit, float value)
{
    // No truncation here: 0.5 sets the bit, though it would truncate to 0. Negative zero clears
    // it, and NaN sets it because NaN compares unequal to 0.0.
    if (value != 0.0f)
        session.m_nFlags = static_cast<uint8_t>(session.m_nFlags | bit);
    else
        session.m_nFlags = static_cast<uint8_t>(session.m_nFlags & ~bit);
}
} // namespace

float gcDoSessionOp::Evaluate() const
{
    nwSession& session = nwNetworkManager::s_session;
    switch (m_nOperation)
    {
    case kCreate:
        nwSession::Create(cFloatToInt(m_operand.Evaluate()), 0);
        break;
    case kDelete:
        nwSession::Delete();
        break;
    case kStart:
        nwSession::Start();
        break;
    case kEnd:
        nwSession::End(false);
        break;
    case kSetFirstSetting:
        // A plain store into the shared record; no session function is called, so this op itself
        // announces nothing.
        session.m_nValue1 = cFloatToInt(m_operand.Evaluate());
        break;
    // Only the named bit changes: with flags 0x0E, a zero operand here leaves 0x0C.
    case kSetFlag02:
        SessionOpSetFlag(session, 0x02, m_operand.Evaluate());
        break;
    case kSetSecondSetting:
        session.m_nValue2 = cFloatToInt(m_operand.Evaluate());
        break;
    case kSetFlag04:
        SessionOpSetFlag(session, 0x04, m_operand.Evaluate());
        break;
    case kSetFlag08:
        SessionOpSetFlag(session, 0x08, m_operand.Evaluate());
        break;
    default:
        break;
    }
    return 1.0f;
}
