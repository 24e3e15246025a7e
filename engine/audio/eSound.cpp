/*
 * Plays sound effects through emitters whose m_root holds the tree of the current play.
 * PlaySoundEffect stops the old play, starts the tree and links the emitter into the played ring
 * and, for a limited group, the group's ring; UpdateActiveList decides whether it is also in the
 * active ring, the one that Cull walks. Update moves the parameters and the tree on and calls
 * Stop(true) once the tree has ended, which undoes these links. 2-D sounds use the same emitters
 * from one block made by Initialize, reached through handles that go stale when a slot is reused.
 */
#include "engine/audio/eSound.h"

#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cRing.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/config/eConfigBase.h"
#include "core/cFile.h"
#include "core/cReadBlock.h"
#include "engine/physics/eRayCast.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomData.h"
#include "engine/world/eWorld.h"

#include <algorithm>
#include <new>
#include <vector>

C_REFLECTED_TYPE(eSound, "Sound", 0x5D, &eSound::New, nullptr, nullptr, 0)

const float eSound::s_f12thRoot2 = 1.0594631f;
int eSound::s_nMuteAll3D = 0;
eSound* eSound::s_sounds2D = nullptr;
int eSound::s_nSounds2D = 0;
uint8_t eSound::s_n2DHandleSeed = 0;
eSound::tEventCallback eSound::s_pCinematicEvent = nullptr;
eSound::tNotifyCallback eSound::s_pEntityNotify = nullptr;
// An emitter is in the played ring from its start to its forced stop, and in the active ring only
// while UpdateActiveList finds it neither paused nor muted.
eSound* eSound::s_pFirstActiveSound = nullptr;
eSound* eSound::s_pFirstPlayedSound = nullptr;
eSound* eSound::s_pControllerSound[kNumControllers] = {};
int eSound::s_nOcclusionBinUsage[kNumOcclusionBins] = {};
int eSound::s_nOcclusionTestBin = 0;
int eSound::s_nOcclusionTestsThisFrame = 0;
unsigned eSound::s_nOcclusionBitmask = 0;

namespace
{
using PlayedRing = cRing<eSound, &eSound::m_pPlayedNext, &eSound::m_pPlayedPrev>;
using ActiveRing = cRing<eSound, &eSound::m_pActiveNext, &eSound::m_pActivePrev>;
using GroupRing = cRing<eSound, &eSound::m_pGroupNext, &eSound::m_pGroupPrev>;

// Copies the ring of head (links by next) into a walk's scratch list, for
// walks that take emitters out of the ring. Each walk keeps its own list; it
// grows when a ring outgrows it and is kept, so frames do not allocate.
void CopyRing(std::vector<eSound*>& walk, eSound* head, eSound* eSound::*next)
{
    walk.clear();
    if (eSound* sound = head)
        do
        {
            walk.push_back(sound);
            sound = sound->*next;
        } while (sound && sound != head);
}

// The index 0-3 of the controller argument, or -1.
int ControllerIndex(int controller)
{
    return controller >= 0 && controller < eSound::kNumControllers ? controller : -1;
}
} // namespace


eSound* eSound2DHandle::Get() const
{
    // The low byte is the slot and the high byte the seed of its play: 0x0203 is slot 3 with seed
    // 2. Once the slot is reused its own handle differs, so the comparison below rejects the old
    // one.
    const int slot = m_value & 0xFF;
    if (m_value == 0 || !eSound::s_sounds2D || slot >= eSound::s_nSounds2D)
        return nullptr;
    eSound* sound = &eSound::s_sounds2D[slot];
    return sound->Get2DHandle() == *this ? sound : nullptr;
}

void* eSound::operator new(std::size_t size, cMemPool* pool) noexcept
{
    return pool ? pool->GetAllocator()->Malloc(static_cast<unsigned>(size), 16, "eSound", __LINE__) : nullptr;
}

void eSound::operator delete(void* p, cMemPool*) noexcept
{
    cMemPool::FreePtr(p);
}

void eSound::operator delete(void* p) noexcept
{
    cMemPool::FreePtr(p);
}

eSound::~eSound()
{
    Stop(true);
}

// ---- 2-D slots ----

