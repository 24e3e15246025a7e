#pragma once
// The console half of the controllers: a record per remote channel, the
// allocator and callbacks given to the remote libraries, and the Motion Plus
// work area. eInputJoystick's Platform operations use them.
#include "core/cRelaxed.h"
#include "engine/input/eMotionTrackingState.h"
#include "sdk/kpad/KPAD.h"

#include <cstdint>

class eInputJoystickPlatform
{
public:
    static constexpr int kMaxChannels = 4;
    static constexpr int kMaxSamplesRead = 16;
    static constexpr int32_t kNoExtension = 255; // a remote without a usable extension

    struct eController
    {
        // The newest sample of the last read, with the accelerations and
        // their lengths averaged over the read and the speeds summed.
        KPADStatus sample;
        uint8_t connected;
        uint8_t calibrating;
        int32_t device;         // -1 until the first connection
        int32_t previousDevice; // the device the last update saw
        uint8_t mplsOn;
        eMotionTrackingState remoteTracker;
        eMotionTrackingState extensionTracker;
        float directionBase[3][3]; // handed to Motion Plus attitude correction
        // Read by the audio's remote-speaker alarm on another thread, so
        // every read and write of it (a whole-record reset too) is whole.
        cRelaxed<uint8_t> speakerReady;
        float rumbleAccumulator;
        int32_t motor; // 0 off, 1 on: what the motor was last told
    };

    // Blocks for the remote library: 32-byte aligned, from the console heap.
    static void* WPADAlloc(uint32_t size);
    static int32_t WPADFree(void* block);

    // (channel, result): a connection report.
    static void ConnectCallback(int32_t channel, int32_t result);
    // (channel, device code): what is attached changed.
    static void ExtensionCallback(int32_t channel, int32_t device);
    // The speaker's start-up chain: on, then play, then unmute.
    static void SpeakerOnCallback(int32_t channel, int32_t result);
    static void SpeakerPlayCallback(int32_t channel, int32_t result);
    // The speaker-ready byte of a channel (false outside 0-3).
    static bool IsSpeakerReady(int channel);
    static void SetSpeakerReady(int channel, bool ready);

    // The data format for a device code (with the pointer when the
    // controller is present with its pointer on); *stored receives the
    // device code to keep.
    static uint32_t GetDataFormat(int32_t device, bool pointer, int32_t* stored);
    // Remotes the game reads: the configuration's count (all four without
    // a configuration), and all of them while the HOME-button menu is shown.
    static bool IsChannelRead(int channel);

    // A new connection: device code, data format, extension callback, the
    // sample's failure cleared and, outside the HOME-button menu, the speaker.
    static void SetUpConnection(int32_t channel, int32_t device);

    static eController s_controllers[kMaxChannels];
    static void* s_pMplsWork;
};
