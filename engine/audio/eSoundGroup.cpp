/*
 * Loads a sound group, passes its settings to the mixer's instance and cuts parent links that lead
 * back to it. Read assigns the fields and then calls Reset, which does the other two steps from
 * those fields. AssignCopy does not call Reset, so the instance keeps its earlier settings until
 * someone does.
 */
#include "engine/audio/eSoundGroup.h"

#include "core/cReadBlock.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundGroupInstance.h"

C_REFLECTED_TYPE(eSoundGroup, "Sound Group", 0xA41FB74F, &eSoundGroup::New, "SoundGroups", "sgp", 5)

eSoundGroup::~eSoundGroup() = default;

bool eSoundGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsVersionKnown(kVersion) && cObject::Read(file, pool);

    // The parents are read aside and kept only when the whole block reads.
    cArray<cHandleT<eSoundGroup>> parents;
    if (ok && version >= 3)
    {
        unsigned count = 0;
        // The count is checked against what the block can hold before the array is sized, so a
        // damaged count cannot ask for a huge allocation.
        ok = block.Read(count) && block.CanHold(count, cStoredSize<cHandleT<eSoundGroup>>::kMin);
        if (ok && count > 0)
        {
            parents.SetSize(static_cast<int>(count));
            ok = parents.GetSize() == static_cast<int>(count);
        }
        for (int i = 0; ok && i < parents.GetSize(); ++i)
            ok = parents[i].Read(block, pool);
    }
    else if (ok && version == 2)
    {
        parents.SetSize(1);
        ok = parents.GetSize() == 1 && parents[0].Read(block, pool);
    }
    float volume = 1.0f;
    float reverb = 1.0f;
    int32_t limit = 0;
    eLimitMode mode = kRefuseNew;
    ok = ok && block.Read(volume) && block.Read(reverb) && block.Read(limit) && block.ReadEnum(mode);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    // A version 1 block stores no parents, so the empty list takes the place of the old one.
    m_parents = parents;
    m_fVolume = volume;
    m_fReverbLevel = reverb;
    m_nPlayingSoundLimit = limit;
    m_eLimitMode = mode;
    Reset(pool, false);
    return true;
}

void eSoundGroup::Reset(cMemPool*, bool)
{
    // Without an instance the settings stay in the stored group alone.
    if (eSoundGroupInstance* instance = eAudio::GetGroup(cHandleT<eSoundGroup>(this)))
        instance->CopySettings(*this);
    CircularDependencyCheck(this);
}

void eSoundGroup::CircularDependencyCheck(eSoundGroup* target, int depth)
{
    // The target test does not catch a loop that leaves the target out: with A under B, and B and
    // C under each other, a walk for A would circle between B and C until this limit ends it.
    if (depth >= kMaxDepth)
        return;
    for (int i = 0; i < m_parents.GetSize(); ++i)
    {
        eSoundGroup* parent = m_parents[i].Get();
        if (!parent)
            continue;
        // The link is cut where it closes the loop, which may be in another group. If A and B are
        // each other's parent, resetting A empties the handle in B and keeps A's link to B.
        if (parent == target)
            m_parents[i].Empty();
        else
            parent->CircularDependencyCheck(target, depth + 1);
    }
}

void eSoundGroup::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundGroup* other = static_cast<const eSoundGroup*>(source);
    cObject::operator=(*other);
    m_parents = other->m_parents;
    m_fVolume = other->m_fVolume;
    m_fReverbLevel = other->m_fReverbLevel;
    m_nPlayingSoundLimit = other->m_nPlayingSoundLimit;
    m_eLimitMode = other->m_eLimitMode;
}

void eSoundGroup::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_parents.GetSize(); ++i)
        cObject::VisitReference(m_parents[i].Get(), mark, this, callback, user, pass);
}
