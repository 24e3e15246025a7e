#pragma once
// The console half of the mixer: 32 channels on AX voices with MIX levels
// and pans, sounds held in memory and sounds streamed by the stream threads,
// on the television or a remote's speaker. There are no DSP effects on this
// console.
//
// Levels: a linear level v is -96 dB at or below 2.5e-10, else 10 log10(v)
// decibels; MIX takes tenths of a decibel, and no level goes above 0 dB.
#include "core/cMemPool.h"
#include "engine/platform/wii/eAudioPlatformChannel.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSAlarm.h"
#include "sdk/wenc/WENC.h"

#include <cstdint>

class eAudioPlatformStreamer;

class eAudioPlatform
{
public:
    static constexpr int kNumPlatformChannels = 32;
    static constexpr int kNumRemotes = 4;
    static constexpr uint32_t kZeroBufferSize = 256;
    static constexpr int kRemoteSamples = 40;     // one speaker packet's samples
    static constexpr int kRemotePacketBytes = 20; // and its bytes
    static constexpr int32_t kDefaultStreamers = 4;
    static constexpr int64_t kRemoteSpeakerPeriodNs = 6666667;

    // Start-up: the mixer, the audio libraries, two voices per mixer
    // channel, the zero buffer, the remote-speaker alarm and the stream
    // threads. False, with everything given back, when any of it cannot
    // be had.
    static bool Initialize();
    // Stops every sound, stops the stream threads and gives back what
    // Initialize took.
    static void Uninitialize();

    // Sets a voice up, stopped, for a sample: its decoder record, its
    // current, end and loop nibble addresses (a voice that does not loop
    // gets the zero buffer as its loop target), stream or not, its pitch
    // ratio, and its output: remote 0-3, or -1 for the television at the
    // linear volume.
    static void InitializeVoice(AXVPB* voice, const AXPBADPCM& header, uint32_t current, uint32_t end,
                                uint32_t loopAddress, bool loop, bool stream, float pitch, int remote, float volume);
    // Applies what changed of the controls to the channel's voices (a stream
    // that has not started keeps them for its start).
    static void UpdateVoice(eAudioPlatformChannel* channel, const eSoundControls& controls);
    // The remote-speaker alarm: feeds each remote whose speaker is on 40
    // samples, encoded, every 6.67 ms; nothing while the HOME-button menu
    // is shown.
    static void UpdateRemoteSpeaker(OSAlarm* alarm, OSContext* context);

    // pitch ratio x 2^(semitones / 12), within 1/512 .. 4.
    static float GetPitchRatio(const eSoundControls& controls);
    // A linear level as MIX input: tenths of a decibel, at most 0.
    static int GetMixLevel(float volume);
    // The nibble address of the zero buffer (a stopped voice that ended
    // lies there).
    static uint32_t GetZeroBufferNibble();
    static bool IsInZeroBuffer(uint32_t nibble);
    // A big-endian 40-byte decoder record.
    static void ReadADPCMHeader(const uint8_t* bytes, AXPBADPCM* header);
    // Decodes the first `nibbles` nibbles of one channel's DSP-ADPCM data
    // (frame headers included) into the decoder record, so that it holds the
    // predictor, scale and history the data has at that nibble: a voice
    // started there with it plays what playing from the start would.
    static void AdvanceADPCM(AXPBADPCM* header, const uint8_t* data, uint32_t nibbles);
    static eAudioPlatformStreamer* GetStreamer(int index);

    static eAudioPlatformChannel s_platformChannel[kNumPlatformChannels];
    static void* s_pZeroBuffer;
    static WENCInfo s_remoteSpeakerInfo[kNumRemotes];
    static OSAlarm s_remoteSpeakerUpdateAlarm;
    static int32_t s_nStreamers;
    static cStaticMemPool s_streamPool;
    static eAudioPlatformStreamer* s_streamers;

private:
    static void Shutdown();
};

// The AX frame callback: updates the mixing library's settings.
void eAudioAXCallback();
