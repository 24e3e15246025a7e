#pragma once
// Reading a partial controller's replication group whole or not at all: the
// group is parsed on a copy of the stream first (body with apply false),
// and read again and applied only when it holds together. A group that does
// not leaves everything as it was and fails the stream (moved to its end,
// marked run out), since what follows it cannot be found.
#include "core/cInStream.h"

template <class Body>
void gcReadPartialGroup(cInStream& in, Body body)
{
    cInStream probe = in;
    if (body(probe, false) && !probe.HasOverrun())
    {
        body(in, true);
        return;
    }
    in.bitPos = in.size * 8;
    in.overrun = true;
}