eSound2DHandle eSound::Play2D(const eSoundEffect* effect, cTimeValue start, tEventCallback callback, void* userData,
                              int userValue, int trackMask, int controller)
{
    if (!effect)
        return eSound2DHandle();
    for (int i = 0; i < s_nSounds2D; ++i)
    {
        eSound& slot = s_sounds2D[i];
        if (slot.IsPlaying())
            continue;
        // The seed runs from 1 to 255 and skips 0, because slot 0 with seed 0 would give the value
        // 0 that Get treats as no sound.
        s_n2DHandleSeed = static_cast<uint8_t>(s_n2DHandleSeed + 1);
        if (s_n2DHandleSeed == 0)
            s_n2DHandleSeed = 1;
        slot.m_n2DHandle = static_cast<uint16_t>(i + s_n2DHandleSeed * 256);
        if (callback)
            s_pCinematicEvent = callback;
        slot.m_pUserData = userData;
        slot.m_nUserValue = userValue;
        slot.PlaySoundEffect(cHandleT<eSoundEffect>(effect), start, trackMask, controller);
        return slot.Get2DHandle();
    }
    return eSound2DHandle();
}

namespace
{
template <class Action>
void ForEachSlotPlaying(const eSoundEffect* effect, Action action)
{
    for (int i = 0; i < eSound::s_nSounds2D; ++i)
        if (effect && eSound::s_sounds2D[i].GetEffect().Get() == effect)
            action(eSound::s_sounds2D[i]);
}
} // namespace

void eSound::Stop2D(const eSoundEffect* effect)
{
    ForEachSlotPlaying(effect, [](eSound& slot) { slot.Stop(false); });
}

void eSound::Pause2D(const eSoundEffect* effect)
{
    ForEachSlotPlaying(effect, [](eSound& slot) { slot.Pause(); });
}

void eSound::Resume2D(const eSoundEffect* effect)
{
    ForEachSlotPlaying(effect, [](eSound& slot) { slot.Resume(); });
}

void eSound::SetParam2D(const eSoundEffect* effect, int index, float value, float seconds)
{
    ForEachSlotPlaying(effect, [=](eSound& slot) { slot.SetParam(index, value, seconds); });
}

bool eSound::IsPlaying2D(const eSoundEffect* effect)
{
    bool playing = false;
    ForEachSlotPlaying(effect, [&](eSound& slot) { playing = playing || slot.IsPlaying(); });
    return playing;
}

// ---- mixer-facing statics ----

bool eSound::Initialize()
{
    for (int& usage : s_nOcclusionBinUsage)
        usage = 0;
    s_nOcclusionTestBin = 0;
    if (eConfigBase::s_pInstance)
        s_nOcclusionBitmask = eConfigBase::s_pInstance->m_nSoundOcclusionBitmask;
    const int count = eAudio::s_nChannels > 0 ? eAudio::s_nChannels : 0;
    // The slots are raw pool memory filled by placement new, which is why DestroySlots runs the
    // destructors by hand before it frees the block.
    void* memory = count > 0 ? eAudio::s_instancePool.GetAllocator()->Malloc(
                                   static_cast<unsigned>(count * sizeof(eSound)), 16, "eSound", __LINE__)
                             : nullptr;
    for (eSound*& controller : s_pControllerSound)
        controller = nullptr;
    if (!memory)
        return count == 0;
    s_sounds2D = static_cast<eSound*>(memory);
    s_nSounds2D = count;
    for (int i = 0; i < count; ++i)
    {
        eSound* slot = ::new (&s_sounds2D[i]) eSound(nullptr);
        slot->m_nFlags = k2D;
    }
    return true;
}

void eSound::DestroySlots()
{
    if (!s_sounds2D)
        return;
    for (int i = 0; i < s_nSounds2D; ++i)
        s_sounds2D[i].~eSound();
    cMemPool::FreePtr(s_sounds2D);
    s_sounds2D = nullptr;
    s_nSounds2D = 0;
}

