#pragma once
// Keeps two lock-step generators in step: the writer draws a number and
// sends it, the receiver draws one too (the two are not compared).
//
// Payload: the drawn number, 32-bit compact unsigned.
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgCheckSynchronization : public nwMsgT<gcMsgCheckSynchronization>
{
public:
    static constexpr int kTypeId = 35;
    static constexpr const char* kTypeName = "gcMsgCheckSynchronization";

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    // The number the last read took.
    uint32_t m_nValue = 0;
};
