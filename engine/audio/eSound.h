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
// An effect plays as a tree of track instances whose root lives in the
// emitter; the leaves hold mixer channels while they are heard.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/audio/eSoundTrackInstance.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstddef>
#include <cstdint>

class cFile;
class cInStream;
class cMemPool;
class cOutStream;
class eRoom;
class eSound;
class eSoundControls;
class eSoundEffect;
class eSoundTrackData;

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

    // The slot of the play: null for 0, a slot index outside the array or a
    // slot that now holds another play.
    eSound* Get() const;

private:
    uint16_t m_value = 0;
};

class eSound : public cBase
{
    C_REFLECTED_CLASS(eSound, cBase)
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
    static constexpr int kMaxParameters = 10;

    enum eEventType
    {
        kEventStarted = 0,
        kEventStopped = 1,
    };
    using tEventCallback = void (*)(eEventType, const eSoundTrackData*, void*, int);
    using tNotifyCallback = void (*)(eEventType, void*, int);

    // The owner is the object that places the emitter (an entity), or null.
    explicit eSound(cBase* owner = nullptr) : cBase(owner), m_root(this, nullptr, -1, nullptr) {}
    eSound(const eSound&) = delete;
    eSound& operator=(const eSound&) = delete;
    // Stops at once: the emitter leaves its rings; the tree goes with it.
    ~eSound() override;

    // Emitters come from their owner's pool at 16-byte alignment; null when
    // the pool is full.
    static void* operator new(std::size_t size, cMemPool* pool) noexcept;
    static void operator delete(void* p, cMemPool*) noexcept;
    static void operator delete(void* p) noexcept;

    // Builds the 2-D sound slots, one per mixer channel, in the mixer's
    // instance pool, and resets the occlusion schedule; false when the slots
    // cannot be allocated.
    static bool Initialize();
    // Destroys the slots.
    static void DestroySlots();
    // The per-frame pass over the active ring with the listeners.
    static void Cull(int listeners, const mOCS* frames, const mVec3* velocities);
    // The doppler speed (positive while emitter and listeners move apart),
    // weighted toward the listeners nearest within the audible range, and
    // the doppler factor it gives (0.1 .. 10).
    void CalcDopplerSpeed(int listeners, const mOCS* frames, const mVec3* velocities);
    // The occlusion test toward the nearest listener (its index and frame),
    // run once every five frames per emitter by its bin; while the emitter
    // is occluded, the first filter of its room's DSP list sets the block's
    // filter values. Nothing without an occlusion mask or a world.
    void OcclusionTest(int listener, const mOCS& frame, eSoundControls& controls);
    // Re-evaluates whether each emitter of the active ring stays active.
    static void HandleGroupPause();
    // Stops at once every played emitter whose effect, or which itself, lies
    // in the pool.
    static void StopAllSounds(const cMemPool* pool);
    // Whether 3-D emitters are muted.
    static bool Is3DMuted() { return s_nMuteAll3D > 0; }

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

    static void Stop2D(const eSoundEffect* effect);
    static void Pause2D(const eSoundEffect* effect);
    static void Resume2D(const eSoundEffect* effect);
    static void SetParam2D(const eSoundEffect* effect, int index, float value, float seconds);
    static bool IsPlaying2D(const eSoundEffect* effect);

    // Starts effect start ticks in with the tracks of trackMask (bit i for
    // track i) on the speaker of controller 0-3 (-1 none): whatever played
    // stops at once first. A group at its limit refuses the play, or, in
    // limit mode 1, stops its longest-playing emitter to make room.
    void PlaySoundEffect(cHandleT<eSoundEffect> effect, cTimeValue start, int trackMask, int controller);
    // Stops the play; without immediate the tracks release first (a paused
    // emitter stops at once). An immediate stop takes the emitter out of the
    // played ring and its group's ring.
    void Stop(bool immediate);
    // Nested pauses; resumes never take the count below 0.
    void Pause();
    void Resume();
    // Moves parameter index toward value over seconds (0: the effect's glide
    // time for it, else half a second).
    void SetParam(int index, float value, float seconds);
    float GetParam(int index) const { return index >= 0 && index < kMaxParameters ? m_fParamValues[index] : 0.0f; }
    bool IsPlaying() const { return m_root.m_nState != eSoundTrackInstance::kStopped; }
    void SetSoundFlagsOnOff(unsigned on, unsigned off);
    void SetSlot(short slot) { m_nSlot = slot; }
    void SetSubIndex(int subIndex) { m_nSubIndex = static_cast<int16_t>(subIndex); }
    short GetSlot() const { return m_nSlot; }
    int GetSubIndex() const { return m_nSubIndex; }
    // The effect played; null when idle or when the effect is gone.
    const cHandleT<eSoundEffect>& GetEffect() const { return m_root.m_effect; }
    // The handle of the slot's current play (0 for none).
    eSound2DHandle Get2DHandle() const { return eSound2DHandle(m_n2DHandle); }
    // The event reports of the tree: the first channel of a play started;
    // the play ended.
    void ReportStarted(const eSoundTrackData* track);
    void ReportStopped();

    // Save record: whether the emitter is played, then its handle,
    // parameters, tree, flags, room and pause count. Read answers false for a
    // record that does not hold together; the emitter is then stopped.
    void Write(cOutStream& stream) const;
    bool Read(cInStream& stream);
    // The emitter's object block: version 1, no fields. Any other version
    // is passed over and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // The settings of another emitter: flags (but those of the current
    // play), sub index, frame, velocity, parameters, doppler, room, event and
    // notify fields, pause count, occlusion bin, slot and 2-D handle. The
    // owner stays, and so do the emitter's own ring places, group index and
    // track tree: another emitter's links and children belong to it alone.
    void AssignCopy(const cBase* source) override;

    bool IsInPlayedRing() const { return m_pPlayedNext != nullptr; }
    bool IsInActiveRing() const { return m_pActiveNext != nullptr; }

    uint16_t m_nFlags = 0;
    int16_t m_nSubIndex = -1;
    mOCS m_frame = mOCS::Identity();
    mVec3 m_velocity{0.0f, 0.0f, 0.0f};
    float m_fParamValues[kMaxParameters] = {};
    float m_fParamRates[kMaxParameters] = {};
    float m_fParamTargets[kMaxParameters] = {};
    float m_fDopplerSpeed = 0.0f;
    float m_fDopplerFactor = 1.0f;
    eSoundTrackEffectInstance m_root;
    cHandleT<eRoom> m_room;
    void* m_pUserData = nullptr;
    int m_nUserValue = 0;
    void* m_pNotifyTarget = nullptr; // the owner's; null: no owner notification
    int16_t m_nPauseCount = 0;
    int16_t m_nOcclusionBin = -1;
    int16_t m_nSlot = -1;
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
    // The 2-D slots (null and 0 until the mixer makes them) and the serial
    // of the last 2-D play (8 bits, never 0 after a play).
    static eSound* s_sounds2D;
    static int s_nSounds2D;
    static uint8_t s_n2DHandleSeed;
    static tEventCallback s_pCinematicEvent;
    static tNotifyCallback s_pEntityNotify;
    static eSound* s_pFirstActiveSound;
    static eSound* s_pFirstPlayedSound;
    static eSound* s_pControllerSound[kNumControllers];
    static int s_nOcclusionBinUsage[kNumOcclusionBins];
    static int s_nOcclusionTestBin;
    static int s_nOcclusionTestsThisFrame;
    static unsigned s_nOcclusionBitmask;

private:
    // Clears the controller entries that name this emitter.
    void ClearController();
};
