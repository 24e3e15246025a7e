#pragma once
// The host asks every peer for its loaded state when a map starts. It
// carries nothing.
#include "network/nwConnection.h"
#include "network/nwMsg.h"

class gcMsgRequestLoadedState : public nwMsgT<gcMsgRequestLoadedState>
{
public:
    static constexpr unsigned char kTypeId = 31;
    static constexpr const char* kTypeName = "gcMsgRequestLoadedState";

    // From the host only (see Apply).
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;
    // Unless a full-screen streamed cinematic is active or queued: with a
    // loaded map of a known instance and no region load pending, this
    // peer's loaded state goes back to the sender (asking for an answer
    // from a client). A map still loading regions reports itself when the
    // load is done.
    void Apply(nwConnectionHandle from) const;
};
