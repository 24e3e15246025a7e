/*
 * Sends one random draw and answers each accepted, complete message with one draw of the
 * receiver's own.
 */
#include "game/net/gcMsgCheckSynchronization.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "game/net/gcNetReceive.h"

void gcMsgCheckSynchronization::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    // The draw is a side effect of writing, so a second Write of the same message would advance
    // the sender's generator again.
    out.Write(cRand(), 32, true);
}

void gcMsgCheckSynchronization::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    unsigned value = 0;
    in.Read(value, 32, true);
    if (in.HasOverrun())
        return;
    m_nValue = value;
    // Both generators advance by one draw.
    cRand();
}
