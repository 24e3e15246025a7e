#pragma once
// A sound emitter: a source that plays one sound effect at a time. It sits in
// up to three rings: the played ring (started and not fully stopped), the
// active ring (updated and culled each frame) and the playing ring of its
// sound group. The mixer owns one 2-D emitter per channel (the 2-D sound
// slots), which it updates every frame.
//
// The user interface, script actions and cinematics start sounds without a
// place in the world in the 2-D slots. A play in a slot is named by a 16-bit
// eSound2DHandle, so an old handle never acts on a newer play of the same
// slot.
//
// So far emitters carry what the mixer drives: the rings, the slots, the
// pause and group bookkeeping and an idle emitter's save record. Mixing the
// effects they play comes with the track instances.
#include "core/cHandle.h"
#include "core/cPoolObject.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cBase;
class cInStream;
class cMemPool;
class cOutStream;
class eSound;
class eSoundEffect;
class eSoundTrackData;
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
    constexpr bool IsEmpty() const { return m_value == 0; }
    constexpr bool operator==(const eSound2DHandle& other) const { return m_value == other.m_value; }
    constexpr bool operator!=(const eSound2DHandle& other) const { return m_value != other.m_value; }

    // The slot of the play: null for 0, a slot index outside the array, a
    // slot that now holds another play, or a play that has ended.
    eSound* Get() const;

private:
    uint16_t m_value = 0;
};

class eSound : public cPoolObject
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

    enum eEventType
    {
        kEventStarted = 0,
        kEventStopped = 1,
    };
    using tEventCallback = void (*)(eEventType, const eSoundTrackData*, void*, int);

    eSound() = default;
    // An emitter of an object (an entity's sound channel), made in a pool
    // with new (pool).
    explicit eSound(cBase* owner) : m_pOwner(owner) {}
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
    // Starts effect in the first idle 2-D slot, start ticks into the
    // effect; the callback (when given) becomes the event callback of every
    // play, the user data and value are the slot's. The handle of the play,
    // or the empty handle when effect is null or no slot is idle.
    static eSound2DHandle Play2D(const eSoundEffect* effect, cTimeValue start, tEventCallback callback,
                                 void* userData, int userValue, int trackMask, int controller);

    // Stops the emitter: it lets go of its effect and its play's handle names
    // nothing; an immediate stop takes it out of the played ring and its
    // group's ring at once.
    void Stop(bool immediate);
    // The emitter plays an effect.
    bool IsPlaying() const { return !m_effect.IsEmpty(); }
    // The effect played; null when idle or when the effect is gone.
    const cHandleT<eSoundEffect>& GetEffect() const { return m_effect; }
    cTimeValue GetStartOffset() const { return m_start; }
    // The handle of the slot's current play (0 for none).
    eSound2DHandle Get2DHandle() const { return eSound2DHandle(m_n2DHandle); }

    // Save record: whether the emitter is played, then (for a played one) its
    // play. False when the record cannot be taken (a played record needs the
    // track instances, which this build does not hold).
    void Write(cOutStream& stream) const;
    bool Read(cInStream& stream);

    // The object that owns the emitter (null for the 2-D slots), its slot
    // number among the owner's channels and the node of the owner's model
    // it follows (-1: none).
    cBase* GetOwner() const { return m_pOwner; }
    void SetSlot(short slot) { m_nSlot = slot; }
    short GetSlot() const { return m_nSlot; }
    void SetSubIndex(int node) { m_nSubIndex = node; }
    int GetSubIndex() const { return m_nSubIndex; }
    // Raises the on bits of the flag word, then clears the off bits.
    void SetSoundFlagsOnOff(uint16_t on, uint16_t off) { m_nFlags = static_cast<uint16_t>((m_nFlags | on) & ~off); }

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
    cHandleT<eSoundEffect> m_effect;
    cTimeValue m_start = 0;
    void* m_pUserData = nullptr;
    int m_nUserValue = 0;
    cBase* m_pOwner = nullptr;
    int m_nSubIndex = -1;
    short m_nSlot = -1;

    // The twelfth root of 2: a semitone as a frequency ratio.
    static const float s_f12thRoot2;
    // Above 0 while 3-D sounds are muted (a paused game raises it).
    static int s_nMuteAll3D;
    // The 2-D slots (null and 0 until the mixer makes them) and the serial
    // of the last 2-D play (8 bits, never 0 after a play).
    static eSound* s_sounds2D;
    static int s_nSounds2D;
    static uint8_t s_n2DHandleSeed;
    static tEventCallback s_pCinematicEvent;
    static eSound* s_pFirstActiveSound;
    static eSound* s_pFirstPlayedSound;
    static eSound* s_pControllerSound[kNumControllers];
    static int s_nOcclusionBinUsage[kNumOcclusionBins];
    static int s_nOcclusionTestBin;
    static int s_nOcclusionTestsThisFrame;
    static unsigned s_nOcclusionBitmask;
};
