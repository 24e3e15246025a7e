#include "engine/platform/wii/eAudioPlatformStreamer.h"

#include "core/cEndian.h"
#include "core/cLanguage.h"
#include "core/cSaturate.h"
#include "engine/audio/eSoundData.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eAudioPlatformChannel.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSCache.h"
#include "sdk/os/OSInterrupt.h"

#include <algorithm>
#include <cstring>

namespace
{
class cStreamLock
{
public:
    explicit cStreamLock(OSMutex& mutex) : m_mutex(mutex) { OSLockMutex(&m_mutex); }
    ~cStreamLock() { OSUnlockMutex(&m_mutex); }
    cStreamLock(const cStreamLock&) = delete;
    cStreamLock& operator=(const cStreamLock&) = delete;

private:
    OSMutex& m_mutex;
};

// The byte of DSP-ADPCM data that holds sample s, rounded down to 32 bytes:
// frames hold 14 samples in 16 nibbles after a 2-nibble header.
uint64_t ByteOfSample(int64_t s)
{
    if (s <= 0)
        return 0;
    const uint64_t nibble = 16 * uint64_t(s / 14) + uint64_t(s % 14) + 2;
    return (nibble / 2) & ~uint64_t(31);
}
} // namespace

eAudioPlatformStreamer::eAudioPlatformStreamer() : cThread(0, kPriorityWorker, 0, nullptr, 0)
{
    OSInitMutex(&m_lock);
}

eAudioPlatformStreamer::~eAudioPlatformStreamer()
{
    if (m_pChannel)
        m_pChannel->m_nFlags &= ~eAudioPlatformChannel::kInUse;
    RequestStop();
    WaitForFinish();
    m_file.Close();
}

uint32_t eAudioPlatformStreamer::GetRingNibble(int k) const
{
    return 2 * OSCachedToPhysical(m_ring[k]);
}

void eAudioPlatformStreamer::RequestStop()
{
    cStreamLock hold(m_lock);
    m_bStopRequest = 1;
}

eAudioPlatformChannel* eAudioPlatformStreamer::Request(const eSoundData& data, cTimeValue offset,
                                                       const eSoundControls& controls, int remote)
{
    for (int i = 0; i < eAudioPlatform::s_nStreamers; ++i)
    {
        eAudioPlatformStreamer& s = eAudioPlatform::s_streamers[i];
        eAudioPlatformChannel* channel = s.m_pChannel;
        if (channel->m_nFlags & eAudioPlatformChannel::kInUse)
            continue;
        const cGUID& guid = data.GetGUID();
        s.m_requestName.Set("%08X%08X.str", guid.m_high, guid.m_low);
        s.m_pendingControls = controls;
        s.m_requestOffset = offset;
        s.m_bRequestLoop = data.m_bLoop;
        s.m_bRequestStereo = data.m_nChannels == 2;
        s.m_nRequestRemote = remote;
        s.m_bStartRequest = true;
        channel->m_nFlags = eAudioPlatformChannel::kInUse;
        return channel;
    }
    return nullptr;
}

