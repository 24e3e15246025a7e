#include "game/action/gcDoPlay2dSound.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "game/camera/gcStreamedCinematic.h"

C_REFLECTED_TYPE(gcDoPlay2dSound, "Play 2D Sound", 0xF9, &gcDoPlay2dSound::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoPlay2dSound::s_members[] = {
    gcNodeField<&gcDoPlay2dSound::m_op>(),
    gcNodeField<&gcDoPlay2dSound::m_soundEffect>(),
    gcNodeField<&gcDoPlay2dSound::m_time>(11),
    gcNodeField<&gcDoPlay2dSound::m_handle>(10),
    gcNodeField<&gcDoPlay2dSound::m_paramIndex>(10),
    gcNodeField<&gcDoPlay2dSound::m_paramValue>(10),
    gcNodeField<&gcDoPlay2dSound::m_bByEffect>(10),
    gcNodeField<&gcDoPlay2dSound::m_controller>(12),
};
constinit const gcNodeDescription gcDoPlay2dSound::s_frame =
    gcNodeDescribe(gcNodeVersions(8, 12), s_members, nullptr, &gcDoPlay2dSound::EndsAfterMembers);
GC_NODE_FRAME_DEFINE(gcDoPlay2dSound, gcAction)

namespace
{
// The controller whose remote speaker sounds the play: 0-3, else -1 (the
// main output only). Only the four remotes have speakers, so no other
// number reaches the mixer's per-remote tables.
int SpeakerOf(const gcDesiredValue& controller)
{
    if (!controller.GetValue())
        return -1;
    const int32_t index = cFloatToInt(controller.Evaluate());
    return index >= 0 && index < eSound::kNumControllers ? index : -1;
}

// By effect (effect set) every 2-D play of the effect, else the one play.
template <class One>
void OnTarget(const eSoundEffect* effect, eSound* sound, void (*every)(const eSoundEffect*), One one)
{
    if (effect)
        every(effect);
    else
        one(*sound);
}
} // namespace

float gcDoPlay2dSound::Evaluate() const
{
    const bool needsEffect = m_op == kPlay || m_op == kStreamedStatus || m_bByEffect;
    const eSoundEffect* effect = nullptr;
    eSound* sound = nullptr;
    if (needsEffect)
    {
        effect = m_soundEffect.Get(true);
        if (!effect)
            return 0.0f;
    }
    else
    {
        const auto value = static_cast<uint16_t>(static_cast<uint32_t>(cFloatToInt(m_handle.Evaluate())));
        sound = eSound2DHandle(value).Get();
        // A slot that plays nothing any more is idle, whatever it played.
        if (!sound || !sound->IsPlaying())
            return 0.0f;
    }

    float seconds = 0.0f;
    if (m_op == kPlay || m_op == kSetParam)
    {
        seconds = m_time.Evaluate();
        if (!(seconds >= 0.0f))
            seconds = 0.0f;
    }

    switch (m_op)
    {
    case kPlay:
    {
        const int controller = SpeakerOf(m_controller);
        // While a full-screen cinematic streams, the effect's own streamed
        // data is asked for but nothing waits on it.
        if (gcStreamedCinematic::IsFullscreenPlaying())
            static_cast<void>(effect->QueryStreamedStatus());
        const cTimeValue start(cFloatToInt(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND)));
        const eSound2DHandle handle = eSound::Play2D(effect, start, nullptr, nullptr, 0, -1, controller);
        return static_cast<float>(handle.GetValue());
    }
    case kStop:
        OnTarget(effect, sound, &eSound::Stop2D, [](eSound& one) { one.Stop(false); });
        return 0.0f;
    case kPause:
        OnTarget(effect, sound, &eSound::Pause2D, [](eSound& one) { one.Pause(); });
        return 0.0f;
    case kResume:
        OnTarget(effect, sound, &eSound::Resume2D, [](eSound& one) { one.Resume(); });
        return 0.0f;
    case kSetParam:
    {
        const float value = m_paramValue.Evaluate();
        const int index = cFloatToInt(m_paramIndex.Evaluate());
        if (effect)
            eSound::SetParam2D(effect, index, value, seconds);
        else
            sound->SetParam(index, value, seconds);
        return 0.0f;
    }
    case kStreamedStatus:
        return effect->QueryStreamedStatus();
    case kIsPlaying:
        if (effect)
            return eSound::IsPlaying2D(effect) ? 1.0f : 0.0f;
        return 1.0f;
    default:
        return 0.0f;
    }
}
