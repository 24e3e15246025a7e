/*
 * Holds the mixer's run-time state for a stored sound group. Volume, reverb and pause are worked
 * out on demand: each query takes the instance's own state, finds the parents through a live copy
 * of the stored group and asks their instances in turn. Claim hands the instance to another group
 * and clears what the old one left. Write and Read carry part of the state through a stream.
 */
#include "engine/audio/eSoundGroupInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSound.h"

bool eSoundGroupInstance::HasCopy(const cHandleT<eSoundGroup>& group) const
{
    for (const cHandleT<eSoundGroup>& copy : m_copies)
        if (copy == group)
            return true;
    return false;
}

eSoundGroup* eSoundGroupInstance::FirstLiveCopy() const
{
    for (const cHandleT<eSoundGroup>& copy : m_copies)
        if (eSoundGroup* group = copy.Get())
            return group;
    // Without a live copy the parents cannot be found, and the queries below answer from this
    // instance alone.
    return nullptr;
}

// Every loaded copy is the same stored group, so the parents of one live copy
// stand for all of them: each ancestor counts once.
float eSoundGroupInstance::GetVolume(int depth) const
{
    // Own volume 0.5 with both faders at 1 and one parent at 0.8 gives 0.4. At the depth limit an
    // instance still counts its own volume but asks no parents.
    float v = m_fVolume * m_volumeFader.GetLinear() * m_pauseFader.GetLinear();
    const eSoundGroup* group = depth < eSoundGroup::kMaxDepth ? FirstLiveCopy() : nullptr;
    if (group)
        for (int i = 0; i < group->m_parents.GetSize(); ++i)
            if (const eSoundGroupInstance* parent = eAudio::GetGroup(group->m_parents[i]))
                v *= parent->GetVolume(depth + 1);
    return v;
}

float eSoundGroupInstance::GetReverbLevel(bool ancestors, int depth) const
{
    float r = m_fReverbLevel;
    // With ancestors false the answer is this group's own level; once parents are asked, they
    // always include theirs.
    const eSoundGroup* group = ancestors && depth < eSoundGroup::kMaxDepth ? FirstLiveCopy() : nullptr;
    if (group)
        for (int i = 0; i < group->m_parents.GetSize(); ++i)
            if (const eSoundGroupInstance* parent = eAudio::GetGroup(group->m_parents[i]))
                r *= parent->GetReverbLevel(true, depth + 1);
    return r;
}

bool eSoundGroupInstance::IsPaused(int depth) const
{
    // Only the active count matters here; a pending one does not pause the group. One paused
    // ancestor is enough, so the walk stops at the first found.
    if (m_nPauseCount > 0)
        return true;
    const eSoundGroup* group = depth < eSoundGroup::kMaxDepth ? FirstLiveCopy() : nullptr;
    if (group)
        for (int i = 0; i < group->m_parents.GetSize(); ++i)
            if (const eSoundGroupInstance* parent = eAudio::GetGroup(group->m_parents[i]))
                if (parent->IsPaused(depth + 1))
                    return true;
    return false;
}

void eSoundGroupInstance::Claim(const cHandleT<eSoundGroup>& handle, const eSoundGroup& group)
{
    // Copies of a group unloaded long ago, and emitters left in its ring, go
    // with the instance's old group.
    for (cHandleT<eSoundGroup>& copy : m_copies)
        copy.Empty();
    ClearPlayingRing();
    m_copies[0] = handle;
    CopySettings(group);
    // Both faders are factors in GetVolume, so 1 lets the new group start at its stored volume.
    m_volumeFader.Set(1.0f, 0, false);
    m_pauseFader.Set(1.0f, 0, false);
    m_nPendingPauseCount = 0;
    m_nPauseCount = 0;
}

void eSoundGroupInstance::CopySettings(const eSoundGroup& group)
{
    // Faders, pause counts and the playing ring are left alone, so resetting a stored group does
    // not resume or unlink its sounds.
    m_fVolume = group.m_fVolume;
    m_fReverbLevel = group.m_fReverbLevel;
    m_nPlayingSoundLimit = group.m_nPlayingSoundLimit;
    m_nLimitMode = group.m_eLimitMode;
}

void eSoundGroupInstance::ClearPlayingRing()
{
    eSound* first = m_pPlaying;
    eSound* sound = first;
    while (sound)
    {
        // The next link is taken before it is cleared. The walk ends on coming back to the first
        // sound, which is compared by address since its own links are already null. The sounds are
        // unlinked here, not stopped.
        eSound* next = sound->m_pGroupNext;
        sound->m_pGroupPrev = nullptr;
        sound->m_pGroupNext = nullptr;
        sound->m_nGroupIndex = -1;
        sound = next != first ? next : nullptr;
    }
    m_pPlaying = nullptr;
    m_nPlayingCount = 0;
}

void eSoundGroupInstance::Write(cOutStream& stream) const
{
    // The order and widths here must match Read, as nothing in the stream marks the fields. The
    // volume fader and the playing ring are not written.
    for (const cHandleT<eSoundGroup>& copy : m_copies)
        copy.Write(stream);
    m_pauseFader.Write(stream);
    stream.Write(static_cast<int>(m_nPendingPauseCount), 32, true);
    stream.Write(static_cast<int>(m_nPauseCount), 32, true);
    stream.Write(m_fVolume, true);
    stream.Write(m_fReverbLevel, true);
    stream.Write(static_cast<int>(m_nPlayingSoundLimit), 32, true);
    stream.Write(static_cast<int>(m_nLimitMode), 32, true);
}

void eSoundGroupInstance::Read(cInStream& stream)
{
    for (cHandleT<eSoundGroup>& copy : m_copies)
        copy.Read(stream);
    m_pauseFader.Read(stream);
    // Integers pass through a plain int, as the casts in Write do. The volume fader and the
    // playing ring keep what they had before the read.
    int value = 0;
    stream.Read(value, 32, true);
    m_nPendingPauseCount = value;
    stream.Read(value, 32, true);
    m_nPauseCount = value;
    stream.Read(m_fVolume, true);
    stream.Read(m_fReverbLevel, true);
    stream.Read(value, 32, true);
    m_nPlayingSoundLimit = value;
    stream.Read(value, 32, true);
    m_nLimitMode = value;
}
