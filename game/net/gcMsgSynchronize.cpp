/*
 * Copies the random generator's seed and counter from the writer to the reader. Write fetches them
 * at the moment of writing, so draws made after the message was created are included.
 */
#include "game/net/gcMsgSynchronize.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "game/net/gcNetReceive.h"

void gcMsgSynchronize::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    unsigned seed = 0;
    unsigned counter = 0;
    cGetRandomSeed(&seed, &counter);
    out.Write(seed, 32, true);
    out.Write(counter, 32, true);
}

void gcMsgSynchronize::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    unsigned seed = 0;
    unsigned counter = 0;
    in.Read(seed, 32, true);
    in.Read(counter, 32, true);
    // Both values must have arrived before the generator is touched; half a pair would give a
    // state the writer never had.
    if (in.HasOverrun())
        return;
    m_nSeed = seed;
    m_nCounter = counter;
    cSetRandomSeed(seed, counter);
}
