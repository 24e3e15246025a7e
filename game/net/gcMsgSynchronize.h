#pragma once
// The host hands its random-number generator's state to the clients, so
// that lock-step peers draw the same numbers.
//
// Payload: the writer's seed, then its counter, 32-bit compact unsigned
// each (taken from the generator when written, not from the fields).
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgSynchronize : public nwMsgT<gcMsgSynchronize>
{
public:
    static constexpr int kTypeId = 34;
    static constexpr const char* kTypeName = "gcMsgSynchronize";

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // The receiver's generator continues exactly as the writer's.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    uint32_t m_nSeed = 0;
    uint32_t m_nCounter = 0;
};