void eSound::CalcDopplerSpeed(int listeners, const mOCS* frames, const mVec3* velocities)
{
    const eSoundEffect* effect = GetEffect().Get();
    const float range = (effect ? effect->m_fMaxDistance : 0.0f) * m_fDopplerFactor;
    float weighted = 0.0f;
    float weights = 0.0f;
    for (int i = 0; i < listeners; ++i)
    {
        mVec3 d, dv;
        d.Sub(m_frame.position, frames[i].position);
        dv.Sub(m_velocity, velocities ? velocities[i] : mVec3::Zero());
        const float dist = d.Length();
        // Nearer listeners count more: with a range of 100, distances of 20 and 90 weigh 80 and
        // 10. The floor of 0.1 keeps the weights above zero beyond the range.
        const float weight = std::max(range - dist, 0.1f);
        // The relative velocity projected on the line between the two; the lower bound avoids a
        // division by zero when they share a position.
        weighted += weight * (dv.Dot(d) / std::max(dist, 0.001f));
        weights += weight;
    }
    m_fDopplerSpeed = weights > 0.0f ? weighted / weights : 0.0f;
    // A speed of 34.3 gives 1 + 0.1 = 1.1; the clamp keeps extreme speeds within 0.1 to 10.
    m_fDopplerFactor = std::clamp(1.0f + m_fDopplerSpeed / 343.0f, 0.1f, 10.0f);
}

// Ray casts are spread over frames: an emitter with a bin tests only when the bin that Cull
// advances reaches its own, and kOccluded holds the last result in between. While occluded, the
// first filter DSP of the emitter's room sets the filter values in controls; without one, controls
// stay as they were.
void eSound::OcclusionTest(int, const mOCS& frame, eSoundControls& controls)
{
    eWorld* world = eAudio::GetWorld();
    if (s_nOcclusionBitmask == 0 || !world)
        return;
    bool testNow = false;
    // An emitter without a valid bin has no result yet, so it is tested at once instead of waiting
    // for its turn.
    if (m_nOcclusionBin < 0 || m_nOcclusionBin >= kNumOcclusionBins)
    {
        // Spread the emitters over the bins: the least used, the first on ties.
        int bin = 0;
        for (int i = 1; i < kNumOcclusionBins; ++i)
            if (s_nOcclusionBinUsage[i] < s_nOcclusionBinUsage[bin])
                bin = i;
        ++s_nOcclusionBinUsage[bin];
        m_nOcclusionBin = static_cast<int16_t>(bin);
        testNow = true;
    }
    else if (m_nOcclusionBin == s_nOcclusionTestBin)
    {
        ++s_nOcclusionTestsThisFrame;
        testNow = true;
    }
    if (testNow)
    {
        m_room = cHandleT<eRoom>(world->GetRoomFromPos(m_room.Get(), m_frame.position, false));
        // A zero-length ray has no direction and hits nothing.
        eRayCast ray(m_frame.position, frame.position, s_nOcclusionBitmask, 0, true);
        if (ray.Intersect())
            m_nFlags |= kOccluded;
        else
            m_nFlags &= ~kOccluded;
    }
    if (!(m_nFlags & kOccluded))
        return;
    const eRoom* room = m_room.Get();
    const eRoomData* data = room ? room->m_roomData.Get() : nullptr;
    if (!data)
        return;
    for (int i = 0; i < data->m_dsps.GetSize(); ++i)
    {
        const eSoundDSP* dsp = data->m_dsps[i].Get();
        if (!dsp || !dsp->IsA(eSoundDSPFilter::Type()))
            continue;
        const auto* filter = static_cast<const eSoundDSPFilter*>(dsp);
        controls.m_fFilterParam1 = filter->m_fParam1;
        controls.m_nFilterParam2 = filter->m_nParam2;
        controls.m_fFilterParam3 = filter->m_fParam3;
        controls.m_fFilterParam4 = filter->m_fParam4;
        return;
    }
}

