#pragma once
// A sound emitter. Declared here with what the console voices use of it and
// with the 2-D sound slots: a fixed array of emitters (s_sounds2D, one per
// mixer channel) that the user interface, script actions and cinematics
// start sounds in without a place in the world. A play in a slot is named by
// a 16-bit eSound2DHandle, so an old handle never acts on a newer play of
// the same slot. Mixing the plays comes with the sound effects.
#include "core/cHandle.h"
#include "core/cTimeValue.h"

#include <cstdint>

class eSound;
class eSoundEffect;
class eSoundTrackData;

// The handle of one 2-D play: low byte the slot index, high byte the play's
// serial; 0 names nothing.
class eSound2DHandle
{
public:
    eSound2DHandle() = default;
    explicit eSound2DHandle(uint16_t value) : m_value(value) {}

    uint16_t GetValue() const { return m_value; }
    bool IsEmpty() const { return m_value == 0; }
    bool operator==(const eSound2DHandle& other) const { return m_value == other.m_value; }
    bool operator!=(const eSound2DHandle& other) const { return m_value != other.m_value; }

    // The slot of the play: null for 0, a slot index outside the array, a
    // slot that now holds another play, or a play that has ended.
    eSound* Get() const;

private:
    uint16_t m_value = 0;
};

class eSound
{
public:
    enum eEventType
    {
        kEventStarted = 0,
        kEventStopped = 1,
    };
    using tEventCallback = void (*)(eEventType, const eSoundTrackData*, void*, int);

    // The twelfth root of 2: a semitone as a frequency ratio.
    static const float s_f12thRoot2;
    // Above 0 while 3-D sounds are muted (a paused game raises it).
    static int s_nMuteAll3D;

    // Starts effect in the first idle 2-D slot, start ticks into the
    // effect; the callback (when given) becomes the event callback of every
    // play, the user data and value are the slot's. The handle of the play,
    // or the empty handle when effect is null or no slot is idle.
    static eSound2DHandle Play2D(const eSoundEffect* effect, cTimeValue start, tEventCallback callback,
                                 void* userData, int userValue, int trackMask, int controller);

    // Stops the play (at once when immediate; a release fades out with the
    // mixing): the slot is idle again and the play's handle names nothing.
    void Stop(bool immediate);
    // The emitter plays an effect.
    bool IsPlaying() const { return !m_effect.IsEmpty(); }
    // The effect played; null when idle or when the effect is gone.
    const cHandleT<eSoundEffect>& GetEffect() const { return m_effect; }
    cTimeValue GetStartOffset() const { return m_start; }
    // The handle of the slot's current play (0 for none).
    eSound2DHandle Get2DHandle() const { return eSound2DHandle(m_n2DHandle); }

    // The 2-D slots (null and 0 until the mixer makes them) and the serial
    // of the last 2-D play (8 bits, never 0 after a play).
    static eSound* s_sounds2D;
    static int s_nSounds2D;
    static uint8_t s_n2DHandleSeed;
    static tEventCallback s_pCinematicEvent;

private:
    cHandleT<eSoundEffect> m_effect;
    cTimeValue m_start = 0;
    void* m_pUserData = nullptr;
    int m_nUserValue = 0;
    uint16_t m_n2DHandle = 0;
};
