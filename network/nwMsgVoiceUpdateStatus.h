#pragma once
// A peer's voice status. No code of this system sends it or interprets its
// fields; a received message is only decoded.
//
// Payload: kind, 2 bits; then by kind: 0 flag A (1 bit), value A and
// value B (32-bit compact signed each); 1 nothing; 2 tag (8-bit compact
// unsigned), value C (32-bit compact unsigned); 3 flag B (1 bit).
#include "network/nwMsg.h"

#include <cstdint>

class nwMsgVoiceUpdateStatus : public nwMsgT<nwMsgVoiceUpdateStatus>
{
public:
    static constexpr unsigned char kTypeId = 4;
    static constexpr const char* kTypeName = "nwMsgVoiceUpdateStatus";

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // Only while the receiving socket and the connection exist; nothing is
    // kept from a short payload.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& sender, nwConnectionHandle connection) override;

    uint8_t m_nKind = 0;
    bool m_bFlagA = false;
    int32_t m_nValueA = 0;
    int32_t m_nValueB = 0;
    uint8_t m_nTag = 0;
    uint32_t m_nValueC = 0;
    bool m_bFlagB = false;
};