void eSound::Cull(int listeners, const mOCS* frames, const mVec3* velocities)
{
    s_nOcclusionTestBin = (s_nOcclusionTestBin + 1) % kNumOcclusionBins;
    s_nOcclusionTestsThisFrame = 0;
    const bool any = s_pFirstActiveSound != nullptr;
    eSound* const head = s_pFirstActiveSound;
    eSound* sound = head;
    while (sound)
    {
        // The successor is taken first: a stop takes the emitter out.
        eSound* next = sound->m_pActiveNext;
        const eSoundEffect* effect = sound->GetEffect().Get();
        if (!effect)
            sound->Stop(true);
        else
        {
            // Preferences compare as signed numbers.
            const int32_t wanted = static_cast<int32_t>(effect->m_eDopplerLevel);
            const int32_t allowed =
                eConfigBase::s_pInstance ? static_cast<int32_t>(eConfigBase::s_pInstance->m_eAudioDopplerPref) : 0;
            if (!(effect->m_flags & eSoundEffect::kFlag2D) && !(sound->m_nFlags & k2D) && wanted > allowed)
                sound->CalcDopplerSpeed(listeners, frames, velocities);
            sound->m_root.Cull(listeners, frames, nullptr);
        }
        if (!s_pFirstActiveSound || next == s_pFirstActiveSound || next == head)
            break;
        sound = next;
    }
    if (any)
        s_nOcclusionBinUsage[s_nOcclusionTestBin] = s_nOcclusionTestsThisFrame;
}

// Applies a group's pause at once to the sounds in the active ring. Sounds outside it are not
// visited: they rejoin through UpdateActiveList at the start of their own Update. The ring is
// copied first because UpdateActiveList can unlink the emitter being visited.
void eSound::HandleGroupPause()
{
    static std::vector<eSound*> s_walk;
    CopyRing(s_walk, s_pFirstActiveSound, &eSound::m_pActiveNext);
    for (eSound* sound : s_walk)
        sound->UpdateActiveList();
}

// Uses the played ring rather than the active one, since paused and muted sounds also refer to
// their effects. The matches are packed to the front of the scratch list, and stopping starts only
// when the selection is complete.
void eSound::StopAllSounds(const cMemPool* pool)
{
    if (!pool)
        return;
    const cMemAllocator* allocator = pool->GetAllocator();
    static std::vector<eSound*> s_walk;
    CopyRing(s_walk, s_pFirstPlayedSound, &eSound::m_pPlayedNext);
    // Keep those whose effect, or which themselves, lie in the pool, so no
    // ring keeps a pointer into memory about to go.
    std::size_t kept = 0;
    for (eSound* sound : s_walk)
    {
        const eSoundEffect* effect = sound->GetEffect().Get();
        if (allocator->HoldsActive(sound) || (effect && allocator->HoldsActive(effect)))
            s_walk[kept++] = sound;
    }
    s_walk.resize(kept);
    for (eSound* sound : s_walk)
        sound->Stop(true);
}

// ---- play and control ----

