// The console half of the mixer's channel operations (eAudio).
#include "engine/audio/eAudio.h"

#include "core/cSaturate.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eAudioPlatformStreamer.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "engine/platform/wii/eSoundDataPlatform.h"
#include "sdk/ax/AX.h"
#include "sdk/wpad/WPAD.h"

#include <algorithm>
#include <cmath>

namespace
{
using Channel = eAudioPlatformChannel;

// The nibble offset into a sample's data of a start offset: samples are
// 32 kHz, and frames hold 14 samples in 16 nibbles after a 2-nibble header.
// The offset wraps at the sample's length (at the pitch it plays); a
// negative one, or a sample of no length, starts at the beginning.
uint32_t StartNibble(cTimeValue offset, cTimeValue length, float ratio, uint32_t dataNibbles)
{
    const double lengthSeconds = static_cast<double>(length.GetSeconds()) / ratio;
    const double seconds = lengthSeconds > 0.0 ? std::fmod(double(offset.GetSeconds()), lengthSeconds) : 0.0;
    const int64_t s = seconds > 0.0 ? cSaturate<int64_t>(32000.0 * seconds) : 0;
    const uint64_t nibble = 16 * uint64_t(s / 14) + uint64_t(s % 14) + 2;
    return dataNibbles ? static_cast<uint32_t>(nibble % dataNibbles) : 0;
}
} // namespace

int eAudio::GetNumPlatformChannels()
{
    return eAudioPlatform::kNumPlatformChannels;
}

eAudioPlatformChannel* eAudio::PlayChannel(const eAudioChannel* channel, cTimeValue offset,
                                           const eSoundControls& controls, int remote)
{
    const eSoundData* data = channel ? channel->m_sampleData.Get() : nullptr;
    if (!data)
        return nullptr;
    const bool stereo = data->m_nChannels == 2;
    if (remote < 0 || remote >= eAudioPlatform::kNumRemotes)
        remote = -1;
    if (remote >= 0 && eInputJoystickPlatform::IsSpeakerReady(remote))
    {
        if (stereo)
            return nullptr; // remotes play mono only
        WPADControlSpeaker(remote, WPAD_SPEAKER_UNMUTE, nullptr);
    }
    if (data->m_bStreamed)
        return eAudioPlatformStreamer::Request(*data, offset, controls, remote);

    Channel* pc = nullptr;
    const int last = std::min<int32_t>(s_nChannels, eAudioPlatform::kNumPlatformChannels);
    for (int i = eAudioPlatform::s_nStreamers; i < last && !pc; ++i)
        if (eAudioPlatform::s_platformChannel[i].m_nFlags == 0)
            pc = &eAudioPlatform::s_platformChannel[i];
    const eSoundDataPlatform* sample = data->m_pPlatform;
    const int voices = stereo ? 2 : 1;
    if (!pc || !sample || sample->m_nLastChannel + 1 < voices)
        return nullptr;
    for (int k = 0; k < voices; ++k)
        if (!sample->m_pSamples[k])
            return nullptr;

    const float ratio = eAudioPlatform::GetPitchRatio(controls);
    pc->m_nVoiceCount = static_cast<uint16_t>(voices);
    for (int k = 0; k < voices; ++k)
    {
        const uint32_t start = sample->m_startAddr[k];
        const uint32_t skip = StartNibble(offset, data->m_length, ratio, sample->m_endAddr[k] - start);
        // A start past the first frame decodes from the state that the data
        // before it leaves (within the sample's bytes).
        AXPBADPCM header = sample->m_headers[k];
        eAudioPlatform::AdvanceADPCM(&header, static_cast<const uint8_t*>(sample->m_pSamples[k]),
                                     std::min(skip, 2 * sample->m_nDataSize));
        eAudioPlatform::InitializeVoice(pc->m_voices[k], header, start + skip, sample->m_endAddr[k], start,
                                        data->m_bLoop, false, ratio, remote, controls.m_fVolume);
    }
    eAudioPlatform::UpdateVoice(pc, controls);
    for (int k = 0; k < voices; ++k)
        AXSetVoiceState(pc->m_voices[k], AX_PB_STATE_RUN);
    pc->m_nFlags = Channel::kInUse | Channel::kStarted;
    pc->m_nRemote = static_cast<int16_t>(remote);
    return pc;
}

