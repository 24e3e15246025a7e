#pragma once
// The engine's mixer: a class of static members between the sounds, which
// ask it for channels, and the console's voices, which it drives through the
// platform operations (the Platform members and PlayChannel, StopChannel,
// UpdateChannel and their kin, which the console half implements). It is
// brought up by the console audio start-up (eAudioPlatform::Initialize) and
// stepped once a frame.
#include "core/cGUID.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cDynamicMemPool;
class cMemPool;
class eAudioChannel;
class eAudioPlatformChannel;
class eSoundControls;
class eSoundDSP;
struct mOCS;
struct mVec3;

class eAudio
{
public:
    // Starts the mixer; the time has no effect. s_nChannels becomes the
    // platform's channel count.
    static bool Initialize(cTimeValue);
    static void Uninitialize();
    // Stops every playing sound; with wait set, also waits until the
    // platform's streams have stopped.
    static void StopAllSounds(bool wait);
    // Puts the sound groups back to their loaded settings (with reload, read
    // again); the groups come with the sound banks.
    static void ResetGroups(bool) {}
    // Nested pause of all sound: only the outermost pair counts.
    static void PauseAllSounds();
    static void ResumeAllSounds();
    // The per-frame step with the elapsed time and the listeners (at most
    // 4), ending with the platform's update.
    static void Update(cTimeValue step, int listeners, const mOCS* frames, const mVec3* velocities);
    // The key under which a memory pool stores its audio sample pool.
    // A pool is being reset: the sounds let go of what the reset deletes.
    // No sound keeps pool data across frames yet.
    static void OnMemPoolReset(const cMemPool*, unsigned) {}
    static constexpr cGUID GetAudioPoolId() { return cGUID(0x912D2B72u, 0xB1E8A1FAu); }

    // Platform operations.
    static int GetNumPlatformChannels();
    // Starts the channel's sample at the offset with the controls, on the
    // television or, for remote 0-3, on that remote's speaker; null when
    // nothing could be started.
    static eAudioPlatformChannel* PlayChannel(const eAudioChannel* channel, cTimeValue offset,
                                              const eSoundControls& controls, int remote);
    static void StopChannel(const eAudioChannel* channel);
    static void UpdateChannel(const eAudioChannel* channel, const eSoundControls& controls);
    static bool IsChannelPlaying(const eAudioChannel* channel);
    static bool HasChannelStarted(const eAudioChannel* channel);
    // Last in the mixer's update: the streams' service.
    static void PlatformUpdate(cTimeValue step);
    // Waits for every stream thread that is running.
    static void PlatformWaitForStop();
    // The bus effect hooks: nothing on this console.
    static void ResetDSPs(int, int) {}
    static void AttachDSPList(int, int, eSoundDSP**) {}
    static void UpdateDSPLevelList(int, int, eSoundDSP**, float) {}

    static int32_t s_nChannels;
    static int32_t s_nAllPausedCount;
    static float s_fMasterVolume;
    // "SoundInstances": built without memory at start-up; the mixer's
    // channel table and sound instances go here once it is given memory.
    static cDynamicMemPool s_instancePool;
};
