#pragma once
// Tells the peers to play a full-screen movie, sent by the host: the
// movie's name, whether the player may skip it, a streamed cinematic whose
// cinematic supplies the subtitles, an initiator and a parameter for it
// (the host's scripts send null handles and 0.0).
//
// Payload: name (compact 16-bit length, 8-bit characters); skippable, 1
// bit; subtitles source and initiator, object references; parameter,
// compact float.
#include "core/cHandle.h"
#include "core/cName.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcStreamedCinematic;

class gcMsgPlayMovie : public nwMsgT<gcMsgPlayMovie>
{
public:
    static constexpr int kTypeId = 5;
    static constexpr const char* kTypeName = "gcMsgPlayMovie";

    gcMsgPlayMovie() = default;
    gcMsgPlayMovie(const cName& name, bool skippable) : m_name(name), m_bSkippable(skippable) { ++s_nMade; }

    // How many messages were made for sending.
    static inline unsigned s_nMade = 0;

    // Whether a received name may be played: 1 to 35 characters (what a
    // name keeps), none of them a separator or a control character, and
    // not "..".
    static bool IsPlainName(const char* text, unsigned length);

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Plays the movie in its own frame loop and returns when it ends: the
    // receiver's frame waits meanwhile. A name that is not plain, or a
    // parameter that is not finite, drops the message.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    cName m_name;
    bool m_bSkippable = false;
    cHandleT<gcStreamedCinematic> m_hSubtitles;
    cHandle m_hInitiator;
    float m_fParameter = 0.0f;
};
