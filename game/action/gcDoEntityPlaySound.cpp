/*
 * Drives one sound channel of an entity: play, stop, move a parameter or ask whether it plays.
 * Evaluate settles the entity, the channel number and this machine's right to act before it looks
 * at the mode. Operands are evaluated only in the modes that use them, so a stop or a question
 * never runs the time expression.
 */
#include "game/action/gcDoEntityPlaySound.h"

#include "engine/audio/eSound.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntityPlaySound, "Entity Play Sound", 0x14F, &gcDoEntityPlaySound::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoEntityPlaySound::s_members[] = {
    gcNodeField<&gcDoEntityPlaySound::m_nMode>(5),
    gcNodeField<&gcDoEntityPlaySound::m_entity>(5),
    gcNodeField<&gcDoEntityPlaySound::m_channel>(5),
    gcNodeField<&gcDoEntityPlaySound::m_soundEffect>(5),
    gcNodeField<&gcDoEntityPlaySound::m_time>(6),
    gcNodeField<&gcDoEntityPlaySound::m_paramIndex>(5),
    gcNodeField<&gcDoEntityPlaySound::m_paramValue>(5),
    gcNodeField<&gcDoEntityPlaySound::m_bRouteEvents>(7),
    gcNodeField<&gcDoEntityPlaySound::m_controller>(8),
};
constinit const gcNodeDescription gcDoEntityPlaySound::s_frame = gcNodeDescribe(
    gcNodeVersions(3, 8), gcDoEntityPlaySound::s_members, nullptr, &gcDoEntityPlaySound::EndsAfterMembers);
GC_NODE_FRAME_DEFINE(gcDoEntityPlaySound, gcAction)

int gcDoEntityPlaySound::GetController() const
{
    if (!gcEntityAction::IsSet(m_controller))
        return -1;
    const int controller = gcEntityAction::GetInt(m_controller);
    // The range is checked after the conversion to a whole number: with four controllers 3.9 gives
    // 3, -0.5 gives 0 and 4 gives -1.
    return controller >= 0 && controller < eSound::kNumControllers ? controller : -1;
}

eSound* gcDoEntityPlaySound::Channel(const gcEntity& entity, int channel)
{
    // Checked here because the channel number comes from a script operand; both callers handle the
    // null.
    return channel >= 0 && channel < entity.GetNumSoundChannels() ? entity.GetSoundChannel(channel) : nullptr;
}

float gcDoEntityPlaySound::Evaluate() const
{
    // The entity is not required to be locally controlled, since channels that are not replicated
    // are played on every machine.
    gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    const int channel = gcEntityAction::GetInt(m_channel);
    // This stands before the switch and so covers the question too: for a replicated channel of an
    // entity controlled elsewhere the answer is 0, even while it is heard here.
    if (!entity->IsLocallyControlled() && entity->IsSoundChannelReplicated(channel))
        return 0.0f;
    // Negative times (and NaN) are taken as 0.
    const auto seconds = [this] {
        const float time = m_time.Evaluate();
        return time > 0.0f ? time : 0.0f;
    };
    switch (m_nMode)
    {
    case kModePlay:
    {
        eSoundEffect* effect = m_soundEffect.Get(true);
        if (!effect)
            return 0.0f;
        // Taken ahead of the call, so the speaker operand is evaluated before the time operand.
        const int controller = GetController();
        entity->PlaySound(channel, cHandleT<eSoundEffect>(effect), cTimeValue::FromSeconds(seconds()), m_bRouteEvents,
                          nullptr, nullptr, 0, controller);
        return 0.0f;
    }
    case kModeStop:
        entity->StopSound(channel, true);
        return 0.0f;
    case kModeSetParam:
        // Without an emitter none of the three operands is evaluated.
        if (eSound* sound = Channel(*entity, channel))
        {
            // Time, value, index: the order the operands are evaluated in.
            const float time = seconds();
            // Time and value are held in locals because C++ does not fix the order in which the
            // arguments of one call are evaluated.
            const float value = m_paramValue.Evaluate();
            sound->SetParam(gcEntityAction::GetInt(m_paramIndex), value, time);
        }
        return 0.0f;
    case kModeIsPlaying:
    {
        const eSound* sound = Channel(*entity, channel);
        return sound && sound->IsPlaying() ? 1.0f : 0.0f;
    }
    default:
        return 0.0f;
    }
}
