#pragma once
// One of the mixer's ten effect buses: a chain of up to eight DSP effects and
// a level, handed to the platform's bus operations (by the bus's index in
// eAudio::s_dspBusses). Room instances claim buses 2-9; scripts set any.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/audio/eAudioFader.h"
#include "engine/audio/eSoundDSP.h"

#include <cstdint>

class cInStream;
class cOutStream;

class eAudioDSPBus
{
public:
    static constexpr int kMaxDSPs = 8;

    // Replaces the chain by the live DSPs among the handles (at most the
    // first kMaxDSPs of them). An unchanged chain costs nothing; otherwise
    // the platform bus is reset (when it had DSPs), given the new list and
    // the level.
    void AttachDSPs(int count, const cHandleT<eSoundDSP>* handles);
    // Moves the level toward a linear level (clamped to 0..1) by one
    // slew-limited step at once; the mixer's update steps it on until it
    // arrives (Update).
    void SetDSPLevel(float level);
    // One audio frame of the level's fade: a level that moves is handed to
    // the platform with the chain; nothing happens when it is not fading.
    void Update(cTimeValue dt);
    // The bus's index in the mixer's table.
    int GetIndex() const;

    // Save form: claimed, the DSP count, the level fader, the count's handles.
    void Write(cOutStream& stream) const;
    // Reads a saved bus into this record without touching the platform;
    // false for a DSP count outside 0..kMaxDSPs or a stream that ran out.
    bool ReadSaved(cInStream& stream);
    // Takes a saved bus's claimed flag and level and attaches its chain.
    void Restore(const eAudioDSPBus& saved);
    // ReadSaved, then Restore; the bus is unchanged when the read fails.
    bool Read(cInStream& stream);

    bool m_bClaimed = false;
    int32_t m_nDSPCount = 0;
    eAudioFader m_levelFader;
    cHandleT<eSoundDSP> m_dsps[kMaxDSPs];
};
