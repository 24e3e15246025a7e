/*
 * Loads, copies and visits one timed event of a cinematic, with its label, actions, sounds,
 * subtitle and speaker. Read opens a versioned block and ReadFields takes the fields in stored
 * order, the version deciding which are present. Flags that an older block lacks are not touched,
 * so they keep the values the event had before the read.
 */
#include "game/camera/gcCinematicEvent.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/audio/eSoundEffect.h"
#include "game/entity/gcEntity.h"
#include "game/ref/gcStringTable.h"
#include "game/script/gcExpression.h"

#include <cstring>

C_REFLECTED_TYPE(gcCinematicEvent, "Cinematic Event", 0x164, &gcCinematicEvent::New, nullptr, nullptr, 0)

gcCinematicEvent::gcCinematicEvent(cBase* owner)
    : cBase(owner), m_onEvent(this, "OnCinematicEvent"), m_pSoundSlot(this)
{
}

bool gcCinematicEvent::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    const bool ok = version >= kOldestVersion && version <= kVersion && ReadFields(block, file, pool);
    // Version 5 blocks carry trailing data that nothing reads.
    if (!ok || version == 5)
        block.Skip();
    // A version 5 block is skipped to its end even on success, so the skip alone does not mean
    // failure.
    return ok;
}

bool gcCinematicEvent::ReadFields(cReadBlock& block, cFile& file, cMemPool* pool)
{
    const unsigned version = block.GetVersion();
    int count = 0;
    if (!block.Read(count))
        return false;
    // The count is checked against the block before the label is sized.
    if (count > 0 && !block.CanHold(static_cast<uint64_t>(count), 1))
        return false;
    // A zero or negative count is no error: with -1 the label becomes empty, no bytes are read and
    // loading goes on with the time.
    m_label.SetSize(count > 0 ? count : 0);
    // The size is compared before the bytes are read, so a label that did not get its full size is
    // never written to.
    if (count > 0 && (m_label.GetSize() != count ||
                      block.ReadBytes(m_label.GetData(), static_cast<unsigned>(count)) != static_cast<unsigned>(count)))
        return false;
    int ticks = 0;
    if (!block.Read(ticks))
        return false;
    m_time = cTimeValue(ticks);
    if (!m_onEvent.Read(file, pool))
        return false;
    // Versions 5 and 6 hold a sound handle here that is no longer used.
    if (!(version >= 7 ? m_hVOSound.Read(block, pool) : cHandle().SkipRead(block, pool)))
        return false;
    if (!block.Read(m_subtitle) || !m_hSpeaker.Read(block, pool) || !block.Read(m_relationship))
        return false;
    {
        // The sound slot has a block of its own inside the event's, opened on the same file, so it
        // must be read exactly here, after m_relationship. The braces end the inner reader before
        // the outer block is read further.
        cReadBlock slot(file, 1, true);
        if (!slot.IsValid() || !m_pSoundSlot.Read(slot))
        {
            // The inner block is skipped first; the false result then makes Read skip the rest of
            // the outer one.
            slot.Skip();
            return false;
        }
    }
    if (!block.Read(m_bPlay2D))
        return false;
    // The later flags were added at the end: a version 7 block stops after m_bPlay2D, version 8
    // adds m_bMapSpeaker and version 9 m_bNotifyEntity as well.
    if (version >= 8 && !block.Read(m_bMapSpeaker))
        return false;
    if (version >= 9 && !block.Read(m_bNotifyEntity))
        return false;
    return true;
}

void gcCinematicEvent::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()) || source == this)
        return;
    const auto* other = static_cast<const gcCinematicEvent*>(source);
    m_label = other->m_label;
    m_time = other->m_time;
    // The actions are an object built with this event as its owner, so their content is copied
    // into it through AssignCopy.
    m_onEvent.AssignCopy(&other->m_onEvent);
    m_hVOSound = other->m_hVOSound;
    m_subtitle = other->m_subtitle;
    m_hSpeaker = other->m_hSpeaker;
    m_relationship = other->m_relationship;
    m_pSoundSlot = other->m_pSoundSlot;
    m_bPlay2D = other->m_bPlay2D;
    m_bMapSpeaker = other->m_bMapSpeaker;
    m_bNotifyEntity = other->m_bNotifyEntity;
}

void gcCinematicEvent::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_onEvent, mark, this, callback, user, pass);
    cObject::VisitReference(m_pSoundSlot.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_hVOSound.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_subtitle.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_hSpeaker.Get(), mark, this, callback, user, pass);
}

void gcCinematicEvent::SetVOSound(const eSoundEffect* sound)
{
    m_hVOSound = sound;
}

void gcCinematicEvent::SetSpeaker(const gcEntity* speaker)
{
    m_hSpeaker = speaker;
}
