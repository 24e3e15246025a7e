/*
 * Loads a trigger from its versioned block, copies it, reports what it refers to, and turns
 * activation into volume settings and script events. The trigger keeps no active flag of its own:
 * the volume's flag is the state, and Activate changes it before the entities are tested again.
 * The volume takes its type mask and query object from the kind and target during switching on, so
 * a change to either has no effect on a volume already on. Accepts and Fire are separate steps:
 * Fire does not check the categories itself.
 */
#include "game/runtime/gcTrigger.h"

#include "core/cReadBlock.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcTrigger, "Trigger", 0x9B, &gcTrigger::New, "Triggers", "trg", 0)

gcTrigger::gcTrigger(cBase* owner)
    : cObject(owner), m_events{gcEvent(this, "OnEnter"), gcEvent(this, "OnInside"), gcEvent(this, "OnExit")},
      m_volume(this)
{
}

bool gcTrigger::Read(cFile& file, cMemPool* pool)
{
    // The block is opened before the version is judged, so a rejected version can still be skipped
    // as a whole.
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    bool ok = version >= kOldestVersion && version <= kVersion && cObject::Read(file, pool) &&
              block.Read(m_startActive);
    // Once a part has failed, ok stops the later reads, because their position in the block would
    // be wrong.
    for (int i = 0; ok && i < kNumTriggerEvents; ++i)
        ok = m_events[i].Read(file, pool);
    ok = ok && m_volume.Read(file, pool) && block.Read(m_nKind);
    if (ok)
    {
        m_target.Empty();
        ok = m_target.Read(block, pool) && ReadCategories(block);
    }
    // Fields of newer versions keep their present value when the block is older: a version 3 block
    // leaves a fresh trigger's spare word at 0xFFFFFFFF and its group mask at 0.
    if (ok && version >= 4)
        ok = block.Read(m_nSpare);
    if (ok && version >= 5)
        ok = block.Read(m_nGroupMask);
    if (!ok)
        block.Skip();
    return ok;
}

bool gcTrigger::ReadCategories(cReadBlock& block)
{
    uint32_t count = 0;
    // Each category is a stored handle and a word: 8 bytes at the least.
    if (!block.Read(count) || !block.CanHold(count, 8))
        return false;
    // The count comes from the file, so it is checked against the room left in the block before
    // memory is sized by it; a size that differs afterwards means the array did not grow.
    m_categories.SetSize(static_cast<int>(count));
    if (m_categories.GetSize() != static_cast<int>(count))
        return false;
    return block.Read(static_cast<int>(count), m_categories.GetData());
}

void gcTrigger::AssignCopy(const cBase* source)
{
    // The type test must come before the static_cast below, which checks nothing at run time.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* trigger = static_cast<const gcTrigger*>(source);
    cObject::AssignCopy(source);
    for (int i = 0; i < kNumTriggerEvents; ++i)
        m_events[i] = trigger->m_events[i];
    m_categories = trigger->m_categories;
    m_nSpare = trigger->m_nSpare;
    m_nGroupMask = trigger->m_nGroupMask;
    m_startActive = trigger->m_startActive;
    m_nKind = trigger->m_nKind;
    m_target = trigger->m_target;
    m_volume.AssignCopy(&trigger->m_volume);
}

void gcTrigger::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // These parts are reported with this trigger as the referrer; the caller's from goes to the
    // base part alone.
    for (gcEvent& event : m_events)
        cObject::VisitReference(&event, mark, this, callback, user, pass);
    for (int i = 0; i < m_categories.GetSize(); ++i)
    {
        if (cObject* enumeration = m_categories[i].Get())
            cObject::VisitReference(enumeration, mark, this, callback, user, pass);
    }
    if (cObject* target = m_target.Get())
        cObject::VisitReference(target, mark, this, callback, user, pass);
    cObject::VisitReference(&m_volume, mark, this, callback, user, pass);
}

void gcTrigger::Activate(bool on)
{
    if (on == m_volume.IsActive())
        return;
    if (on)
    {
        m_volume.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
        // A kind other than 1, 2 or 4 leaves the type mask and query object as they were.
        switch (m_nKind)
        {
        case kKindNone:
        case kKindPlayers:
            m_volume.m_nTypeMask = static_cast<uint8_t>(m_nKind);
            m_volume.m_pQueryObject = nullptr;
            break;
        case kKindEntities:
            m_volume.m_nTypeMask = static_cast<uint8_t>(m_nKind);
            m_volume.m_pQueryObject = m_target.Get();
            break;
        default:
            break;
        }
    }
    else
    {
        m_volume.SetVolumeFlagsOnOff(0, eVolume::kFlagActive);
    }
    // This comes last because the entities are tested against the volume's new state.
    gcEntity::HandleTriggerActivation(this, on);
}

bool gcTrigger::Accepts(const gcEntity& entity) const
{
    const int count = m_categories.GetSize();
    return count == 0 || entity.HasAnyCategory(count, m_categories.GetData());
}

void gcTrigger::Fire(eTriggerEvent event, gcEntity* entity)
{
    const gcEvent& script = m_events[event];
    if (!script.IsEmpty())
        script.Apply(gcEventParams(entity, this), gcEventStackData());
}
