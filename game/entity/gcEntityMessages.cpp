// The entities' messages, sound channels and animation hooks.
#include "game/entity/gcEntity.h"

#include "core/cInStream.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEvent.h"

namespace
{
// OnSoundEvent sends this one for kEventStarted and kSoundEvent for the other event types.
constexpr auto kSoundStarted = static_cast<gcStateMessages::gcSystemMessage>(51);
constexpr auto kSoundEvent = static_cast<gcStateMessages::gcSystemMessage>(52);
} // namespace

// Two halves, so that messages posted while one half is being processed land in the other.
uint8_t gcEntity::s_msgQueueBuffer[2 * kMsgQueueBytes];
// Constant-initialised empty; the entity unit's start-up (gcEntityInit)
// points them at their halves of the buffer before main.
cOutStream gcEntity::s_msgQueueStream1;
cOutStream gcEntity::s_msgQueueStream2;
// Post writes to this stream, and s_nMsgQueue counts the complete records in it.
// ProcessQueuedMessages changes the two together.
cOutStream* gcEntity::s_pMsgQueue = &gcEntity::s_msgQueueStream1;
int32_t gcEntity::s_nMsgQueue = 0;

// Delivers a message at once and returns the state machine's answer. The answer is 0 when the
// template cannot be resolved, the entity is not locally controlled or events are disabled.
float gcEntity::Send(const cEnumerationValue& message, const gcEventParams& params, const gcEventStackData& stackData)
{
    if (!ResolveTemplate() || !IsLocallyControlled() || gcEvent::s_nEnableEvents != 1)
        return 0.0f;
    // The caller's parameters are const, so a copy is made whose first object is this entity,
    // whatever the caller had put there.
    gcEventParams own = params;
    own.m_pObjects[0] = this;
    return m_stateInfo.Send(message, &m_messageHandlers, own, stackData);
}

float gcEntity::Send(gcStateMessages::gcSystemMessage message, const gcEventParams& params,
                     const gcEventStackData& stackData)
{
    return Send(gcGameGlobals::GetSystemMessage(message), params, stackData);
}

// Queues a message for ProcessQueuedMessages. Whether events are enabled is not tested here but on
// delivery, in Send.
void gcEntity::Post(const cEnumerationValue& message, const gcEventParams& params, const gcEventStackData& stackData)
{
    if (!ResolveTemplate() || !IsLocallyControlled())
        return;
    cOutStream& stream = *s_pMsgQueue;
    const int start = stream.bitPos;
    // The order and widths written here must match the reads in ProcessQueuedMessages: target,
    // enumeration, 32-bit entry, parameters, stack data, then padding to a whole byte.
    cHandleT<gcEntity>(this).Write(stream);
    message.GetOwnerHandle().Write(stream);
    stream.Write(static_cast<unsigned>(static_cast<uint32_t>(message.GetSubHandle())), 32, true);
    params.Write(stream);
    stackData.Write(stream);
    // Going back to the start removes the partial record, and the count is left alone, so the
    // reader meets complete records.
    if (stream.HasBufferOverflowed())
    {
        // The stream keeps its overflow state: later posts are dropped too
        // until processing empties it.
        stream.bitPos = start;
        return;
    }
    // Rounds up to the next byte: bit 61 becomes 64, and 64 stays 64.
    stream.bitPos = (stream.bitPos + 7) & ~7;
    ++s_nMsgQueue;
}

// Delivers the messages queued so far, in the order they were posted. It must not be called from a
// handler: the nested call would switch back to the stream still being read and empty it.
void gcEntity::ProcessQueuedMessages()
{
    const int count = s_nMsgQueue;
    cOutStream* full = s_pMsgQueue;
    // The reader spans the whole capacity rather than the written part, so it is the saved count
    // that ends the loop.
    cInStream reader(full->data, full->capacity);
    reader.fullFloats = full->fullFloats;
    // Posts made by the handlers below wait in the other stream.
    s_pMsgQueue = full == &s_msgQueueStream1 ? &s_msgQueueStream2 : &s_msgQueueStream1;
    // The other stream was read in an earlier pass, so it can be emptied before handlers post to
    // it. The count restarts with it.
    s_pMsgQueue->bitPos = 0;
    s_pMsgQueue->overflowed = false;
    s_nMsgQueue = 0;
    for (int i = 0; i < count; ++i)
    {
        cHandleT<gcEntity> target;
        cHandleT<cEnumeration> enumeration;
        unsigned entry = 0;
        mOCS transform;
        char16_t text[gcEventParams::kTextCapacity];
        gcEventParams params;
        // The transform and text need storage to be read into. These locals last for one record,
        // so handlers may not keep pointers to them.
        params.m_pTransform = &transform;
        params.m_pText = text;
        gcEventStackData stackData;
        target.Read(reader);
        enumeration.Read(reader);
        reader.Read(entry, 32, true);
        params.Read(reader);
        stackData.Read(reader);
        reader.bitPos = (reader.bitPos + 7) & ~7;
        // Records that run past the stream end the pass.
        if (reader.HasOverrun())
            break;
        gcEntity* entity = target.Get();
        const cEnumeration* messages = enumeration.Get();
        // The target or the enumeration may have gone since the post. The record has already been
        // read in full, so skipping it leaves the reader at the next one.
        if (!entity || !messages || entry == 0 || !messages->IsValid(cEnumeration::tSubHandle(entry), 0))
            continue;
        entity->Send(cEnumerationValue(messages, cEnumeration::tSubHandle(entry)), params, stackData);
    }
}

