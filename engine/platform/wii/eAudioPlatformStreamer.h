#pragma once
// A stream thread: plays a long sound from its ".str" file on the disc by
// keeping two halves of a ring per audio channel filled while looping AX
// stream voices play the ring.
//
// Stream file "<GUID>.str" (in "Sounds", the voice language's folder first),
// big-endian:
//   u32   data size: bytes of DSP-ADPCM data after the headers
//   40 bytes per channel: the decoder record (as in eSoundDataPlatform.h)
//   data: mono, consecutive 8-byte frames; stereo, left and right
//         interleaved in 16-byte blocks
// The channel count (1 or 2) comes from the sound data. Data that the file
// does not hold ends with the file.
//
// The main thread (eAudio::PlatformUpdate) starts the thread for each piece
// of work and touches the stream's state only while it is not running; the
// work and stop requests are the only fields set while it may run, under
// the stream's lock. Each run reads at most one half per channel (128 KB),
// in one read of the file.
#include "core/cFileHandle.h"
#include "core/cStr.h"
#include "core/cThread.h"
#include "core/cTimeValue.h"
#include "engine/audio/eSoundControls.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSMutex.h"

#include <cstdint>

class eAudioPlatformChannel;
class eSoundData;

class eAudioPlatformStreamer : public cThread
{
public:
    static constexpr uint32_t kHalfSize = 128 * 1024;
    static constexpr uint32_t kRingSize = 2 * kHalfSize;
    static constexpr uint32_t kHeaderBytes = 40;

    eAudioPlatformStreamer();
    // Frees the channel, has the thread stop and waits for it; the file
    // closes.
    ~eAudioPlatformStreamer() override;

    // Hands a streamed sample to the first stream thread whose channel is
    // not in use; answers that channel (in use, not started), or null when
    // every stream channel is taken.
    static eAudioPlatformChannel* Request(const eSoundData& data, cTimeValue offset, const eSoundControls& controls,
                                          int remote);
    // The main thread's service of the stream, once per mixer update.
    void Update();
    // Asks the thread to close its file at its next run.
    void RequestStop();

    void Run() override;

    // The first byte of channel k's ring, and its DSP nibble address.
    uint8_t* GetRing(int k) { return m_ring[k]; }
    uint32_t GetRingNibble(int k) const;

    eAudioPlatformChannel* m_pChannel = nullptr;
    eSoundControls m_pendingControls; // applied when the voices start

private:
    bool Open();
    // Reads the data before the start position and decodes it into the
    // channels' decoder records.
    void LeadIn();
    void Fill();
    // Splits n staged bytes of 16-byte blocks into the current halves;
    // answers the bytes each ring received.
    void Split(uint32_t n, uint32_t (&written)[2]);
    void StartVoices();

    alignas(32) uint8_t m_ring[2][kRingSize];
    alignas(32) uint8_t m_staging[kRingSize];

    // The request, written by Request and taken by the main thread's update.
    cStr m_requestName;
    cTimeValue m_requestOffset;
    int32_t m_nRequestRemote = -1;
    bool m_bRequestLoop = false;
    bool m_bRequestStereo = false;
    bool m_bStartRequest = false;

    // The working copies the thread reads.
    cStr m_name;
    cTimeValue m_offset;
    bool m_bLoop = false;
    uint32_t m_nChannels = 1;

    AXPBADPCM m_headers[2] = {};
    cFileHandle m_file;
    uint32_t m_nHeaderSize = 0;
    uint32_t m_nDataSize = 0;
    uint32_t m_nDataPosition = 0;
    int32_t m_nFillCount = -1;   // -1 none, 0 started, +1 every fill
    int32_t m_nCurrentHalf = -1; // the half filled last
    int32_t m_nEndHalf = -1;     // the half that holds the end of data that does not loop
    uint32_t m_nEndAddress = 0;  // physical address just past the last byte of data in ring 0
    uint8_t m_bEndArmed = 0;
    uint8_t m_bFinished = 0;     // data that does not loop was read to its end
    uint8_t m_bOpenFailed = 0;   // the file could not be found or opened

    OSMutex m_lock;
    uint8_t m_bWorkRequest = 0;
    uint8_t m_bStopRequest = 0;
};
