/*
 * Brings up the sound hardware, sets up and updates its voices, and feeds the remotes' speakers.
 * Initialize gives the channels their voices, makes the zero buffer and builds the streamers,
 * which take the first channels; a failure after its first step goes through Shutdown.
 * InitializeVoice prepares a voice before it runs, and UpdateVoice then passes on changed pitch,
 * volume and matrix. Two callbacks run beside this: one for the mixer's settings, one on a
 * periodic alarm for the remotes. Uninitialize must let the streamers finish before Shutdown
 * destroys them.
 */
#include "engine/platform/wii/eAudioPlatform.h"

#include "core/cEndian.h"
#include "core/cPlatformMalloc.h"
#include "core/cSaturate.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eVol_dB.h"
#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eAudioPlatformStreamer.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "sdk/ai/AI.h"
#include "sdk/mix/MIX.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSInterrupt.h"
#include "sdk/sc/SC.h"
#include "sdk/wpad/WPAD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

eAudioPlatformChannel eAudioPlatform::s_platformChannel[kNumPlatformChannels];
void* eAudioPlatform::s_pZeroBuffer = nullptr;
WENCInfo eAudioPlatform::s_remoteSpeakerInfo[kNumRemotes];
OSAlarm eAudioPlatform::s_remoteSpeakerUpdateAlarm;
int32_t eAudioPlatform::s_nStreamers = 0;
cStaticMemPool eAudioPlatform::s_streamPool("Audio Stream Pool", 0, 0);
// Built in s_streamPool by placement new, so Shutdown runs the destructors by hand before it frees
// the pool.
eAudioPlatformStreamer* eAudioPlatform::s_streamers = nullptr;

namespace
{
constexpr float kMinPitchRatio = 0.001953125f; // 2^-9
constexpr float kMaxPitchRatio = 4.0f;

// The number of stream threads the configuration asks for, within what the
// channel table holds.
int32_t StreamerCount()
{
    const int32_t wanted = eConfigBase::s_pInstance ? eConfigBase::s_pInstance->m_nAudioStreamerCount
                                                    : eAudioPlatform::kDefaultStreamers;
    // The streamers take channels from index 0 up, so there cannot be more of them than channels;
    // a negative setting gives none.
    return std::clamp(wanted, 0, std::min<int32_t>(eAudio::s_nChannels, eAudioPlatform::kNumPlatformChannels));
}

// A speaker-matrix row folded to stereo (the low-frequency column is not heard).
float FoldLeft(const float (&row)[eSoundControls::kNumOutputs])
{
    // The centre goes half to each side: front left 1 and centre 0.5 give 1.25 here.
    return row[eSoundControls::kFrontLeft] + row[eSoundControls::kSurroundLeft] + 0.5f * row[eSoundControls::kCenter];
}

// Unity main and auxiliary levels for one remote, nothing for the others.
const AXPBRMTMIX& RemoteMix(int remote)
{
    static constexpr AXPBRMTMIX kMixes[eAudioPlatform::kNumRemotes] = {
        {AX_MIX_UNITY, AX_MIX_UNITY, 0, 0, 0, 0, 0, 0},
        {0, 0, AX_MIX_UNITY, AX_MIX_UNITY, 0, 0, 0, 0},
        {0, 0, 0, 0, AX_MIX_UNITY, AX_MIX_UNITY, 0, 0},
        {0, 0, 0, 0, 0, 0, AX_MIX_UNITY, AX_MIX_UNITY},
    };
    // The index is not checked here; InitializeVoice tests its range first.
    return kMixes[remote];
}

float FoldRight(const float (&row)[eSoundControls::kNumOutputs])
{
    return row[eSoundControls::kFrontRight] + row[eSoundControls::kSurroundRight] +
           0.5f * row[eSoundControls::kCenter];
}
// The mixer's pan (0 left, 64 the middle, 127 right) that divides a mono
// voice between the sides as the folded levels left : right. The mixer turns
// its pan into an angle (0 to 64 the first eighth of a turn, 64 to 127 the
// second) and gives the left side its cosine and the right its sine, so the
// angle whose tangent is right / left keeps the fold's level difference at
// any placement; only a side at exactly 0 is a hard pan. A voice with no
// level on either side stays in the middle.
int PanOf(float left, float right)
{
    if (!(left > 0.0f) && !(right > 0.0f))
        return 64;
    constexpr float kEighth = 0.78539816f;
    // Left 1 and right 0.5 give an angle of 0.464 and a pan of 37.8, rounded to 38; negative
    // levels count as 0.
    const float angle = std::atan2(std::max(right, 0.0f), std::max(left, 0.0f));
    const float pan = angle <= kEighth ? 64.0f * angle / kEighth : 64.0f + 63.0f * (angle - kEighth) / kEighth;
    return std::clamp(cFloatToInt(pan + 0.5f), 0, 127);
}
} // namespace

