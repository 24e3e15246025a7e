#pragma once
// The run-time state of one sound group in the mixer (one of 64): the loaded
// copies it serves (all of one GUID), its volume and pause faders, its nested
// and pending pauses, the ring of its playing emitters and the group's
// settings. Volume, reverb and pause combine with the group's ancestors.
#include "core/cHandle.h"
#include "engine/audio/eAudioFader.h"
#include "engine/audio/eSoundGroup.h"

#include <cstdint>

class cInStream;
class cOutStream;
class eSound;

class eSoundGroupInstance
{
public:
    static constexpr int kNumCopies = 4;

    // The instance is bound while one of its copy slots resolves.
    bool IsFree() const { return FirstLiveCopy() == nullptr; }
    bool HasCopy(const cHandleT<eSoundGroup>& group) const;
    // The first copy slot that resolves, or null.
    eSoundGroup* FirstLiveCopy() const;

    // volume x the volume fader x the pause fader x each ancestor's volume.
    float GetVolume() const { return GetVolume(0); }
    // The reverb level, times each ancestor's when asked.
    float GetReverbLevel(bool ancestors) const { return GetReverbLevel(ancestors, 0); }
    // Paused while its own pause count or an ancestor's is above 0.
    bool IsPaused() const { return IsPaused(0); }

    // Binds a free instance to group (held by handle): the slots and the
    // playing ring start empty, the settings are the group's, both faders
    // at 0 dB, no pause.
    void Claim(const cHandleT<eSoundGroup>& handle, const eSoundGroup& group);
    // Takes the group's volume, reverb level, limit and limit mode.
    void CopySettings(const eSoundGroup& group);
    // Lets go of every emitter in the playing ring: unlinked, group index -1.
    void ClearPlayingRing();

    // Save form: the copy slots, the pause fader, the pending and the nested
    // pause counts, volume, reverb level, limit, limit mode.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    cHandleT<eSoundGroup> m_copies[kNumCopies];
    eAudioFader m_volumeFader;
    eAudioFader m_pauseFader;
    int32_t m_nPendingPauseCount = 0;
    int32_t m_nPauseCount = 0;
    eSound* m_pPlaying = nullptr; // first emitter of the playing ring
    int32_t m_nPlayingCount = 0;
    float m_fVolume = 1.0f;
    float m_fReverbLevel = 1.0f;
    int32_t m_nPlayingSoundLimit = 0;
    int32_t m_nLimitMode = 0;

private:
    // The ancestry walks stop eSoundGroup::kMaxDepth parents up.
    float GetVolume(int depth) const;
    float GetReverbLevel(bool ancestors, int depth) const;
    bool IsPaused(int depth) const;
};
