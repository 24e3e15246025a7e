// A frame of one of the network layer's own messages dispatched on a
// connection of an installed socket: the first byte picks the type id (1,
// 3 or 4); the rest is the payload.
#include "network/nwConnection.h"
#include "network/nwMsgBuffer.h"
#include "tests/support/LoopbackPair.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const unsigned kIds[] = {1, 3, 4};
    const unsigned id = kIds[data[0] % 3];
    size_t payload = size - 1;
    if (payload > 1021)
        payload = 1021;
    std::vector<uint8_t> block = Frame(id, std::vector<uint8_t>(data + 1, data + 1 + payload));
    LoopbackPair pair(LoopbackLink::Faults(), 0);
    // A guest joining its host over connection cb: the one receiver that
    // takes a greeting's slot and list.
    pair.b.SetStatus(nwSocket::kStatusConnecting);
    pair.cb->SetStatus(nwConnection::kStatusConnecting);
    pair.b.SetHostConnection(pair.cb->GetHandle());
    pair.b.Install();
    cInStream in(block.data(), static_cast<int>(block.size()));
    while (pair.b.Slot(1) && in.GetCurrentOffset() < static_cast<int>(block.size()) * 8)
        if (!nwConnection::DispatchMessage(in, pair.b.GetHandle(), pair.cb->GetAddress(), pair.cb->GetHandle()))
            break;
    return 0;
}
