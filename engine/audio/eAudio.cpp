/*
 * Holds and steps the mixer's shared static state. Initialize gives s_instancePool its memory
 * before the channel table and the 2-D slots are built, and Uninitialize stops the sounds before
 * it frees either. BeginSound puts a sample into a free channel and then asks the console half for
 * a voice. Pauses are counts on the group instances: the pause and resume calls change them,
 * Update turns a finished fade into a count, and eSound then looks at its sounds again unless the
 * caller defers that. Write and Read walk the tables in one fixed order.
 */
#include "engine/audio/eAudio.h"

#include "core/cHostMargin.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cSaturate.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eAudioDSPBus.h"
#include "engine/audio/eAudioRoomInstance.h"
#include "engine/audio/eListener.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "engine/config/eConfigBase.h"
#include "engine/world/eRoom.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

// The fixed tables are constant-initialised and never destroyed; start-up
// constructs them in place once more.
static_assert(std::is_trivially_destructible_v<eSoundGroupInstance>);
static_assert(std::is_trivially_destructible_v<eAudioDSPBus>);
static_assert(std::is_trivially_destructible_v<eListener>);
static_assert(std::is_trivially_destructible_v<eAudioRoomInstance>);

int32_t eAudio::s_nChannels = 0;
eAudioChannel* eAudio::s_channels = nullptr;
eSoundGroupInstance eAudio::s_groups[kNumGroups];
eAudioDSPBus eAudio::s_dspBusses[kNumDSPBusses];
eListener eAudio::s_listeners[kNumListeners];
eAudioRoomInstance eAudio::s_audioRooms[kNumAudioRooms];
int32_t eAudio::s_nAllPausedCount = 0;

namespace
{
// Pause counts nest, and a save can give them any value: they saturate
// instead of wrapping.
void AddToPauseCount(int32_t& count, int32_t delta)
{
    // The sum is formed in 64 bits, so INT32_MAX plus 1 is clamped back to INT32_MAX instead of
    // overflowing first.
    const int64_t sum = static_cast<int64_t>(count) + delta;
    count = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
} // namespace
eWorld* eAudio::s_pWorld = nullptr;
cTimeValue eAudio::s_extraPlayTime;
float eAudio::s_fMasterVolume = 1.0f;
cDynamicMemPool eAudio::s_instancePool("SoundInstances", 0, 0);

namespace
{
// The loop rereads the list head on each round, so it ends only because Stop(true) takes the
// stopped sound off the played list.
void StopPlayedSounds()
{
    eSound::s_nOcclusionTestBin = 0;
    while (eSound::s_pFirstPlayedSound)
        eSound::s_pFirstPlayedSound->Stop(true);
}

// The played list may be circular: the walk ends on a null link or on coming back to the head. The
// head is reread each time, and the next link is taken only after UpdateActiveList has run.
void UpdatePlayedSounds()
{
    if (eSound* sound = eSound::s_pFirstPlayedSound)
        do
        {
            sound->UpdateActiveList();
            sound = sound->m_pPlayedNext;
        } while (sound && sound != eSound::s_pFirstPlayedSound);
}
} // namespace

bool eAudio::Initialize(cTimeValue)
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    const int32_t recorded = config ? config->m_nAudioMemPoolSize : kDefaultInstancePoolSize;
    // A negative configured size counts as 0; cast to unsigned as it stands, it would become a
    // huge request.
    s_instancePool.GetAllocator()->AllocPoolMemory(cHostPoolSize(static_cast<uint32_t>(std::max(recorded, 0))),
                                                   nullptr);
    s_nChannels = GetNumPlatformChannels();
    // A platform without channels is no failure: the table stays null and start-up goes on. Only a
    // failed allocation for a positive count answers false.
    const int count = std::max(s_nChannels, 0);
    void* table = count > 0 ? s_instancePool.GetAllocator()->Malloc(
                                  static_cast<unsigned>(count * sizeof(eAudioChannel)),
                                  static_cast<int>(alignof(eAudioChannel)), "eAudio", __LINE__)
                            : nullptr;
    if (count > 0 && !table)
        return false;
    s_channels = static_cast<eAudioChannel*>(table);
    for (int i = 0; i < count; ++i)
        new (&s_channels[i]) eAudioChannel();
    return eSound::Initialize();
}

// Placement new runs over objects that already exist, without destroying them first. That is
// allowed because the four types are trivially destructible, as asserted above.
void eAudio::ConstructTables()
{
    for (eSoundGroupInstance& group : s_groups)
        new (&group) eSoundGroupInstance();
    for (eAudioDSPBus& bus : s_dspBusses)
        new (&bus) eAudioDSPBus();
    for (eListener& listener : s_listeners)
        new (&listener) eListener();
    for (eAudioRoomInstance& room : s_audioRooms)
        new (&room) eAudioRoomInstance();
}

