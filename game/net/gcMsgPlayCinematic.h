#pragma once
// Plays a cinematic on the peers, sent by the host: stage 0 says a
// full-screen cinematic is about to start; any other stage plays one, a
// streamed cinematic by its GUID (queued on the peer's map, found there only
// through its own configurations) or a cinematic by handle, for an
// initiator with a parameter. So far its fields; writing and reading come
// with the network game's messages.
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgPlayCinematic : public nwMsg
{
public:
    static constexpr int32_t kStageFullscreenStarting = 0;
    static constexpr int32_t kStagePlay = 1;

    int32_t m_nStage = kStagePlay;
    cGUID m_streamedCinematic;
    cHandle m_hInitiator;
    bool m_bFullscreen = false;
    bool m_bStreamed = false;
    cHandle m_hCinematic;
    float m_fParameter = 0.0f;
};
