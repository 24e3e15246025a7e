#pragma once
// The engine's mixer: a class of static members between the sounds, which
// ask it for channels, and the console's voices, which it drives through the
// platform operations (the Platform members and PlayChannel, StopChannel,
// UpdateChannel and their kin, which the console half implements). It owns
// the channel table, the sound-group instances, the DSP buses, the listeners
// and the room instances. It is brought up by the console audio start-up
// (eAudioPlatform::Initialize) and stepped once a frame.
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cDynamicMemPool;
class cInStream;
class cMemPool;
class cOutStream;
class eAudioChannel;
class eAudioDSPBus;
class eAudioPlatformChannel;
class eAudioRoomInstance;
class eListener;
class eSoundControls;
class eSoundData;
class eSoundDSP;
class eSoundGroup;
class eSoundGroupInstance;
class eRoom;
class eWorld;
struct mOCS;
struct mVec3;

class eAudio
{
public:
    static constexpr int kNumGroups = 64;
    static constexpr int kNumDSPBusses = 10;
    static constexpr int kFirstRoomBus = 2; // buses 2-9 serve room instances
    static constexpr int kNumListeners = 4;
    static constexpr int kNumAudioRooms = 8;
    // The sound-instance pool without an engine configuration.
    static constexpr int32_t kDefaultInstancePoolSize = 65536;

    // Starts the mixer: gives the instance pool its memory (the engine
    // configuration's size), builds the channel table and the 2-D sound
    // slots; false when either cannot be allocated. The time has no effect.
    static bool Initialize(cTimeValue);
    // Builds the fixed tables (groups, buses, listeners, room instances) in
    // place, as start-up does once; they are never destroyed.
    static void ConstructTables();
    // Stops everything and frees the channel table and the 2-D sound slots;
    // the pool keeps its memory.
    static void Uninitialize();
    // Starts a sample on the first free channel at the start offset (wrapped
    // at the pitched length) with the controls, on the television or, for
    // remote 0-3, on that remote's speaker. The channel's index, or -1 for a
    // dead sample, a sample of no length, no free channel or a refused voice
    // (the channel then stays free). No channel is stolen.
    static int BeginSound(cHandleT<eSoundData> sample, cTimeValue offset, const eSoundControls& controls,
                          int remote);
    // The start offset that BeginSound plays: the remainder of the offset by
    // the sample's length at the pitch (semitones), keeping the offset's
    // sign; unchanged when that length is 0.
    static cTimeValue GetPitchedStart(cTimeValue offset, cTimeValue length, float pitch);
    // Stops every played sound at once; with wait set, also waits until the
    // platform's streams have stopped.
    static void StopAllSounds(bool wait);
    // Stops every sound whose effect lives in the pool.
    static void StopAllSounds(const cMemPool* pool);
    // Nested pause of all sound: only the outermost pair counts. A resume
    // while nothing is paused changes nothing (the count stays at 0), so the
    // next pause pauses.
    static void PauseAllSounds();
    static void ResumeAllSounds();
    // The per-frame step with the elapsed time and the listeners (at most
    // 4; none runs one at the identity frame): the 2-D slots, the group
    // faders, the bus levels, the cull, the listeners, then the platform's
    // update.
    static void Update(cTimeValue step, int listeners, const mOCS* frames, const mVec3* velocities);
    // The save state: the 2-D slots, the groups, the buses, the listeners
    // and the room instances. Read stops every sound first; it answers false
    // for a stream that does not hold together (a count or index out of
    // range, or a stream that ran out), with the tables left as they were
    // and nothing played (the 2-D slots it read are stopped again).
    static void Write(cOutStream& stream);
    static bool Read(cInStream& stream);
    // A pool is being reset: nothing to let go of.
    static void OnMemPoolReset(const cMemPool*, unsigned) {}
    static eWorld* GetWorld() { return s_pWorld; }
    // The room instance serving room, null when none does.
    static eAudioRoomInstance* QueryRoomInstance(eRoom* room);
    // The instance serving room, else the first free one (taken back from
    // listeners whose room went away) now serving it; null when all eight
    // are in use.
    static eAudioRoomInstance* RequestRoomInstance(eRoom* room);
    // The key under which a memory pool stores its audio sample pool.
    static constexpr cGUID GetAudioPoolId() { return cGUID(0x912D2B72u, 0xB1E8A1FAu); }

    // Sound groups. GetGroup answers the instance that serves the group
    // (shared by its loaded copies, up to four), claiming a free one when
    // none does; null for a dead handle or when all are bound. The other
    // operations do nothing (0) without an instance.
    static eSoundGroupInstance* GetGroup(cHandleT<eSoundGroup> group);
    // Pause counts to 0 and pause faders to 0 dB; with volumes, the volume
    // faders to 0 dB too.
    static void ResetGroups(bool volumes);
    // A fade first takes the pause fader to silence; the pause counts once
    // the fade ends (in Update). Without a fade it counts at once and, unless
    // deferred, emitters are re-evaluated.
    static void PauseGroup(cHandleT<eSoundGroup> group, cTimeValue fade, bool defer);
    static void ResumeGroup(cHandleT<eSoundGroup> group, cTimeValue fade, bool defer);
    static void SetGroupVolume(cHandleT<eSoundGroup> group, float level, cTimeValue fade);
    static void SetGroupReverbLevel(cHandleT<eSoundGroup> group, float level);
    static int GetGroupPlayingSounds(cHandleT<eSoundGroup> group);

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
    // The bus effect hooks (bus index, DSP count, list, linear level): this
    // console has no bus effects, so they only count their calls.
    static void ResetDSPs(int bus, int count);
    static void AttachDSPList(int bus, int count, eSoundDSP** list);
    static void UpdateDSPLevelList(int bus, int count, eSoundDSP** list, float level);
    static uint32_t GetDSPHookCalls();

    static int32_t s_nChannels;
    static eAudioChannel* s_channels; // s_nChannels channels while initialized
    static eSoundGroupInstance s_groups[kNumGroups];
    static eAudioDSPBus s_dspBusses[kNumDSPBusses];
    static eListener s_listeners[kNumListeners];
    static eAudioRoomInstance s_audioRooms[kNumAudioRooms];
    static int32_t s_nAllPausedCount;
    static eWorld* s_pWorld; // the world whose rooms the listeners follow
    static cTimeValue s_extraPlayTime;
    static float s_fMasterVolume;
    // "SoundInstances": built without memory at start-up; the mixer's
    // channel table and the 2-D sound slots go here once it is given memory.
    static cDynamicMemPool s_instancePool;
};
