#pragma once
// A client asks the host for a player slot: the local controller that asks
// to join, the number its join scripts get, and the instance of the map the
// client runs. Only a host takes it.
//
// Payload: controller, 5-bit compact signed; join parameter, compact float;
// map instance id, 32-bit compact unsigned.
#include "network/nwMsg.h"

#include <cstdint>

class cInStream;
class cOutStream;

class gcMsgRequestPlayerId : public nwMsgT<gcMsgRequestPlayerId>
{
public:
    static constexpr unsigned char kTypeId = 10;
    static constexpr const char* kTypeName = "gcMsgRequestPlayerId";

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override;
    // On the host, once the running map is loaded: a request for the
    // running map's instance gives the sender a slot; when none is free the
    // sender's connection is closed. Anything else (another map, a map
    // still loading, a stream that ends early) changes nothing.
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    int32_t m_nController = -1;
    float m_fJoinParam = 0.0f;
    uint32_t m_nMapInstanceId = 0;
};