void eSound::PlaySoundEffect(cHandleT<eSoundEffect> handle, cTimeValue start, int trackMask, int controller)
{
    const eSoundEffect* effect = handle.Get();
    if (!effect)
    {
        Stop(true);
        return;
    }
    eSoundGroupInstance* group = eAudio::GetGroup(effect->m_group);
    // A limit of 0 means no limit. In a full group, mode 1 makes room by stopping the sound that
    // has run longest; in other modes the request is dropped and whatever this emitter was playing
    // goes on.
    if (group && group->m_nPlayingSoundLimit != 0 && group->m_nPlayingCount == group->m_nPlayingSoundLimit)
    {
        if (group->m_nLimitMode != 1)
            return;
        eSound* longest = nullptr;
        if (eSound* sound = group->m_pPlaying)
            do
            {
                // Strictly greater, so the first in the ring wins a tie: with 40, 90 and 90
                // elapsed the second is stopped.
                if (!longest ||
                    static_cast<int>(sound->m_root.m_elapsed) > static_cast<int>(longest->m_root.m_elapsed))
                    longest = sound;
                sound = sound->m_pGroupNext;
            } while (sound && sound != group->m_pPlaying);
        if (longest)
            longest->Stop(true);
    }
    // The speakers this sound plays on, kept when the play names none of
    // them (the stop below takes it off every speaker).
    bool onController[kNumControllers];
    for (int i = 0; i < kNumControllers; ++i)
        onController[i] = s_pControllerSound[i] == this;
    // Clears the old links first, as the emitter must not be appended to a ring it is already in.
    // The pause count survives a stop and is reset separately.
    Stop(true);
    m_nPauseCount = 0;
    const int parameters = std::min(effect->m_parameterDefaults.GetSize(), kMaxParameters);
    for (int i = 0; i < parameters; ++i)
    {
        m_fParamValues[i] = m_fParamTargets[i] = effect->m_parameterDefaults[i];
        m_fParamRates[i] = 0.0f;
    }
    m_root.m_trackMask = static_cast<uint32_t>(trackMask);
    m_nFlags &= ~kStartReported;
    m_root.m_effect = handle;
    m_root.Play(start);
    // The tree gets a step of no time here, and kJustStarted turns the first Update with elapsed
    // time into a zero step as well, so that frame's time is not taken off the start of the sound.
    m_root.Update(0, 1.0f);
    m_nFlags |= kJustStarted;
    PlayedRing::Append(s_pFirstPlayedSound, this);
    if (group && group->m_nPlayingSoundLimit != 0)
    {
        GroupRing::Append(group->m_pPlaying, this);
        ++group->m_nPlayingCount;
        // Remembers the group itself, so Stop can leave it without asking the effect, whose handle
        // may no longer resolve by then.
        m_nGroupIndex = static_cast<int16_t>(group - eAudio::s_groups);
    }
    UpdateActiveList();
    // -1 plays on the console's output; an index that names no controller
    // is ignored and leaves the controllers' sounds as they were.
    const int index = ControllerIndex(controller);
    if (index >= 0)
        s_pControllerSound[index] = this;
    else if (controller == -1)
        ClearController();
    else
        for (int i = 0; i < kNumControllers; ++i)
            if (onController[i] && !s_pControllerSound[i])
                s_pControllerSound[i] = this;
}

void eSound::ClearController()
{
    for (eSound*& controller : s_pControllerSound)
        if (controller == this)
            controller = nullptr;
}

void eSound::Stop(bool immediate)
{
    // A paused emitter gets no tree updates and so could not finish a release; it is stopped
    // outright.
    if (m_nPauseCount > 0)
        immediate = true;
    m_root.Stop(immediate);
    UpdateActiveList();
    // An unforced stop keeps the group and controller places while the tree releases; Update calls
    // Stop(true) when it has ended.
    if (!immediate)
        return;
    PlayedRing::Unlink(s_pFirstPlayedSound, this);
    if (m_nGroupIndex >= 0 && m_nGroupIndex < eAudio::kNumGroups)
    {
        eSoundGroupInstance& group = eAudio::s_groups[m_nGroupIndex];
        GroupRing::Unlink(group.m_pPlaying, this);
        --group.m_nPlayingCount;
        m_nGroupIndex = -1;
    }
    ClearController();
}

void eSound::Pause()
{
    // Pauses nest, so two of them need two calls of Resume. The cap keeps the count from wrapping
    // to a negative number, which would read as not paused.
    if (m_nPauseCount < INT16_MAX)
        ++m_nPauseCount;
    UpdateActiveList();
}

void eSound::Resume()
{
    if (m_nPauseCount > 0)
        --m_nPauseCount;
    UpdateActiveList();
}

void eSound::SetParam(int index, float value, float seconds)
{
    const eSoundEffect* effect = GetEffect().Get();
    if (!effect || index < 0 || index >= effect->m_parameterDefaults.GetSize() || index >= kMaxParameters)
        return;
    // A time of 0 asks for the effect's own glide time and, if that is 0 or absent, half a second,
    // so the rate below does not divide by zero. From 0.2 to 1.0 in 0.5 s it is 1.6 per second.
    if (seconds == 0.0f && index < effect->m_parameterGlideTimes.GetSize())
        seconds = effect->m_parameterGlideTimes[index].GetSeconds();
    if (seconds == 0.0f)
        seconds = 0.5f;
    m_fParamTargets[index] = value;
    m_fParamRates[index] = (value - m_fParamValues[index]) / seconds;
}

void eSound::SetSoundFlagsOnOff(unsigned on, unsigned off)
{
    m_nFlags = static_cast<uint16_t>(on | (m_nFlags & ~off));
    if ((on | off) & kMuted)
        UpdateActiveList();
}

