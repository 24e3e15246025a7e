#pragma once
// Voice data between peers: a tag and up to 512 bytes. This console has no
// voice output, so a received message is only decoded.
//
// Payload: tag, 8-bit compact unsigned; length, 10-bit compact unsigned;
// the data as that many raw bytes.
#include "network/nwMsg.h"

#include <cstdint>

class nwMsgVoice : public nwMsgT<nwMsgVoice>
{
public:
    static constexpr unsigned char kTypeId = 3;
    static constexpr const char* kTypeName = "nwMsgVoice";
    static constexpr int kMaxData = 512;

    // Writes at most the 512 bytes the message holds.
    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // Only while the receiving socket and the connection exist. A length
    // above 512 refuses the message (counted); nothing is kept from a
    // refused or short payload.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& sender, nwConnectionHandle connection) override;

    uint8_t m_nTag = 0;
    uint16_t m_nLength = 0;
    uint8_t m_data[kMaxData] = {};
};
