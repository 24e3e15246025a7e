/*
 * Runs one mixer operation on a sound group or a DSP bus, chosen by m_op. The member table
 * describes the stored operands for versions 2 to 6, and the traits of the DSP list and the group
 * adapt blocks that hold an older layout. Evaluate resolves and checks just the operands the
 * chosen operation needs, and its mixer calls come last, in the switch, so a refused operand means
 * none of them is made.
 */
#include "game/action/gcDoAudioBusOp.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioDSPBus.h"
#include "engine/audio/eSoundGroup.h"

C_REFLECTED_TYPE(gcDoAudioBusOp, "Sound Group Op", 0x30C, &gcDoAudioBusOp::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoAudioBusOp::s_members[] = {
    gcNodeField<&gcDoAudioBusOp::m_op>(),
    gcNodeField<&gcDoAudioBusOp::m_dsps>(),
    gcNodeField<&gcDoAudioBusOp::m_bus>(4),
    gcNodeField<&gcDoAudioBusOp::m_soundGroup>(),
    gcNodeField<&gcDoAudioBusOp::m_level>(),
    gcNodeField<&gcDoAudioBusOp::m_reservedValue>(3, 5),
    gcNodeField<&gcDoAudioBusOp::m_fadeTime>(),
};
constinit const gcNodeDescription gcDoAudioBusOp::s_frame = gcNodeDescribe(gcNodeVersions(2, 6), s_members);
GC_NODE_FRAME_DEFINE(gcDoAudioBusOp, gcAction)

bool gcNodeFrame::Traits<gcAudioBusDSPList>::Read(void* m, cReadBlock& block, cMemPool*)
{
    auto& list = *static_cast<gcAudioBusDSPList*>(m);
    if (block.GetVersion() >= gcAudioBusDSPList::kCountedFrom)
        return block.Read(static_cast<cArray<cHandleT<eSoundDSP>>&>(list));
    // A version 2 block has a bare handle with no count, so the list is first made exactly one
    // entry long, and its size is confirmed before list[0] is used.
    list.RemoveAll();
    list.SetSize(1);
    if (list.GetSize() != 1)
        return false;
    return block.Read(list[0]);
}

void gcNodeFrame::Traits<gcAudioBusDSPList>::Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback,
                                                   void* user, unsigned pass)
{
    const auto& list = *static_cast<const gcAudioBusDSPList*>(m);
    for (int i = 0; i < list.GetSize(); ++i)
        cObject::VisitReference(list[i].Get(), mark, from, callback, user, pass);
}

void gcAudioBusGroup::ResetToDefault()
{
    SetRelationship(nullptr);
    m_helper = gcDesiredSoundGroupHelper();
    m_helper.m_primary = kDefaultPrimary;
}

bool gcNodeFrame::Traits<gcAudioBusGroup>::Read(void* m, cReadBlock& block, cMemPool* pool)
{
    auto& group = *static_cast<gcAudioBusGroup*>(m);
    if (block.GetVersion() >= gcAudioBusGroup::kStoredFrom)
    {
        group.Read(block.GetFile(), pool);
        return true;
    }
    // The older operand must still be consumed, or the next member would start inside it: version
    // 4 resets and skips, version 5 reads a group.
    group.ResetToDefault();
    return gcDesiredValue::SkipRead(block);
}

namespace
{
// Seconds as whole ticks, truncated toward zero (saturating).
int32_t Ticks(float seconds)
{
    return cFloatToInt(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
}
} // namespace

float gcDoAudioBusOp::Evaluate() const
{
    const int32_t op = m_op;
    const bool groupOp = op >= kSetGroupVolume && op <= kGetGroupPlayingSounds;
    // An operation with no case, such as 1 or 9, still passes through the bus and chain checks
    // before default answers 0.0.
    const bool chainOp = !groupOp && op != kSetDSPLevel; // 0, 1 and anything outside 2-7

    eAudioDSPBus* bus = nullptr;
    if (!groupOp)
    {
        // The bus number is unsigned, so this one comparison bounds the index before the pointer
        // is formed.
        if (m_bus >= static_cast<uint32_t>(eAudio::kNumDSPBusses))
            return 0.0f;
        bus = &eAudio::s_dspBusses[m_bus];
    }
    // One null entry refuses the whole chain, while an empty list passes.
    if (chainOp)
        for (int i = 0; i < m_dsps.GetSize(); ++i)
            if (!m_dsps[i].Get())
                return 0.0f;

    float level = 0.0f;
    if (op == kSetDSPLevel || op == kSetGroupVolume || op == kSetGroupReverbLevel)
    {
        level = m_level.Evaluate();
        // The negated form also refuses NaN, which fails both comparisons; 0.0 and 1.0 themselves
        // pass.
        if (!(level >= 0.0f && level <= 1.0f))
            return 0.0f;
    }

    cHandleT<eSoundGroup> group;
    if (groupOp)
    {
        group = cHandleT<eSoundGroup>(m_soundGroup.Get(true));
        if (!group.Get())
            return 0.0f;
    }

    cTimeValue fade;
    if (op == kSetGroupVolume || op == kPauseGroup || op == kResumeGroup)
    {
        const int32_t ticks = Ticks(m_fadeTime.Evaluate());
        // A negative time shorter than one tick has already truncated to 0 and passes as no fade.
        if (ticks < 0)
            return 0.0f;
        fade = cTimeValue(ticks);
    }

    switch (op)
    {
    case kAttachDSPs:
    {
        // With count 0 the test below is skipped, so AttachDSPs is called even on a bus that has a
        // chain; with count 2 and one DSP already there, nothing is attached.
        const int count = m_dsps.GetSize();
        // A chain goes only onto a bus that carries none, and only whole: a
        // bus holds no more than its slots.
        if (count > 0 && (bus->m_nDSPCount > 0 || count > eAudioDSPBus::kMaxDSPs))
            return 0.0f;
        bus->AttachDSPs(count, m_dsps.GetData());
        return 0.0f;
    }
    case kSetDSPLevel:
        bus->SetDSPLevel(level);
        return 0.0f;
    case kSetGroupVolume:
        eAudio::SetGroupVolume(group, level, fade);
        return 0.0f;
    case kPauseGroup:
        eAudio::PauseGroup(group, fade, false);
        return 0.0f;
    case kResumeGroup:
        eAudio::ResumeGroup(group, fade, false);
        return 0.0f;
    case kSetGroupReverbLevel:
        eAudio::SetGroupReverbLevel(group, level);
        return 0.0f;
    case kGetGroupPlayingSounds:
        return static_cast<float>(eAudio::GetGroupPlayingSounds(group));
    default:
        return 0.0f;
    }
}