void eAudio::StopChannel(const eAudioChannel* channel)
{
    Channel* pc = channel ? channel->m_pVoice : nullptr;
    if (!pc)
        return;
    if (pc->m_nRemote >= 0 && eInputJoystickPlatform::IsSpeakerReady(pc->m_nRemote))
        WPADControlSpeaker(pc->m_nRemote, WPAD_SPEAKER_MUTE, nullptr);
    if (pc->m_nStreamIndex >= 0)
    {
        pc->m_nFlags &= ~Channel::kInUse;
        if (eAudioPlatformStreamer* streamer = eAudioPlatform::GetStreamer(pc->m_nStreamIndex))
            streamer->RequestStop();
    }
    for (int k = 0; k < pc->m_nVoiceCount && k < 2; ++k)
        AXSetVoiceState(pc->m_voices[k], AX_PB_STATE_STOP);
    pc->ResetControls();
    pc->m_nFlags = 0;
}

void eAudio::UpdateChannel(const eAudioChannel* channel, const eSoundControls& controls)
{
    Channel* pc = channel ? channel->m_pVoice : nullptr;
    if (!pc)
        return;
    eAudioPlatform::UpdateVoice(pc, controls);
    if (pc->m_nStreamIndex >= 0 || pc->m_nVoiceCount == 0)
        return;
    // The end of an in-memory sample shows on its first voice: stopped, or
    // parked in the zero buffer.
    AXVPB* voice = pc->m_voices[0];
    const bool stopped = AXGetVoiceState(voice) == AX_PB_STATE_STOP;
    const bool parked = eAudioPlatform::IsInZeroBuffer(AXGetVoiceCurrentAddr(voice));
    if (!stopped && !parked)
        return;
    if (parked)
        for (int k = 0; k < pc->m_nVoiceCount && k < 2; ++k)
            AXSetVoiceState(pc->m_voices[k], AX_PB_STATE_STOP);
    pc->m_nFlags |= Channel::kFinished;
}

bool eAudio::IsChannelPlaying(const eAudioChannel* channel)
{
    const Channel* pc = channel ? channel->m_pVoice : nullptr;
    return pc && !(pc->m_nFlags & Channel::kFinished);
}

bool eAudio::HasChannelStarted(const eAudioChannel* channel)
{
    const Channel* pc = channel ? channel->m_pVoice : nullptr;
    return pc && (pc->m_nFlags & Channel::kStarted);
}

void eAudio::PlatformUpdate(cTimeValue)
{
    for (int i = 0; i < eAudioPlatform::s_nStreamers; ++i)
        eAudioPlatform::s_streamers[i].Update();
}

void eAudio::PlatformWaitForStop()
{
    for (int i = 0; i < eAudioPlatform::s_nStreamers; ++i)
        if (eAudioPlatform::s_streamers[i].IsBusy())
            eAudioPlatform::s_streamers[i].WaitForFinish();
}

// This console has no bus effects: the hooks only count their calls, so that
// tests can see when the mixer reaches them.
namespace
{
uint32_t s_dspHookCalls = 0;
} // namespace

void eAudio::ResetDSPs(int, int)
{
    ++s_dspHookCalls;
}

void eAudio::AttachDSPList(int, int, eSoundDSP**)
{
    ++s_dspHookCalls;
}

void eAudio::UpdateDSPLevelList(int, int, eSoundDSP**, float)
{
    ++s_dspHookCalls;
}

uint32_t eAudio::GetDSPHookCalls()
{
    return s_dspHookCalls;
}