void eAudioPlatformStreamer::Update()
{
    if (IsBusy())
        return;
    eAudioPlatformChannel* channel = m_pChannel;
    if (m_bStartRequest)
    {
        m_name = m_requestName;
        m_offset = m_requestOffset;
        m_bLoop = m_bRequestLoop;
        m_nChannels = m_bRequestStereo ? 2 : 1;
        channel->m_nRemote = static_cast<int16_t>(m_nRequestRemote);
        channel->m_nVoiceCount = static_cast<uint16_t>(m_nChannels);
        m_bStartRequest = false;
        m_nFillCount = 0;
        m_nEndHalf = -1;
        m_bEndArmed = 0;
        m_bFinished = 0;
        m_bOpenFailed = 0;
        {
            cStreamLock hold(m_lock);
            m_bWorkRequest = 1;
        }
        Start();
        return;
    }
    if (channel->m_nFlags & eAudioPlatformChannel::kInUse)
    {
        if (m_bOpenFailed)
        {
            // Nothing will ever play: the channel ends as a finished stream does.
            m_bOpenFailed = 0;
            m_nFillCount = -1;
            channel->m_nFlags = static_cast<uint16_t>((channel->m_nFlags | eAudioPlatformChannel::kFinished) &
                                                      ~eAudioPlatformChannel::kInUse);
            return;
        }
        if (m_nFillCount == 1)
        {
            StartVoices();
            if (m_bFinished)
                m_nFillCount = -1;
            else
                Start();
            return;
        }
        AXVPB* voice = channel->m_voices[0];
        const uint32_t position = AXGetVoiceCurrentAddr(voice) / 2;
        const uint32_t ring = OSCachedToPhysical(m_ring[0]);
        const int playing = position >= ring + kHalfSize ? 1 : 0;
        if (!m_bFinished)
        {
            // The voice entered the half filled last: refill the other one.
            if (playing == m_nCurrentHalf)
                Start();
            return;
        }
        if (!m_bEndArmed)
        {
            if (playing == m_nEndHalf)
            {
                m_bEndArmed = 1;
                const bool enabled = OSDisableInterrupts();
                for (int k = 0; k < channel->m_nVoiceCount; ++k)
                {
                    AXSetVoiceLoopAddr(channel->m_voices[k], eAudioPlatform::GetZeroBufferNibble());
                    AXSetVoiceLoop(channel->m_voices[k], 0);
                }
                OSRestoreInterrupts(enabled);
            }
            return;
        }
        if (position < ring || position >= ring + kRingSize || AXGetVoiceState(voice) == AX_PB_STATE_STOP ||
            position >= m_nEndAddress)
        {
            for (int k = 0; k < channel->m_nVoiceCount; ++k)
                AXSetVoiceState(channel->m_voices[k], AX_PB_STATE_STOP);
            channel->m_nFlags = static_cast<uint16_t>((channel->m_nFlags | eAudioPlatformChannel::kFinished) &
                                                      ~eAudioPlatformChannel::kInUse);
        }
        return;
    }
    bool stop;
    {
        cStreamLock hold(m_lock);
        stop = m_bStopRequest != 0;
    }
    if (stop)
        Start(); // the thread closes its file
}

void eAudioPlatformStreamer::StartVoices()
{
    eAudioPlatformChannel* channel = m_pChannel;
    for (uint32_t k = 0; k < m_nChannels; ++k)
    {
        const uint32_t ring = GetRingNibble(static_cast<int>(k));
        eAudioPlatform::InitializeVoice(channel->m_voices[k], m_headers[k],
                                        ring + 2 * kHalfSize * static_cast<uint32_t>(m_nCurrentHalf),
                                        ring + 2 * kRingSize - 1, ring, true, true, 1.0f, channel->m_nRemote,
                                        channel->m_controls.m_fVolume);
    }
    for (uint32_t k = 0; k < m_nChannels; ++k)
        AXSetVoiceState(channel->m_voices[k], AX_PB_STATE_RUN);
    channel->m_nFlags |= eAudioPlatformChannel::kStarted;
    eAudioPlatform::UpdateVoice(channel, m_pendingControls);
}

void eAudioPlatformStreamer::Run()
{
    bool stop;
    {
        cStreamLock hold(m_lock);
        stop = m_bStopRequest != 0;
        m_bStopRequest = 0;
    }
    if (stop && m_file.IsOpen())
        m_file.Close();
    if (!m_file.IsOpen())
    {
        bool work;
        {
            cStreamLock hold(m_lock);
            work = m_bWorkRequest != 0;
            m_bWorkRequest = 0;
        }
        if (!work)
            return;
        if (!Open())
        {
            m_bOpenFailed = 1;
            return;
        }
    }
    Fill();
    ++m_nFillCount;
}

bool eAudioPlatformStreamer::Open()
{
    cStr path;
    if (!cLanguage::FindPlatformLanguageFile("Sounds", m_name, &path, true, nullptr, nullptr))
        return false;
    if (!m_file.Open(path, cFileHandle::kFlagDoubleBuffered))
        return false;
    uint8_t word[4];
    if (m_file.Read(word, 4) != 4)
    {
        m_file.Close();
        return false;
    }
    m_nHeaderSize = 4;
    m_nDataSize = cLoadBE32(word);
    for (uint32_t k = 0; k < m_nChannels; ++k)
    {
        uint8_t header[kHeaderBytes];
        if (m_file.Read(header, kHeaderBytes) != kHeaderBytes)
        {
            m_file.Close();
            return false;
        }
        eAudioPlatform::ReadADPCMHeader(header, &m_headers[k]);
        m_nHeaderSize += kHeaderBytes;
    }
    // Data the file does not hold ends with the file.
    m_nDataSize = std::min(m_nDataSize, m_file.GetSize() - m_nHeaderSize);
    // The sample's byte counts one channel's data; stereo data interleaves
    // the channels in 16-byte blocks, so in the file it lies channels times
    // as far in (a whole number of block pairs, as the byte is a multiple
    // of 32).
    const int64_t sample = cSaturate<int64_t>(32000.0 * static_cast<double>(m_offset.GetSeconds()));
    const uint64_t byte = ByteOfSample(sample) * m_nChannels;
    m_nDataPosition = m_nDataSize ? static_cast<uint32_t>(byte % m_nDataSize) : 0;
    // Stereo data whose size is not a whole number of block pairs wraps
    // onto the start of a pair, so left stays left.
    if (m_nChannels > 1)
        m_nDataPosition -= m_nDataPosition % (16 * m_nChannels);
    m_file.SetCurrentPos(m_nHeaderSize);
    LeadIn();
    m_file.SetCurrentPos(m_nHeaderSize + m_nDataPosition);
    return true;
}