// AX runs this once it is registered. Shutdown unregisters it before MIXQuit, so the mixer is not
// updated after it has closed.
void eAudioAXCallback()
{
    MIXUpdateSettings();
}

// m_fPitch is an exponent and m_fPitchRatio a factor, so adding to the first multiplies the
// result.
float eAudioPlatform::GetPitchRatio(const eSoundControls& controls)
{
    const float ratio = controls.m_fPitchRatio * std::pow(eSound::s_f12thRoot2, controls.m_fPitch);
    return std::clamp(ratio, kMinPitchRatio, kMaxPitchRatio);
}

// The level is in tenths of a decibel, -6 dB being -60, and is cut off at 0 so that the mixer's
// input never amplifies.
int eAudioPlatform::GetMixLevel(float volume)
{
    return std::min(0, cFloatToInt(10.0f * eVol_dB::FromLinear(volume)));
}

uint32_t eAudioPlatform::GetZeroBufferNibble()
{
    return 2 * OSCachedToPhysical(s_pZeroBuffer);
}

bool eAudioPlatform::IsInZeroBuffer(uint32_t nibble)
{
    const uint32_t start = OSCachedToPhysical(s_pZeroBuffer);
    const uint32_t byte = nibble / 2;
    // Testing byte >= start first keeps the unsigned difference from wrapping. The end is
    // inclusive, so a voice standing just past the last byte still counts as parked.
    return s_pZeroBuffer && byte >= start && byte - start <= kZeroBufferSize;
}

// Reads 40 big-endian bytes, which the caller must supply in full: eight coefficient pairs, pair 3
// at bytes 12 and 14, then four single values from byte 32.
void eAudioPlatform::ReadADPCMHeader(const uint8_t* bytes, AXPBADPCM* header)
{
    for (int i = 0; i < 8; ++i)
    {
        header->a[i][0] = cLoadBE16(bytes + 4 * i);
        header->a[i][1] = cLoadBE16(bytes + 4 * i + 2);
    }
    header->gain = cLoadBE16(bytes + 32);
    header->pred_scale = cLoadBE16(bytes + 34);
    header->yn1 = cLoadBE16(bytes + 36);
    header->yn2 = cLoadBE16(bytes + 38);
}

eAudioPlatformStreamer* eAudioPlatform::GetStreamer(int index)
{
    return index >= 0 && index < s_nStreamers ? &s_streamers[index] : nullptr;
}