void eAudio::Uninitialize()
{
    StopPlayedSounds();
    eSound::DestroySlots();
    if (s_channels)
    {
        // The channels were built by placement new in raw pool memory, so their destructors are
        // run by hand before the block is freed. s_nChannels keeps its value afterwards; the null
        // s_channels is what makes BeginSound refuse.
        for (int i = 0; i < s_nChannels; ++i)
            s_channels[i].~eAudioChannel();
        cMemPool::FreePtr(s_channels);
        s_channels = nullptr;
    }
}

cTimeValue eAudio::GetPitchedStart(cTimeValue offset, cTimeValue length, float pitch)
{
    // A semitone is the twelfth root of 2: 12 semitones halve the length.
    const double p = std::exp2(static_cast<double>(pitch) / 12.0);
    // With length 1200 and pitch 12, p is 2 and the pitched length is 600; an offset of 1500 then
    // starts at 300, and -1500 at -300.
    const int64_t pitched = cSaturate<int64_t>((1.0 / p) * (static_cast<int>(length) / 600.0) * 600.0);
    if (pitched == 0)
        return offset;
    // The remainder is taken in 64 bits because a low pitch can stretch the length past the int
    // range. It is never larger in size than the offset, so it fits an int again.
    return static_cast<int>(static_cast<int64_t>(static_cast<int>(offset)) % pitched);
}

int eAudio::BeginSound(cHandleT<eSoundData> sample, cTimeValue offset, const eSoundControls& controls, int remote)
{
    const eSoundData* data = sample.Get();
    if (!data || static_cast<int>(data->m_length) == 0 || !s_channels)
        return -1;
    const cTimeValue start = GetPitchedStart(offset, data->m_length, controls.m_fPitch);
    for (int i = 0; i < s_nChannels; ++i)
    {
        eAudioChannel& channel = s_channels[i];
        if (channel.m_pVoice)
            continue;
        // PlayChannel is handed the channel and not the sample, so the handle has to be in place
        // before the call.
        channel.m_sampleData = sample;
        channel.m_pVoice = PlayChannel(&channel, start, controls, remote);
        if (channel.m_pVoice)
            return i;
        // A refused voice leaves the channel free and holding nothing.
        channel.m_sampleData = cHandleT<eSoundData>();
        // Only the first free channel is tried; a refusal there ends the search even if others are
        // free.
        return -1;
    }
    return -1;
}

void eAudio::StopAllSounds(bool wait)
{
    StopPlayedSounds();
    if (wait)
        PlatformWaitForStop();
}

void eAudio::StopAllSounds(const cMemPool* pool)
{
    eSound::StopAllSounds(pool);
}

void eAudio::PauseAllSounds()
{
    // Only the step from 0 to 1 goes on. Every group then gets one extra pause, on top of those it
    // has from PauseGroup.
    if (s_nAllPausedCount++ != 0)
        return;
    for (eSoundGroupInstance& group : s_groups)
        AddToPauseCount(group.m_nPauseCount, 1);
    eSound::HandleGroupPause();
}

void eAudio::ResumeAllSounds()
{
    // A resume without a pause changes nothing: the count stays at 0, so the
    // next pause still pauses.
    if (s_nAllPausedCount <= 0)
    {
        s_nAllPausedCount = 0;
        return;
    }
    // After two pauses the first resume only takes the count from 2 to 1; the second brings it to
    // 0 and releases the groups.
    if (--s_nAllPausedCount != 0)
        return;
    for (eSoundGroupInstance& group : s_groups)
    {
        // The fader returns to full level at once, then one pause is taken back: a counted one if
        // there is any, else one still waiting for its fade. A group with further pauses of its
        // own stays paused.
        group.m_pauseFader.Set(1.0f, 0, false);
        if (group.m_nPauseCount > 0)
            --group.m_nPauseCount;
        else if (group.m_nPendingPauseCount != 0)
            AddToPauseCount(group.m_nPendingPauseCount, -1);
    }
    UpdatePlayedSounds();
}

eAudioRoomInstance* eAudio::QueryRoomInstance(eRoom* room)
{
    // Without this test a null room would match any instance whose own room is dead or unset.
    if (!room)
        return nullptr;
    for (eAudioRoomInstance& instance : s_audioRooms)
        if (instance.m_room.Get() == room)
            return &instance;
    return nullptr;
}