void eAudioPlatformStreamer::LeadIn()
{
    // The file's decoder records hold the state before the data's first
    // frame. Each frame predicts its samples from the two decoded before it,
    // so a start further in takes the state that decoding everything before
    // it leaves; with the first record's history the difference can ring on
    // (at full scale, where the data's predictors do not damp it) until the
    // data falls silent.
    for (uint32_t at = 0; at < m_nDataPosition;)
    {
        const uint32_t want = std::min(kRingSize, m_nDataPosition - at);
        const uint32_t got = m_file.Read(m_staging, want);
        // Whole frames (mono) or whole pairs of 16-byte blocks (stereo).
        const uint32_t whole = got - got % (m_nChannels == 1 ? 8 : 32);
        if (m_nChannels == 1)
            eAudioPlatform::AdvanceADPCM(&m_headers[0], m_staging, 2 * whole);
        else
            for (uint32_t o = 0; o < whole; o += 32)
            {
                eAudioPlatform::AdvanceADPCM(&m_headers[0], m_staging + o, 32);
                eAudioPlatform::AdvanceADPCM(&m_headers[1], m_staging + o + 16, 32);
            }
        if (got < want)
            return; // the disc gave no more: the voices start from what was read
        at += got;
    }
}

void eAudioPlatformStreamer::Split(uint32_t n, uint32_t (&written)[2])
{
    const uint32_t half = kHalfSize * static_cast<uint32_t>(m_nCurrentHalf);
    written[0] = written[1] = 0;
    for (uint32_t o = 0; o < n; o += 16)
    {
        const uint32_t block = o / 16;
        const uint32_t length = std::min<uint32_t>(16, n - o);
        const int k = block & 1;
        const uint32_t at = block / 2 * 16;
        std::memcpy(m_ring[k] + half + at, m_staging + o, length);
        written[k] = at + length;
    }
}

void eAudioPlatformStreamer::Fill()
{
    m_nCurrentHalf = m_nCurrentHalf == 0 ? 1 : 0;
    const uint32_t half = kHalfSize * static_cast<uint32_t>(m_nCurrentHalf);
    const uint32_t capacity = m_nChannels * kHalfSize;
    uint8_t* target = m_nChannels == 1 ? m_ring[0] + half : m_staging;

    // Reads from the data position on; looping data goes on from its start
    // as often as the halves need.
    uint32_t filled = 0;
    while (filled < capacity)
    {
        if (m_nDataPosition >= m_nDataSize)
        {
            if (!m_bLoop || m_nDataSize == 0)
                break;
            m_file.SetCurrentPos(m_nHeaderSize);
            m_nDataPosition = 0;
        }
        const uint32_t want = std::min(capacity - filled, m_nDataSize - m_nDataPosition);
        const uint32_t got = m_file.Read(target + filled, want);
        filled += got;
        m_nDataPosition += got;
        if (got < want)
            m_nDataSize = m_nDataPosition; // the file ended early: the data ends here
    }

    uint32_t written[2] = {filled, 0};
    if (m_nChannels == 2)
        Split(filled, written);
    for (uint32_t k = 0; k < m_nChannels; ++k)
        DCStoreRange(m_ring[k] + half, written[k]);

    if (m_nDataPosition < m_nDataSize || (m_bLoop && m_nDataSize != 0))
        return;
    // The end of data that does not loop: the rest of each half is silence.
    m_nEndHalf = m_nCurrentHalf;
    for (uint32_t k = 0; k < m_nChannels; ++k)
    {
        std::memset(m_ring[k] + half + written[k], 0, kHalfSize - written[k]);
        DCStoreRange(m_ring[k] + half + written[k], kHalfSize - written[k]);
    }
    m_nEndAddress = OSCachedToPhysical(m_ring[0] + half) + written[0];
    m_file.Close();
    m_bFinished = 1;
}
