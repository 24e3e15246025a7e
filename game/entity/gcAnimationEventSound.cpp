/*
 * Plays or stops a sound on one of an entity's sound channels when the animation event is applied.
 * Apply finds the entity through the model's owner and pushes a script frame, because both the
 * sound reference and the channel expression are resolved against the running event. The stop flag
 * then selects between starting the effect and stopping the channel.
 */
#include "game/entity/gcAnimationEventSound.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "core/cStr.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "game/entity/gcEntity.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"

C_REFLECTED_TYPE(gcAnimationEventSound, "Sound", 0x303, &gcAnimationEventSound::New, nullptr, nullptr, 0)

gcAnimationEventSound::gcAnimationEventSound(cBase* owner) : eAnimationEvent(owner), m_sound(this), m_channel(this)
{
    // A fixed-object reference with no object.
    m_sound.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
}

bool gcAnimationEventSound::Read(cFile& file, cMemPool* pool)
{
    const cTimeValue time = m_time;
    const bool stop = m_bStop;
    // The sound reference is read in place: a copy of it goes back when a
    // later part fails, so a failed read changes nothing.
    gcDesiredSoundEffect sound(this);
    sound.AssignCopy(&m_sound);
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsValid() && (version == 1 || version == 2) && eAnimationEvent::Read(file, pool) &&
              m_sound.Read(file, pool) && m_channel.Read(block);
    // A version 1 block holds no stop flag, so an event read from one plays its sound.
    bool readStop = false;
    if (ok && version >= 2)
        ok = block.CanHold(1, 1) && block.Read(readStop);
    if (!ok)
    {
        m_time = time;
        m_bStop = stop;
        m_sound.AssignCopy(&sound);
        block.Skip();
        return false;
    }
    m_bStop = readStop;
    return true;
}

void gcAnimationEventSound::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcAnimationEventSound*>(source);
    AssignEvent(*other);
    m_sound.AssignCopy(&other->m_sound);
    m_channel = other->m_channel;
    m_bStop = other->m_bStop;
}

void gcAnimationEventSound::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                            unsigned pass)
{
    eAnimationEvent::VisitReferences(mark, from, callback, user, pass);
    m_sound.VisitReferences(mark, this, callback, user, pass);
    // The channel is visited only when it holds an expression.
    if (gcExpression* channel = m_channel.GetValue())
        channel->VisitReferences(mark, this, callback, user, pass);
}

// Gives null for no model, for a model without an owner and for an owner that is not an entity, so
// Apply needs a single test.
gcEntity* gcAnimationEventSound::GetModelEntity(const eDynamicModel* model)
{
    cBase* owner = model ? model->GetOwner() : nullptr;
    return owner && owner->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(owner) : nullptr;
}

void gcAnimationEventSound::Apply(const eDynamicModel* model) const
{
    gcEntity* entity = GetModelEntity(model);
    if (!entity)
        return;
    // References resolve against the running script event, with the entity
    // as the event's object.
    const gcEvent::gcStack* current = gcEvent::gcStack::s_pCurStackItem;
    const gcEventParams params(entity);
    gcEventStackData stackData;
    // The frame keeps the running event but replaces its parameters. With no event running it is
    // built for a null event, and IsPushed tells whether to go on.
    gcEvent::gcStack frame(current ? current->GetEvent() : nullptr, params, stackData);
    if (!frame.IsPushed())
        return;

    if (!m_bStop)
    {
        // The effect is resolved first, so the channel expression is not evaluated when there is
        // nothing to play.
        eSoundEffect* effect = m_sound.Get(true);
        if (!effect)
            return;
        const int channel = cFloatToInt(m_channel.Evaluate());
        // An entity with four channels accepts 0 to 3; -1 and 4 play nothing.
        if (channel < 0 || channel >= entity->GetNumSoundChannels())
            return;
        eSound* sound = entity->GetSoundChannel(channel);
        if (!sound)
            return;
        // Whatever an earlier use of this channel left in its user data and notify target is
        // cleared before the new sound starts.
        sound->m_pUserData = nullptr;
        sound->m_nUserValue = 0;
        sound->m_pNotifyTarget = nullptr;
        // The callback is a static member shared by the sounds, so it is set here before playing
        // rather than assumed to be in place.
        eSound::s_pEntityNotify = &gcEntity::OnSoundEvent;
        sound->PlaySoundEffect(cHandleT<eSoundEffect>(effect), 0, -1, -1);
        entity->DirtyUpdateFinalFlag(gcEntity::kFinalSounds);
        return;
    }
    // Stopping needs no effect, so the sound reference is not resolved and may be empty. Unlike
    // playing, it requires the entity to be active.
    const int channel = cFloatToInt(m_channel.Evaluate());
    if (entity->IsActive() && channel >= 0 && channel < entity->GetNumSoundChannels())
        if (eSound* sound = entity->GetSoundChannel(channel))
            sound->Stop(false);
}

void gcAnimationEventSound::GetName(char* out, int capacity) const
{
    if (!out || capacity <= 0)
        return;
    // No text for a reference with a relationship of its own.
    if (!m_sound.GetRelationship())
    {
        // A fixed object shows its handle's name, so one named door gives "door <Sound>"; other
        // kinds show the text for their primary.
        const gcDesiredObjectHelper::gcPrimary primary = m_sound.GetHelper().m_primary;
        if (primary == gcDesiredObjectHelper::kExplicit)
        {
            char name[cHandle::kNameCapacity];
            m_sound.GetHelper().m_explicit.GetName(name);
            cStrCat(out, name, capacity);
        }
        else
        {
            cStrCat(out, gcDesiredObjectHelper::GetPrimaryText(primary, &m_sound), capacity);
        }
    }
    cStrCat(out, " <Sound>", capacity);
}