eAudioRoomInstance* eAudio::RequestRoomInstance(eRoom* room)
{
    if (eAudioRoomInstance* found = QueryRoomInstance(room))
        return found;
    for (eAudioRoomInstance& instance : s_audioRooms)
    {
        // An instance counts as free when its room handle no longer resolves, whether it was never
        // used or its room was destroyed.
        if (instance.m_room.Get())
            continue;
        // Its room went away while listeners used it: detach them first.
        for (eListener*& slot : instance.m_pListeners)
        {
            if (!slot || instance.m_nRefCount == 0)
                continue;
            // A listener may hold the instance as its current or its next room; the pointer is
            // cleared so that it does not go on using an instance that now serves another room.
            if (slot->m_pCurrent == &instance)
                slot->m_pCurrent = nullptr;
            else if (slot->m_pNext == &instance)
                slot->m_pNext = nullptr;
            slot = nullptr;
            // The last reference to go releases the instance, before the new room is put in.
            if (--instance.m_nRefCount == 0)
                instance.Release();
        }
        instance.m_room = cHandleT<eRoom>(room);
        return &instance;
    }
    return nullptr;
}

void eAudio::Update(cTimeValue step, int listeners, const mOCS* frames, const mVec3* velocities)
{
    static const mOCS s_identity = mOCS::Identity();
    static const mVec3 s_still(0.0f, 0.0f, 0.0f);
    // All three values are replaced together, so that the count never exceeds the one-element
    // fallback arrays.
    if (listeners <= 0 || !frames)
    {
        listeners = 1;
        frames = &s_identity;
        velocities = &s_still;
    }
    listeners = std::min(listeners, kNumListeners);

    if (eSound::s_sounds2D)
        for (int i = 0; i < s_nChannels; ++i)
            eSound::s_sounds2D[i].Update(step);

    for (eSoundGroupInstance& group : s_groups)
    {
        group.m_volumeFader.Update(step);
        // Two faded pauses leave 2 pending; when the fade ends both move into the pause count, so
        // two resumes are needed. If resumes have brought the pending count to 0 by then, nothing
        // is paused.
        if (group.m_pauseFader.Update(step) && group.m_nPendingPauseCount != 0)
        {
            AddToPauseCount(group.m_nPauseCount, group.m_nPendingPauseCount);
            group.m_nPendingPauseCount = 0;
            eSound::HandleGroupPause();
        }
    }
    for (eAudioDSPBus& bus : s_dspBusses)
        bus.Update(step);

    eSound::Cull(listeners, frames, velocities);
    for (int i = 0; i < listeners; ++i)
        s_listeners[i].Update(step, &frames[i]);
    PlatformUpdate(step);
}

// Neither the channel count nor the table sizes are stored, so Read relies on the same
// s_nChannels, the same constants and this same order.
void eAudio::Write(cOutStream& stream)
{
    if (eSound::s_sounds2D)
        for (int i = 0; i < s_nChannels; ++i)
            eSound::s_sounds2D[i].Write(stream);
    for (const eSoundGroupInstance& group : s_groups)
        group.Write(stream);
    for (const eAudioDSPBus& bus : s_dspBusses)
        bus.Write(stream);
    for (const eListener& listener : s_listeners)
        listener.Write(stream);
    for (const eAudioRoomInstance& room : s_audioRooms)
        room.Write(stream);
}

bool eAudio::Read(cInStream& stream)
{
    // Sounds and streams must be at rest before the slots are overwritten.
    StopPlayedSounds();
    PlatformWaitForStop();
    // The 2-D slots are read in place (a slot's play cannot be read aside):
    // when anything after them fails, they are stopped again, so that a
    // failed read leaves the mixer as it began, with nothing played.
    const auto fail = [] {
        StopPlayedSounds();
        if (eSound::s_sounds2D)
            for (int i = 0; i < s_nChannels; ++i)
                eSound::s_sounds2D[i].m_n2DHandle = 0;
        return false;
    };
    if (eSound::s_sounds2D)
        for (int i = 0; i < s_nChannels; ++i)
            if (!eSound::s_sounds2D[i].Read(stream))
                return fail();

    // The tables are read aside and taken only when the whole state reads.
    eSoundGroupInstance groups[kNumGroups];
    // These buses lie outside s_dspBusses, where GetIndex has no meaning, so they are only filled
    // by ReadSaved, which calls no platform hook.
    eAudioDSPBus busses[kNumDSPBusses];
    eListener listeners[kNumListeners];
    eAudioRoomInstance rooms[kNumAudioRooms];
    // The groups start as copies of the live ones, so anything their Read does not set keeps its
    // present value.
    std::copy(std::begin(s_groups), std::end(s_groups), groups);
    for (eSoundGroupInstance& group : groups)
        group.Read(stream);
    for (eAudioDSPBus& bus : busses)
        if (!bus.ReadSaved(stream))
            return fail();
    for (eListener& listener : listeners)
        listener.Read(stream);
    for (eAudioRoomInstance& room : rooms)
        if (!room.Read(stream))
            return fail();
    // The group and listener reads report nothing themselves; a stream that ran out in them is
    // caught here.
    if (stream.HasOverrun())
        return fail();

    std::copy(std::begin(groups), std::end(groups), s_groups);
    // Restore, unlike a plain copy, also hands the DSP lists to the platform hooks.
    for (int i = 0; i < kNumDSPBusses; ++i)
        s_dspBusses[i].Restore(busses[i]);
    std::copy(std::begin(listeners), std::end(listeners), s_listeners);
    std::copy(std::begin(rooms), std::end(rooms), s_audioRooms);
    return true;
}