// The one place that links or unlinks the active ring. Membership needs a running play, no pause,
// no mute flag and a group that is not paused; code that changes one of these on an emitter calls
// here afterwards. An emitter already in the right place is left untouched, so repeated calls have
// no effect.
void eSound::UpdateActiveList()
{
    bool active = IsPlaying() && m_nPauseCount <= 0 && !(m_nFlags & kMuted);
    if (active)
        if (const eSoundEffect* effect = GetEffect().Get())
            if (const eSoundGroupInstance* group = eAudio::GetGroup(effect->m_group))
                active = !group->IsPaused();
    if (active == IsInActiveRing())
        return;
    if (active)
        ActiveRing::Append(s_pFirstActiveSound, this);
    else
    {
        m_root.StopHardwareSound();
        ActiveRing::Unlink(s_pFirstActiveSound, this);
    }
}

void eSound::Update(cTimeValue dt)
{
    // Comes first because a group's resume is not announced to sounds outside the ring; this is
    // where they notice it.
    UpdateActiveList();
    if (!IsInActiveRing() || static_cast<int>(dt) == 0)
        return;
    if (m_nFlags & kJustStarted)
    {
        m_nFlags &= ~kJustStarted;
        dt = 0;
    }
    if (const eSoundEffect* effect = GetEffect().Get())
    {
        const float seconds = dt.GetSeconds();
        const int parameters = std::min(effect->m_parameterDefaults.GetSize(), kMaxParameters);
        for (int i = 0; i < parameters; ++i)
        {
            m_fParamValues[i] += m_fParamRates[i] * seconds;
            // Arrived when the value has passed the target in the direction of travel. Rising,
            // 1.06 against 1.0 gives true == true; falling, 0.1 against 0.2 gives false == false.
            // A rate of 0 also matches once value and target are equal, which changes nothing.
            if ((m_fParamRates[i] > 0.0f) == (m_fParamValues[i] > m_fParamTargets[i]))
            {
                m_fParamValues[i] = m_fParamTargets[i];
                m_fParamRates[i] = 0.0f;
            }
        }
    }
    m_root.Update(dt, 1.0f);
    if (!IsPlaying())
        Stop(true);
}

// ---- events ----

void eSound::ReportStarted(const eSoundTrackData* track)
{
    // The flag changes before the callbacks, so one that reaches back into the emitter sees the
    // new state. The cinematic callback also needs a track here, while ReportStopped passes null.
    m_nFlags |= kStartReported;
    if (m_pNotifyTarget && s_pEntityNotify)
        s_pEntityNotify(kEventStarted, m_pNotifyTarget, m_nSlot);
    if (m_pUserData && track && s_pCinematicEvent)
        s_pCinematicEvent(kEventStarted, track, m_pUserData, m_nUserValue);
}

void eSound::ReportStopped()
{
    m_nFlags &= ~kStartReported;
    if (m_pNotifyTarget && s_pEntityNotify)
        s_pEntityNotify(kEventStopped, m_pNotifyTarget, m_nSlot);
    if (m_pUserData && s_pCinematicEvent)
        s_pCinematicEvent(kEventStopped, nullptr, m_pUserData, m_nUserValue);
}

// ---- save state ----

void eSound::Write(cOutStream& stream) const
{
    // An emitter outside the played ring is saved as one false flag. The parameter count goes in
    // front of the values so that Read knows how many to take, and the order of the fields must
    // match Read exactly.
    stream.Write(IsInPlayedRing());
    if (!IsInPlayedRing())
        return;
    stream.Write(static_cast<unsigned>(m_n2DHandle), 16, true);
    const eSoundEffect* effect = GetEffect().Get();
    const int n = effect ? std::min(effect->m_parameterDefaults.GetSize(), kMaxParameters) : 0;
    stream.Write(n, 32, true);
    for (int i = 0; i < n; ++i)
    {
        stream.Write(m_fParamValues[i], true);
        stream.Write(m_fParamRates[i], true);
        stream.Write(m_fParamTargets[i], true);
    }
    m_root.Write(stream);
    stream.Write(static_cast<unsigned>(m_nFlags), 16, true);
    m_room.Write(stream);
    stream.Write(static_cast<int>(m_nPauseCount), 16, true);
}

