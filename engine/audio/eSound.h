#pragma once
// A sound emitter: a source that plays one sound effect at a time. It sits in
// up to three rings: the played ring (started and not fully stopped), the
// active ring (updated and culled each frame) and the playing ring of its
// sound group. The mixer owns one 2-D emitter per channel (the 2-D sound
// slots), which it updates every frame.
//
// So far emitters carry what the mixer drives: the rings, the slots, the
// pause and group bookkeeping and an idle emitter's save record. The effects
// they play come with the track instances.
#include "core/cTimeValue.h"

#include <cstdint>

class cInStream;
class cMemPool;
class cOutStream;
struct mOCS;
struct mVec3;

// The handle of a 2-D sound play: the slot in the low byte, the serial of the
// play in the high byte; 0 is none.
class eSound2DHandle
{
public:
    constexpr eSound2DHandle() = default;
    constexpr explicit eSound2DHandle(uint16_t value) : m_value(value) {}
    constexpr uint16_t GetValue() const { return m_value; }

private:
    uint16_t m_value = 0;
};

class eSound
{
public:
    enum eFlags : uint16_t
    {
        kJustStarted = 0x0001,
        k2D = 0x0002,
        kOccluded = 0x0004,
        kStartReported = 0x0008,
        kMuted = 0x0010,
    };
    static constexpr int kNumOcclusionBins = 5;
    static constexpr int kNumControllers = 4;
    // The scratch lists of the ring walks.
    static constexpr int kMaxGroupPauseWalk = 503;
    static constexpr int kMaxStopWalk = 500;

    eSound() = default;
    eSound(const eSound&) = delete;
    eSound& operator=(const eSound&) = delete;
    // Stops at once: the emitter leaves its rings.
    ~eSound();

    // Builds the 2-D sound slots, one per mixer channel, in the mixer's
    // instance pool, and resets the occlusion schedule; false when the slots
    // cannot be allocated.
    static bool Initialize();
    // Destroys the slots.
    static void DestroySlots();
    // The per-frame pass over the active ring with the listeners.
    static void Cull(int listeners, const mOCS* frames, const mVec3* velocities);
    // Re-evaluates whether each emitter of the active ring stays active.
    static void HandleGroupPause();
    // Stops at once every played emitter whose effect lies in the pool.
    static void StopAllSounds(const cMemPool* pool);

    // Whether the emitter should be active, applied to the active ring.
    void UpdateActiveList();
    // The per-frame step of an active emitter.
    void Update(cTimeValue dt);
    // Stops the emitter; an immediate stop takes it out of the played ring
    // and its group's ring at once.
    void Stop(bool immediate);
    bool IsPlaying() const { return false; }

    // Save record: whether the emitter is played, then (for a played one) its
    // play. False when the record cannot be taken (a played record needs the
    // track instances, which this build does not hold).
    void Write(cOutStream& stream) const;
    bool Read(cInStream& stream);

    bool IsInPlayedRing() const { return m_pPlayedNext != nullptr; }
    bool IsInActiveRing() const { return m_pActiveNext != nullptr; }

    uint16_t m_nFlags = 0;
    int16_t m_nPauseCount = 0;
    int16_t m_nOcclusionBin = -1;
    int16_t m_nGroupIndex = -1; // the group instance whose playing ring holds it
    uint16_t m_n2DHandle = 0;
    eSound* m_pPlayedPrev = nullptr;
    eSound* m_pPlayedNext = nullptr;
    eSound* m_pActivePrev = nullptr;
    eSound* m_pActiveNext = nullptr;
    eSound* m_pGroupPrev = nullptr;
    eSound* m_pGroupNext = nullptr;

    // The twelfth root of 2: a semitone as a frequency ratio.
    static const float s_f12thRoot2;
    // Above 0 while 3-D sounds are muted (a paused game raises it).
    static int s_nMuteAll3D;
    static eSound* s_sounds2D; // eAudio::s_nChannels slots
    static eSound* s_pFirstActiveSound;
    static eSound* s_pFirstPlayedSound;
    static eSound* s_pControllerSound[kNumControllers];
    static int s_nOcclusionBinUsage[kNumOcclusionBins];
    static int s_nOcclusionTestBin;
    static int s_nOcclusionTestsThisFrame;
    static unsigned s_nOcclusionBitmask;
};