eSoundGroupInstance* eAudio::GetGroup(cHandleT<eSoundGroup> handle)
{
    const eSoundGroup* group = handle.Get();
    if (!group)
        return nullptr;
    for (eSoundGroupInstance& instance : s_groups)
    {
        // A known handle is answered at once. Another loaded copy with the same GUID joins the
        // instance if a copy slot is free; dead copies match nothing, and their slots are reused.
        // If all slots are taken the search goes on and may claim a further instance.
        if (instance.HasCopy(handle))
            return &instance;
        bool sameGroup = false;
        for (const cHandleT<eSoundGroup>& copy : instance.m_copies)
        {
            const eSoundGroup* other = copy.Get();
            sameGroup = sameGroup || (other && other->GetGUID() == group->GetGUID());
        }
        if (!sameGroup)
            continue;
        for (cHandleT<eSoundGroup>& copy : instance.m_copies)
            if (!copy.Get())
            {
                copy = handle;
                return &instance;
            }
    }
    for (eSoundGroupInstance& instance : s_groups)
        if (instance.IsFree())
        {
            instance.Claim(handle, *group);
            return &instance;
        }
    return nullptr;
}

// s_nAllPausedCount is left alone, and the sounds are not re-evaluated here.
void eAudio::ResetGroups(bool volumes)
{
    for (eSoundGroupInstance& group : s_groups)
    {
        if (volumes)
            group.m_volumeFader.Set(1.0f, 0, false);
        group.m_pauseFader.Set(1.0f, 0, false);
        group.m_nPendingPauseCount = 0;
        group.m_nPauseCount = 0;
    }
}

void eAudio::PauseGroup(cHandleT<eSoundGroup> handle, cTimeValue fade, bool defer)
{
    eSoundGroupInstance* group = GetGroup(handle);
    if (!group)
        return;
    if (static_cast<int>(fade) != 0)
    {
        // The defer flag plays no part with a fade, as Update calls HandleGroupPause itself when
        // the fade ends.
        group->m_pauseFader.Set(0.0f, fade, false);
        AddToPauseCount(group->m_nPendingPauseCount, 1);
        return;
    }
    AddToPauseCount(group->m_nPauseCount, 1);
    if (!defer)
        eSound::HandleGroupPause();
}

void eAudio::ResumeGroup(cHandleT<eSoundGroup> handle, cTimeValue fade, bool defer)
{
    eSoundGroupInstance* group = GetGroup(handle);
    if (!group)
        return;
    group->m_pauseFader.Set(1.0f, fade, false);
    if (group->m_nPauseCount > 0)
    {
        --group->m_nPauseCount;
        if (!defer)
            UpdatePlayedSounds();
    }
    else if (group->m_nPendingPauseCount != 0)
    {
        // The pause was still fading out: withdrawing it here keeps Update from counting it later.
        AddToPauseCount(group->m_nPendingPauseCount, -1);
    }
}

void eAudio::SetGroupVolume(cHandleT<eSoundGroup> handle, float level, cTimeValue fade)
{
    if (eSoundGroupInstance* group = GetGroup(handle))
        group->m_volumeFader.Set(level, fade, false);
}

void eAudio::SetGroupReverbLevel(cHandleT<eSoundGroup> handle, float level)
{
    if (eSoundGroupInstance* group = GetGroup(handle))
        group->m_fReverbLevel = level;
}

// Even this query goes through GetGroup and can claim an instance for a group that had none.
int eAudio::GetGroupPlayingSounds(cHandleT<eSoundGroup> handle)
{
    const eSoundGroupInstance* group = GetGroup(handle);
    return group ? group->m_nPlayingCount : 0;
}