// Returns true also for the record of an idle emitter, which stops this one. Flags, handle and
// pause count are held in locals until the whole record has been read, so a broken one does not
// put them into force.
bool eSound::Read(cInStream& stream)
{
    bool played = false;
    stream.Read(played);
    if (stream.HasOverrun())
        return false;
    if (!played)
    {
        Stop(true);
        m_n2DHandle = 0;
        UpdateActiveList();
        return true;
    }
    // A record that does not hold together leaves the emitter stopped and
    // idle: a bit stream cannot be read on past it.
    Stop(true);
    unsigned handle = 0;
    int n = 0;
    stream.Read(handle, 16, true);
    stream.Read(n, 32, true);
    // Checked before the loop, because n comes from the stream and bounds the index into arrays of
    // kMaxParameters entries.
    bool ok = !stream.HasOverrun() && n >= 0 && n <= kMaxParameters;
    for (int i = 0; ok && i < n; ++i)
    {
        stream.Read(m_fParamValues[i], true);
        stream.Read(m_fParamRates[i], true);
        stream.Read(m_fParamTargets[i], true);
    }
    ok = ok && m_root.Read(stream);
    unsigned flags = 0;
    int pauses = 0;
    if (ok)
    {
        stream.Read(flags, 16, true);
        m_room.Read(stream);
        stream.Read(pauses, 16, true);
        ok = !stream.HasOverrun();
    }
    if (!ok)
    {
        m_root.Stop(true);
        m_nFlags &= ~kStartReported;
        m_n2DHandle = 0;
        m_room = cHandleT<eRoom>();
        UpdateActiveList();
        return false;
    }
    m_n2DHandle = static_cast<uint16_t>(handle);
    m_nFlags = static_cast<uint16_t>(flags);
    m_nPauseCount = static_cast<int16_t>(pauses);
    PlayedRing::Append(s_pFirstPlayedSound, this);
    m_nOcclusionBin = -1;
    // The record holds no user data, and the pointer of an earlier play must not receive this
    // one's events.
    m_pUserData = nullptr;
    m_nUserValue = 0;
    UpdateActiveList();
    return true;
}

// Accepts a version 1 block without taking anything from it; other versions are skipped and
// refused.
bool eSound::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    return true;
}

// Copies settings and values onto this emitter, which keeps its own tree and ring places. A null
// source, the emitter itself or an object of another type is ignored; the type test has to come
// before the cast.
void eSound::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSound& other = *static_cast<const eSound*>(source);
    // The ring links, the group index and the root's tree are not taken:
    // they are the other emitter's places in the rings and its tree, and two
    // emitters holding them would unlink and free them twice. The flags of
    // the current play (just started, start reported) stay with the tree.
    constexpr uint16_t kPlayFlags = kJustStarted | kStartReported;
    m_nFlags = static_cast<uint16_t>((other.m_nFlags & ~kPlayFlags) | (m_nFlags & kPlayFlags));
    m_nSubIndex = other.m_nSubIndex;
    m_frame = other.m_frame;
    m_velocity = other.m_velocity;
    std::copy(std::begin(other.m_fParamValues), std::end(other.m_fParamValues), m_fParamValues);
    std::copy(std::begin(other.m_fParamRates), std::end(other.m_fParamRates), m_fParamRates);
    std::copy(std::begin(other.m_fParamTargets), std::end(other.m_fParamTargets), m_fParamTargets);
    m_fDopplerSpeed = other.m_fDopplerSpeed;
    m_fDopplerFactor = other.m_fDopplerFactor;
    m_room = other.m_room;
    m_pUserData = other.m_pUserData;
    m_nUserValue = other.m_nUserValue;
    m_pNotifyTarget = other.m_pNotifyTarget;
    m_nPauseCount = other.m_nPauseCount;
    m_nOcclusionBin = other.m_nOcclusionBin;
    m_nSlot = other.m_nSlot;
    m_n2DHandle = other.m_n2DHandle;
    // The pause count and the mute flag decide the active ring.
    UpdateActiveList();
}
