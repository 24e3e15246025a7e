// Bytes from the wire delivered as one packet to a connected connection:
// the loopback transport's header (the secure region's and the tail's
// lengths) comes from the first four bytes, the rest is the packet. The
// connection then runs a frame and answers, so whatever the packet changed
// is exercised too.
#include "network/nwConnection.h"
#include "network/nwInPacket.h"
#include "tests/support/LoopbackPair.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t length = size < size_t(nwInPacket::kSize) ? size : size_t(nwInPacket::kSize);
    LoopbackPair pair(LoopbackLink::Faults(), 4096);
    pair.b.Install();
    pair.b.Deliver(std::vector<uint8_t>(data, data + length));
    if (pair.b.Slot(1))
    {
        pair.cb->Update(cTimeValue(10));
        pair.cb->FlushAll();
        pair.a.Pump();
    }
    return 0;
}