void gcEntity::PlaySound(int channel, cHandleT<eSoundEffect> effect, cTimeValue start, bool report,
                         eSound::tEventCallback callback, void* context, int value, int controller)
{
    if (channel < 0 || channel >= m_sounds.GetSize() || !m_sounds[channel])
        return;
    eSound* sound = m_sounds[channel];
    // The callback goes into a static shared by the sounds, so the latest one given replaces the
    // previous, while context and value belong to this sound. Without a callback the three stay as
    // they were.
    if (callback)
    {
        eSound::s_pCinematicEvent = callback;
        sound->m_pUserData = context;
        sound->m_nUserValue = value;
    }
    eSound::s_pEntityNotify = &gcEntity::OnSoundEvent;
    // Set before playback begins, so events raised while starting already find it. With report off
    // the target is null and OnSoundEvent returns at once.
    sound->m_pNotifyTarget = report ? this : nullptr;
    sound->PlaySoundEffect(effect, start, -1, controller);
    DirtyUpdateFinalFlag(kFinalSounds);
}

// An inactive entity ignores the request, and the unnamed flag has no effect.
void gcEntity::StopSound(int channel, bool)
{
    if (IsActive() && channel >= 0 && channel < m_sounds.GetSize() && m_sounds[channel])
        m_sounds[channel]->Stop(false);
}

void gcEntity::OnSoundEvent(eSound::eEventType type, void* target, int value)
{
    if (!target)
        return;
    // The target arrives as an untyped pointer, so whoever sets it must store a gcEntity, as
    // PlaySound does.
    gcEntity* entity = static_cast<gcEntity*>(target);
    entity->Send(type == eSound::kEventStarted ? kSoundStarted : kSoundEvent, gcEventParams(entity),
                 gcEventStackData(static_cast<float>(value)));
}

// Channels and the template's sound configs share the same index; bit 0x1 of the config's flags
// decides. An unresolved template or a channel out of range answers false.
bool gcEntity::IsSoundChannelReplicated(int channel) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (!entityTemplate || channel < 0 || channel >= entityTemplate->GetSoundConfigs().GetSize())
        return false;
    const gcEntitySoundConfig* config = entityTemplate->GetSoundConfigs()[channel];
    return config && (config->GetFlags() & 0x1) != 0;
}

void gcEntity::PlayAnimation(cHandleT<eAnimation> animation, float blend)
{
    if (m_pModel)
        m_pModel->PlayAnimation(0, animation, blend);
}

void gcEntity::ClearAnimation()
{
    if (m_pModel)
        m_pModel->ClearPrimaryAnimation();
}

// Reports the current animation of the first controller, the primary layer, or an empty handle if
// there is no model, controller or current state.
cHandleT<eAnimation> gcEntity::GetAnimation() const
{
    if (!m_pModel || m_pModel->GetAnimationControllers().GetSize() == 0)
        return cHandleT<eAnimation>();
    const eModelAnimationState* current = m_pModel->GetAnimationControllers()[0].m_pCurrent;
    return current ? current->m_animation : cHandleT<eAnimation>();
}

void gcEntity::OnAnimationCompleted(int layer)
{
    if (layer == 0)
    {
        SendSystemMessage(gcStateMessages::kAnimationFinished);
        return;
    }
    // A higher layer belongs to the partial body controllers that play on it
    // (their layer k - 1 plays on the model's layer k).
    if (layer < 0 || !IsLocallyControlled())
        return;
    // Several controllers may play on the same layer, so the search goes on after a match and each
    // one is told.
    for (int i = 0; i < m_partialControllers.GetSize(); ++i)
    {
        gcPartialEntityController* controller = m_partialControllers[i];
        if (controller && controller->IsA(gcPartialBodyController::Type()) &&
            static_cast<gcPartialBodyController*>(controller)->GetModelLayer() == layer)
            controller->SendSystemMessage(gcStateMessages::kAnimationFinished);
    }
}

// The model's notification carries no entity, so it is found through the model's owner; models
// owned by something else are ignored.
void gcEntity::StaticOnAnimationCompleted(eDynamicModel* model, int layer)
{
    cBase* owner = model ? model->GetOwner() : nullptr;
    if (owner && owner->IsA(Type()))
        static_cast<gcEntity*>(owner)->OnAnimationCompleted(layer);
}

void gcEntity::ActivatePartialController(const cEnumerationValue& name, bool on, cTimeValue time)
{
    // Several controllers can answer to one name. Passing the previous one back continues the
    // search after it, and null starts from the beginning. The update flag is raised just when a
    // match was found.
    for (gcPartialEntityController* controller = GetPartialController(name, nullptr, nullptr, true); controller;
         controller = GetPartialController(name, controller, nullptr, true))
    {
        controller->Activate(on, time);
        DirtyUpdateFlag(kUpdatePartialControllers);
    }
}
