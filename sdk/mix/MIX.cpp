/*
 * Keeps one channel of mix settings for each voice slot and turns it into the voice's left and
 * right levels. The setters only store a value and mark the channel dirty; MIXUpdateSettings later
 * pushes the dirty ones, so several changes between two updates cost one push.
 */
#include "sdk/mix/MIX.h"

#include "sdk/os/OSInterrupt.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Channel
{
    bool active;
    bool dirty;
    AXVPB* voice;
    uint32_t mode;
    int input, auxA, auxB, auxC, pan, span, fader;
};

struct State
{
    uint32_t soundMode = MIX_SOUND_MODE_STEREO;
    Channel channels[AX_MAX_VOICES]{};
};

// Never destroyed: updates run from the audio frame, which may still run on
// the alarm thread while static destructors do. Every call holds the
// interrupt lock.
State& S()
{
    static State* s_state = new State;
    return *s_state;
}

// The slot is found by index, but the stored pointer must match too, so a different voice with the
// same index does not reach these settings.
Channel* Find(const AXVPB* voice)
{
    if (!voice || voice->index >= AX_MAX_VOICES)
        return nullptr;
    Channel& c = S().channels[voice->index];
    return c.active && c.voice == voice ? &c : nullptr;
}

uint16_t Level(double gain)
{
    // Rounded and then held to the 16 bits of a mix volume, so that a large gain saturates instead
    // of wrapping.
    const double v = std::round(gain * AX_MIX_UNITY);
    return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
}

void Push(Channel& c)
{
    // Summed in 64 bits, so extreme inputs cannot overflow. A level of -60 is -6 dB, a gain of
    // 10^(-0.3) or about 0.50; 0 gives exactly 1.
    const int64_t level = int64_t(c.input) + c.fader;
    const double gain = level <= MIX_LEVEL_SILENT ? 0.0 : std::pow(10.0, static_cast<double>(level) / 200.0);
    double left = std::sqrt(0.5);
    double right = left;
    if (S().soundMode != MIX_SOUND_MODE_MONO)
    {
        // 0 to 64 turns the first eighth of a turn, 64 to 127 the second:
        // the middle is 64, with both sides equal.
        const int pan = std::clamp(c.pan, 0, 127);
        // Pan 0 gives angle 0, all left; 64 gives an eighth of a turn, about 0.707 on each side;
        // 127 gives a quarter turn, all right. The halves have 64 and 63 steps, hence the two
        // divisors.
        const double angle = pan <= 64 ? pan / 64.0 * (M_PI / 4) : M_PI / 4 + (pan - 64) / 63.0 * (M_PI / 4);
        left = std::cos(angle);
        right = std::sin(angle);
    }
    // Fields not set below stay zero, which is what keeps the auxiliary sends unheard.
    AXPBMIX mix{};
    mix.vL = Level(gain * left);
    mix.vR = Level(gain * right);
    AXSetVoiceMix(c.voice, &mix);
    c.dirty = false;
}
} // namespace

void MIXInit()
{
    OSHostInterruptScope interrupts;
    for (Channel& c : S().channels)
        c = Channel{};
}

void MIXQuit()
{
    MIXInit();
}

void MIXSetSoundMode(uint32_t mode)
{
    OSHostInterruptScope interrupts;
    S().soundMode = mode;
    // The mode changes the result for all active channels, so each is pushed again at the next
    // update.
    for (Channel& c : S().channels)
        c.dirty = c.active;
}

uint32_t MIXGetSoundMode()
{
    OSHostInterruptScope interrupts;
    return S().soundMode;
}

void MIXInitChannel(AXVPB* voice, uint32_t mode, int input, int auxA, int auxB, int auxC, int pan, int span,
                    int fader)
{
    OSHostInterruptScope interrupts;
    if (!voice || voice->index >= AX_MAX_VOICES)
        return;
    // Replaces whatever the slot held, even for another voice. The values are positional and must
    // follow the order of Channel's fields.
    S().channels[voice->index] = Channel{true, true, voice, mode, input, auxA, auxB, auxC, pan, span, fader};
}

void MIXReleaseChannel(AXVPB* voice)
{
    OSHostInterruptScope interrupts;
    // Only the record is cleared; no mix is pushed here.
    if (Channel* c = Find(voice))
        *c = Channel{};
}

void MIXSetInput(AXVPB* voice, int input)
{
    OSHostInterruptScope interrupts;
    if (Channel* c = Find(voice))
    {
        c->input = input;
        c->dirty = true;
    }
}

void MIXSetPan(AXVPB* voice, int pan)
{
    OSHostInterruptScope interrupts;
    if (Channel* c = Find(voice))
    {
        c->pan = pan;
        c->dirty = true;
    }
}

void MIXSetFader(AXVPB* voice, int fader)
{
    OSHostInterruptScope interrupts;
    if (Channel* c = Find(voice))
    {
        c->fader = fader;
        c->dirty = true;
    }
}

int MIXGetInput(const AXVPB* voice)
{
    OSHostInterruptScope interrupts;
    const Channel* c = Find(voice);
    return c ? c->input : MIX_LEVEL_SILENT;
}

int MIXGetPan(const AXVPB* voice)
{
    OSHostInterruptScope interrupts;
    const Channel* c = Find(voice);
    return c ? c->pan : 64;
}

int MIXGetFader(const AXVPB* voice)
{
    OSHostInterruptScope interrupts;
    const Channel* c = Find(voice);
    return c ? c->fader : 0;
}

void MIXUpdateSettings()
{
    OSHostInterruptScope interrupts;
    for (Channel& c : S().channels)
        if (c.active && c.dirty)
            Push(c);
}
