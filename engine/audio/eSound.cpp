#include "engine/audio/eSound.h"

#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cRing.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "engine/config/eConfigBase.h"

#include <new>

const float eSound::s_f12thRoot2 = 1.0594631f;
int eSound::s_nMuteAll3D = 0;
eSound* eSound::s_sounds2D = nullptr;
int eSound::s_nSounds2D = 0;
uint8_t eSound::s_n2DHandleSeed = 0;
eSound::tEventCallback eSound::s_pCinematicEvent = nullptr;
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

// The first max emitters of the active ring, for walks that take emitters out
// of it.
int CopyActiveRing(eSound** walk, int max)
{
    int n = 0;
    if (eSound* sound = eSound::s_pFirstActiveSound)
        do
        {
            walk[n++] = sound;
            sound = sound->m_pActiveNext;
        } while (sound != eSound::s_pFirstActiveSound && n < max);
    return n;
}
} // namespace

eSound* eSound2DHandle::Get() const
{
    const int slot = m_value & 0xFF;
    if (m_value == 0 || !eSound::s_sounds2D || slot >= eSound::s_nSounds2D)
        return nullptr;
    eSound* sound = &eSound::s_sounds2D[slot];
    return sound->Get2DHandle() == *this && sound->IsPlaying() ? sound : nullptr;
}

eSound2DHandle eSound::Play2D(const eSoundEffect* effect, cTimeValue start, tEventCallback callback, void* userData,
                              int userValue, int, int)
{
    if (!effect)
        return eSound2DHandle();
    for (int i = 0; i < s_nSounds2D; ++i)
    {
        eSound& slot = s_sounds2D[i];
        if (slot.IsPlaying())
            continue;
        s_n2DHandleSeed = static_cast<uint8_t>(s_n2DHandleSeed + 1);
        if (s_n2DHandleSeed == 0)
            s_n2DHandleSeed = 1;
        slot.m_n2DHandle = static_cast<uint16_t>(i + s_n2DHandleSeed * 256);
        if (callback)
            s_pCinematicEvent = callback;
        slot.m_pUserData = userData;
        slot.m_nUserValue = userValue;
        slot.m_effect = cHandleT<eSoundEffect>(effect);
        slot.m_start = start;
        return slot.Get2DHandle();
    }
    return eSound2DHandle();
}

eSound::~eSound()
{
    Stop(true);
}

bool eSound::Initialize()
{
    for (int& usage : s_nOcclusionBinUsage)
        usage = 0;
    s_nOcclusionTestBin = 0;
    if (eConfigBase::s_pInstance)
        s_nOcclusionBitmask = eConfigBase::s_pInstance->m_nSoundOcclusionBitmask;
    const int count = eAudio::s_nChannels > 0 ? eAudio::s_nChannels : 0;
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
        eSound* slot = new (&s_sounds2D[i]) eSound();
        slot->m_nFlags = k2D;
    }
    return true;
}

void eSound::DestroySlots()
{
    if (!s_sounds2D)
        return;
    for (int i = 0; i < eAudio::s_nChannels; ++i)
        s_sounds2D[i].~eSound();
    cMemPool::FreePtr(s_sounds2D);
    s_sounds2D = nullptr;
    s_nSounds2D = 0;
}

void eSound::Cull(int, const mOCS*, const mVec3*)
{
    s_nOcclusionTestBin = (s_nOcclusionTestBin + 1) % kNumOcclusionBins;
    s_nOcclusionTestsThisFrame = 0;
    const bool any = s_pFirstActiveSound != nullptr;
    // An emitter whose effect is gone stops at once. Emitters leave the ring
    // as they stop: walk a copy.
    eSound* walk[kMaxStopWalk];
    const int n = CopyActiveRing(walk, kMaxStopWalk);
    for (int i = 0; i < n; ++i)
        if (!walk[i]->m_effect.Get())
            walk[i]->Stop(true);
    if (any)
        s_nOcclusionBinUsage[s_nOcclusionTestBin] = s_nOcclusionTestsThisFrame;
}

void eSound::HandleGroupPause()
{
    // Emitters leave the ring as they are re-evaluated: walk a copy.
    eSound* walk[kMaxGroupPauseWalk];
    const int n = CopyActiveRing(walk, kMaxGroupPauseWalk);
    for (int i = 0; i < n; ++i)
        walk[i]->UpdateActiveList();
}

void eSound::StopAllSounds(const cMemPool*)
{
    // An emitter is stopped here when its effect lies in the pool; emitters
    // hold no effect yet, so none is selected.
}

void eSound::UpdateActiveList()
{
    // An emitter is active while it plays, is not paused or muted and its
    // group is not paused; without an effect it never plays.
    const bool active = IsPlaying() && m_nPauseCount <= 0 && !(m_nFlags & kMuted);
    if (active == IsInActiveRing())
        return;
    if (active)
        ActiveRing::Append(s_pFirstActiveSound, this);
    else
        ActiveRing::Unlink(s_pFirstActiveSound, this);
}

void eSound::Update(cTimeValue dt)
{
    UpdateActiveList();
    if (!IsInActiveRing() || static_cast<int>(dt) == 0)
        return;
    if (m_nFlags & kJustStarted)
        m_nFlags &= ~kJustStarted;
    if (!IsPlaying())
        Stop(true);
}

void eSound::Stop(bool immediate)
{
    m_effect.Empty();
    if (m_nPauseCount > 0)
        immediate = true;
    UpdateActiveList();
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
    for (eSound*& controller : s_pControllerSound)
        if (controller == this)
            controller = nullptr;
}

void eSound::Write(cOutStream& stream) const
{
    stream.Write(IsInPlayedRing());
}

bool eSound::Read(cInStream& stream)
{
    bool played = false;
    stream.Read(played);
    if (played || stream.HasOverrun())
        return false;
    PlayedRing::Unlink(s_pFirstPlayedSound, this);
    m_n2DHandle = 0;
    UpdateActiveList();
    return true;
}
