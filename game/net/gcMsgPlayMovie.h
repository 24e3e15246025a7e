#pragma once
// Tells the peers to play a full-screen movie, sent by the host: the
// movie's name, whether the player may skip it, a cinematic and an
// initiator handle and a parameter for the cinematic beside it (the host's
// scripts send null handles and 0.0). So far its fields; writing and
// reading come with the network game's messages.
#include "core/cHandle.h"
#include "core/cName.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgPlayMovie : public nwMsg
{
public:
    static constexpr uint32_t kType = 5;

    gcMsgPlayMovie() = default;
    gcMsgPlayMovie(const cName& name, bool skippable) : m_name(name), m_bSkippable(skippable) { ++s_nMade; }

    // How many messages were made for sending (diagnostics: no game socket
    // carries them yet).
    static inline unsigned s_nMade = 0;

    cName m_name;
    bool m_bSkippable = true;
    cHandle m_hCinematic;
    cHandle m_hInitiator;
    float m_fParameter = 0.0f;
};
