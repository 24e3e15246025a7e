#pragma once
// One console channel of the mixer: one or two voices (a mono or a stereo
// sample) and what was last applied to them. The first channels belong to
// the stream threads; the others play samples held in memory.
//
// free (flags 0) -> in use and started (in memory), or in use until the
// stream's first half is ready and the voices start -> finished (playback
// ended) -> free again when the mixer stops it.
#include "engine/audio/eSoundControls.h"

#include <cstdint>

struct AXVPB;

class eAudioPlatformChannel
{
public:
    enum eFlags : uint16_t
    {
        kInUse = 0x1,
        kStarted = 0x2,    // the voices run
        kFinished = 0x4,   // playback ended
    };

    // Free, no stream, on the television, controls unapplied.
    eAudioPlatformChannel();
    // Sets the controls to values no real block has, so that the next
    // update applies every setting.
    void ResetControls();

    AXVPB* m_voices[2] = {nullptr, nullptr}; // taken at start-up, kept until shut-down
    uint16_t m_nFlags = 0;
    int16_t m_nStreamIndex = -1;  // the stream thread owning the channel, -1 none
    uint16_t m_nVoiceCount = 0;   // 1 mono, 2 stereo
    int16_t m_nRemote = -1;       // the remote (0-3) whose speaker plays it, -1 the television
    eSoundControls m_controls;    // the last block applied
};
