#pragma once
// Plays a cinematic on the peers, sent by the host: stage 0 says a
// full-screen cinematic is about to start; any other stage plays one, a
// streamed cinematic by its GUID (queued on the peer's map, found there only
// through its own configurations) or a cinematic by handle, for an
// initiator with a parameter.
//
// Payload: stage, 1 bit (read back signed: a play stage reads as -1); when
// it is set the streamed cinematic's GUID, the cinematic and the initiator
// (object references), full-screen and streamed (1 bit each) and the
// parameter (compact float).
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcCinematic;

class gcMsgPlayCinematic : public nwMsgT<gcMsgPlayCinematic>
{
public:
    static constexpr int kTypeId = 29;
    static constexpr const char* kTypeName = "gcMsgPlayCinematic";

    static constexpr int32_t kStageFullscreenStarting = 0;
    static constexpr int32_t kStagePlay = 1;

    // Written for a connection, a full-screen cinematic clears the low 16
    // bits of its send mask: the peer reports again what it holds.
    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Stage 0: a client forgets which spawned entities the host confirmed.
    // Otherwise the host's unconfirmed spawned entities go; a full-screen
    // cinematic clears the sender's send-mask bits; once the map is loaded
    // a streamed cinematic is queued on it, any other chained after the
    // initiator's running cinematic or started. A parameter that is not
    // finite drops the message.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    int32_t m_nStage = kStagePlay;
    cGUID m_streamedCinematic;
    cHandle m_hInitiator;
    bool m_bFullscreen = false;
    bool m_bStreamed = false;
    cHandleT<gcCinematic> m_hCinematic;
    float m_fParameter = 0.0f;
};