bool eAudioPlatform::Initialize()
{
    if (!eAudio::Initialize(cTimeValue(0)))
        return false;
    AIInit(nullptr);
    // A surround console gets the stereo mix (the stand-in has no surround
    // output); only a mono console gets the mono mix.
    MIXSetSoundMode(SCGetSoundMode() == SC_SOUND_MODE_MONO ? MIX_SOUND_MODE_MONO : MIX_SOUND_MODE_STEREO);
    AXSetMode(0);
    AXInit();
    MIXInit();

    bool ok = true;
    const int channels = std::min<int32_t>(eAudio::s_nChannels, kNumPlatformChannels);
    for (int i = 0; i < channels && ok; ++i)
    {
        eAudioPlatformChannel& c = s_platformChannel[i];
        c.m_nFlags = 0;
        for (AXVPB*& voice : c.m_voices)
        {
            voice = AXAcquireVoice(1, nullptr, 0);
            if (!voice)
            {
                ok = false;
                break;
            }
            MIXInitChannel(voice, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 64, 127, 0);
        }
    }

    s_pZeroBuffer = ok ? cPlatformMalloc(kZeroBufferSize, 32, false) : nullptr;
    if (s_pZeroBuffer)
        std::memset(s_pZeroBuffer, 0, kZeroBufferSize);
    // Voices are given physical addresses, so a buffer without one is a failure too.
    ok = ok && s_pZeroBuffer && OSCachedToPhysical(s_pZeroBuffer) != OS_INVALID_PHYSICAL;
    if (ok)
    {
        AXRegisterCallback(&eAudioAXCallback);
        // The encoder states must be zero before the alarm starts, because UpdateRemoteSpeaker
        // asks to continue from them even for the first packet.
        std::memset(s_remoteSpeakerInfo, 0, sizeof(s_remoteSpeakerInfo));
        OSCreateAlarm(&s_remoteSpeakerUpdateAlarm);
        OSSetPeriodicAlarm(&s_remoteSpeakerUpdateAlarm, OSGetTime(), OSNanosecondsToTicks(kRemoteSpeakerPeriodNs),
                           &UpdateRemoteSpeaker);
    }

    // The stream threads, in a pool of their own, each bound to the channel
    // of its index.
    if (ok)
    {
        s_nStreamers = StreamerCount();
        const unsigned bytes = static_cast<unsigned>(s_nStreamers) * sizeof(eAudioPlatformStreamer) + 256;
        s_streamPool.GetAllocator()->AllocPoolMemory(bytes, nullptr);
        void* memory = s_nStreamers > 0 ? s_streamPool.GetAllocator()->Malloc(
                                              static_cast<unsigned>(s_nStreamers) * sizeof(eAudioPlatformStreamer),
                                              alignof(eAudioPlatformStreamer), nullptr, -1)
                                        : nullptr;
        if (s_nStreamers > 0 && !memory)
        {
            // Without this, Shutdown would run destructors on streamers that were never built.
            s_nStreamers = 0;
            ok = false;
        }
        else
        {
            s_streamers = static_cast<eAudioPlatformStreamer*>(memory);
            for (int i = 0; i < s_nStreamers; ++i)
            {
                new (&s_streamers[i]) eAudioPlatformStreamer;
                s_streamers[i].m_pChannel = &s_platformChannel[i];
                // With 2 streamers, channels 0 and 1 stream, and eAudio::PlayChannel looks for a
                // channel for in-memory samples from 2 on.
                s_platformChannel[i].m_nStreamIndex = static_cast<int16_t>(i);
            }
        }
    }
    if (!ok)
        Shutdown();
    return ok;
}

void eAudioPlatform::Uninitialize()
{
    eAudio::StopAllSounds(true);
    for (int i = 0; i < s_nStreamers; ++i)
    {
        s_streamers[i].m_pChannel->m_nFlags &= ~eAudioPlatformChannel::kInUse;
        s_streamers[i].RequestStop();
        s_streamers[i].WaitForFinish();
    }
    Shutdown();
}

void eAudioPlatform::Shutdown()
{
    // The voices stop first: they read the stream rings and the zero buffer.
    OSCancelAlarm(&s_remoteSpeakerUpdateAlarm);
    AXRegisterCallback(nullptr);
    MIXQuit();
    AXQuit(); // gives back every voice
    for (eAudioPlatformChannel& c : s_platformChannel)
        c = eAudioPlatformChannel();

    for (int i = 0; i < s_nStreamers; ++i)
        s_streamers[i].~eAudioPlatformStreamer();
    s_streamers = nullptr;
    s_nStreamers = 0;
    s_streamPool.GetAllocator()->FreePoolMemory();
    cPlatformFree(s_pZeroBuffer, false);
    s_pZeroBuffer = nullptr;
    eAudio::Uninitialize();
}

void eAudioPlatform::InitializeVoice(AXVPB* voice, const AXPBADPCM& header, uint32_t current, uint32_t end,
                                     uint32_t loopAddress, bool loop, bool stream, float pitch, int remote,
                                     float volume)
{
    if (!voice)
        return;
    AXPBSRC src{};
    // Fixed point with 16 fraction bits: a pitch of 1.5 becomes 98304, high half 1 and low half
    // 32768.
    const uint32_t ratio = cFloatToUInt(pitch * 65536.0f);
    src.ratioHi = static_cast<uint16_t>(ratio >> 16);
    src.ratioLo = static_cast<uint16_t>(ratio);

    // Keeps the AX callback from meeting a voice that is only half set up.
    const bool enabled = OSDisableInterrupts();
    AXSetVoiceAdpcm(voice, &header);
    AXSetVoiceEndAddr(voice, end);
    AXSetVoiceSrc(voice, &src);
    AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
    AXSetVoiceType(voice, stream ? AX_PB_TYPE_STREAM : AX_PB_TYPE_NORMAL);
    if (loop)
    {
        AXSetVoiceLoopAddr(voice, loopAddress);
        AXSetVoiceLoop(voice, 1);
    }
    else
    {
        // A voice that does not loop gets silence as its loop address; eAudio::UpdateChannel takes
        // a position in the zero buffer as finished.
        AXSetVoiceLoopAddr(voice, GetZeroBufferNibble());
        AXSetVoiceLoop(voice, 0);
    }
    if (remote >= 0 && remote < kNumRemotes)
    {
        // Takes the voice from the mixer and silences its main mix, so that it is heard on the
        // remote alone.
        MIXReleaseChannel(voice);
        const AXPBMIX silent{};
        AXSetVoiceMix(voice, &silent);
        AXSetVoiceRmtOn(voice, 1);
        AXSetVoiceRmtMix(voice, &RemoteMix(remote));
    }
    else
    {
        // A voice that played on a remote before leaves the remotes.
        AXSetVoiceRmtOn(voice, 0);
        MIXInitChannel(voice, 0, GetMixLevel(volume), MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 64, 127,
                       0);
    }
    OSRestoreInterrupts(enabled);
    AXSetVoiceCurrentAddr(voice, current);
}

void eAudioPlatform::UpdateVoice(eAudioPlatformChannel* channel, const eSoundControls& controls)
{
    // A stream that has not started keeps the latest controls for later. m_controls is left alone,
    // so these values are not taken for ones already applied.
    if (channel->m_nStreamIndex >= 0 && !(channel->m_nFlags & eAudioPlatformChannel::kStarted))
    {
        if (eAudioPlatformStreamer* streamer = GetStreamer(channel->m_nStreamIndex))
            streamer->m_pendingControls = controls;
        return;
    }
    const int voices = std::min<int>(channel->m_nVoiceCount, 2);
    if (channel->m_controls.UpdatePitch(controls))
    {
        const float ratio = GetPitchRatio(controls);
        for (int k = 0; k < voices; ++k)
            AXSetVoiceSrcRatio(channel->m_voices[k], ratio);
    }
    // Both updates are called before the test: in a short-circuited condition a volume change
    // would skip UpdateMatrix.
    const bool volume = channel->m_controls.UpdateVolume(controls);
    const bool matrix = channel->m_controls.UpdateMatrix(controls, voices);
    if ((!volume && !matrix) || voices == 0)
        return;
    const float v = controls.m_fVolume;
    if (voices == 2)
    {
        // Voice 0 is panned hard left and voice 1 hard right, so each takes the whole fold of its
        // side from both rows. Front left 1 in row 0 and front right 1 in row 1 give 1 and 1.
        const float left = FoldLeft(controls.m_matrix[0]) + FoldLeft(controls.m_matrix[1]);
        const float right = FoldRight(controls.m_matrix[0]) + FoldRight(controls.m_matrix[1]);
        MIXSetInput(channel->m_voices[0], GetMixLevel(v * left));
        MIXSetPan(channel->m_voices[0], 0);
        MIXSetInput(channel->m_voices[1], GetMixLevel(v * right));
        MIXSetPan(channel->m_voices[1], 127);
        return;
    }
    const float left = FoldLeft(controls.m_matrix[0]);
    const float right = FoldRight(controls.m_matrix[0]);
    // The sum sets the loudness and the pan splits it: 0.5 and 0.5 give a level of 1 at pan 64.
    MIXSetInput(channel->m_voices[0], GetMixLevel(v * (left + right)));
    MIXSetPan(channel->m_voices[0], PanOf(left, right));
}

void eAudioPlatform::UpdateRemoteSpeaker(OSAlarm*, OSContext*)
{
    if (eHomeButton::s_bHomeMenuShown)
        return;
    bool any = false;
    for (int remote = 0; remote < kNumRemotes; ++remote)
    {
        int16_t samples[kRemoteSamples];
        if (AXRmtGetSamples(remote, samples, kRemoteSamples) != kRemoteSamples)
            continue;
        // Set before the speaker is checked, so samples for a remote that is not ready are still
        // consumed and do not pile up.
        any = true;
        if (!eInputJoystickPlatform::IsSpeakerReady(remote))
            continue;
        // Interrupts stay off from the check to the send, so that the answer still holds when the
        // packet goes out.
        const bool enabled = OSDisableInterrupts();
        if (WPADCanSendStreamData(remote))
        {
            uint8_t packet[kRemotePacketBytes];
            WENCGetEncodeData(&s_remoteSpeakerInfo[remote], WENC_FLAG_CONT, samples, kRemoteSamples, packet);
            WPADSendStreamData(remote, packet, kRemotePacketBytes);
        }
        OSRestoreInterrupts(enabled);
    }
    // The advance names no remote: it moves the read position for all of them, so it comes once,
    // after the loop. Inside it, later remotes would miss samples.
    if (any)
        AXRmtAdvancePtr(kRemoteSamples);
}
