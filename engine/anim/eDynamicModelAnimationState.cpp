// A model's animation on a bit stream: one layer (its states in full, or in
// the compact form a receiver replays through its own playback rules) and
// the blend parameters (all three values of every entry, or only the
// target and rate of the entries marked for compact replication).
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cSaturate.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"

#include <cmath>

namespace
{
// Field widths of the records (integer bits, sign included, and fraction
// bits of the fixed-point fields).
constexpr int kLayerWeight[2] = {2, 8};
constexpr int kLayerRate[2] = {2, 14};
constexpr int kStateWeight[2] = {2, 8};
constexpr int kStateRate[2] = {2, 16};
constexpr int kPhase[2] = {2, 8};
constexpr int kTarget[2] = {9, 8};
constexpr int kRate[2] = {8, 8};
constexpr int kLeadTimeBits = 16;
constexpr int kFlagBits = 8;
constexpr int kPlayCountBits = 8;

float Finite(float v, float otherwise) { return std::isfinite(v) ? v : otherwise; }
float ClampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Writes what fn writes outside the stream's running CRC: the CRC is
// brought up to date and paused, and when it was being tracked it carries
// on from the end of what fn wrote.
template <class Fn>
void WriteOutsideCRC(cOutStream& out, Fn fn)
{
    const bool tracking = out.crcEnabled;
    out.PauseCRC();
    fn();
    if (tracking)
        out.EnableCRC(true);
}

// The configuration a compact blend record walks for template entry c:
// null when it does not resolve or carries no replicated entry.
const eAnimationBlendNodeConfig* CompactConfig(const eDynamicModelTemplate& t, int c)
{
    const eAnimationBlendNodeConfig* config = t.m_blendNodeConfigs[c].Get();
    return config && (config->GetFlags() & eAnimationBlendNodeConfig::kFlagReplicated) ? config : nullptr;
}

bool IsCompactEntry(const eAnimationBlendNodeConfig& config, int e)
{
    const eAnimationBlendNodeEntry* entry = config.GetSubObject(e);
    return entry && (entry->GetFlags() & eAnimationBlendNodeEntry::kFlagReplicated);
}
} // namespace

void eDynamicModel::WriteAnimationState(int layerIndex, cOutStream& stream, bool full) const
{
    if (layerIndex < 0 || layerIndex >= m_animationControllers.GetSize())
        return;
    const eModelAnimationController& layer = m_animationControllers[layerIndex];
    const eModelAnimationState* current = layer.m_pCurrent;
    if (full)
    {
        stream.Write(layer.m_weight, kLayerWeight[0], kLayerWeight[1], true);
        stream.Write(layer.m_weightRate, kLayerRate[0], kLayerRate[1], true);
        for (const eModelAnimationState* s = current; s; s = s->m_pNext == current ? nullptr : s->m_pNext)
        {
            stream.Write(true);
            s->m_animation.Write(stream);
            stream.Write(s->m_weight, kStateWeight[0], kStateWeight[1], true);
            stream.Write(s->m_weightRate, kStateRate[0], kStateRate[1], true);
            stream.Write(s->m_phase, true);
            stream.Write(static_cast<short>(static_cast<uint16_t>(static_cast<int>(s->m_doneLeadTime) & 0xFFFF)),
                         kLeadTimeBits, true);
            stream.Write(static_cast<unsigned>(s->m_flags), kFlagBits, true);
        }
        stream.Write(false);
        return;
    }
    const bool enabled = layer.m_weightRate > 0.0f;
    stream.Write(enabled);
    if (!enabled)
        return;
    stream.Write(current != nullptr);
    if (!current)
        return;
    stream.Write(static_cast<unsigned>(layer.m_playCount), kPlayCountBits, true);
    current->m_animation.Write(stream);
    // Peers whose animations differ only in phase give the same checksum.
    WriteOutsideCRC(stream, [&] { stream.Write(current->m_phase, kPhase[0], kPhase[1], true); });
}

bool eDynamicModel::ReadAnimationState(int layerIndex, cInStream& stream, bool full, bool apply)
{
    if (layerIndex < 0 || layerIndex >= m_animationControllers.GetSize())
        return true;
    if (!full)
    {
        bool enabled = false;
        stream.Read(enabled);
        if (stream.HasOverrun())
            return false;
        if (apply)
            EnableAnimationController(layerIndex, enabled, cTimeValue(-1));
        if (!enabled)
            return true;
        bool playing = false;
        stream.Read(playing);
        if (stream.HasOverrun())
            return false;
        if (!playing)
            return true;
        unsigned count = 0;
        stream.Read(count, kPlayCountBits, true);
        cHandleT<eAnimation> animation;
        animation.Read(stream);
        float phase = 0.0f;
        stream.Read(phase, kPhase[0], kPhase[1], true);
        if (stream.HasOverrun())
            return false;
        if (!apply || layerIndex >= m_animationControllers.GetSize())
            return true;
        // An unchanged count: the sender started nothing new, and the
        // receiver's own playback keeps the phase.
        const auto playCount = static_cast<uint8_t>(count & 0xFFu);
        if (playCount == m_animationControllers[layerIndex].m_playCount)
            return true;
        PlayAnimation(layerIndex, animation, ClampUnit(Finite(phase, 0.0f)));
        if (layerIndex < m_animationControllers.GetSize())
            m_animationControllers[layerIndex].m_playCount = playCount;
        return true;
    }

    if (apply)
    {
        DirtyUpdateFlag(kUpdatePose);
        FreeLayerStates(layerIndex);
    }
    float weight = 0.0f;
    float rate = 0.0f;
    stream.Read(weight, kLayerWeight[0], kLayerWeight[1], true);
    stream.Read(rate, kLayerRate[0], kLayerRate[1], true);
    if (stream.HasOverrun())
        return false;
    eModelAnimationController& layer = m_animationControllers[layerIndex];
    if (apply)
    {
        layer.m_weight = ClampUnit(Finite(weight, 0.0f));
        layer.m_weightRate = Finite(rate, 0.0f);
    }

    // The peer's "one more" bits are not trusted: at most kMaxReplicatedStates
    // states are kept, further ones are read and dropped, and the list ends
    // when the stream runs out.
    cMemPool* pool = eAnimation::GetPool();
    int kept = 0;
    bool more = false;
    stream.Read(more);
    while (more && !stream.HasOverrun())
    {
        cHandleT<eAnimation> animation;
        animation.Read(stream);
        float stateWeight = 0.0f;
        float stateRate = 0.0f;
        float phase = 0.0f;
        short leadTime = 0;
        unsigned flags = 0;
        stream.Read(stateWeight, kStateWeight[0], kStateWeight[1], true);
        stream.Read(stateRate, kStateRate[0], kStateRate[1], true);
        stream.Read(phase, true);
        stream.Read(leadTime, kLeadTimeBits, true);
        stream.Read(flags, kFlagBits, true);
        if (stream.HasOverrun())
            break;
        eModelAnimationState* s =
            apply && kept < kMaxReplicatedStates && pool ? cPoolNew<eModelAnimationState>(pool) : nullptr;
        if (s)
        {
            s->m_animation = animation;
            s->m_weight = ClampUnit(Finite(stateWeight, 0.0f));
            s->m_weightRate = Finite(stateRate, 0.0f);
            s->m_phase = ClampUnit(Finite(phase, 0.0f));
            s->m_doneLeadTime = cTimeValue(static_cast<int>(leadTime));
            s->m_flags = static_cast<uint8_t>(flags & 0xFFu);
            // A state whose inputs cannot be had keeps none: the pose
            // update then feeds its blend nodes zeros.
            BuildBlendInputs(s);
            // Appended at the old end: the sender's order comes back.
            eModelAnimationState*& current = layer.m_pCurrent;
            if (!current)
            {
                s->m_pNext = s;
                s->m_pPrev = s;
                current = s;
            }
            else
            {
                eModelAnimationState* oldest = current->m_pPrev;
                s->m_pNext = current;
                s->m_pPrev = oldest;
                oldest->m_pNext = s;
                current->m_pPrev = s;
            }
            ++kept;
            DirtyUpdateFlag(kUpdatePose);
        }
        stream.Read(more);
    }
    return !stream.HasOverrun();
}

void eDynamicModel::WriteAnimationBlendNodeState(cOutStream& stream, bool full) const
{
    if (full)
    {
        for (int c = 0; c < m_blendNodeStates.GetSize(); ++c)
            for (int e = 0; e < m_blendNodeStates[c].GetSize(); ++e)
            {
                const eModelBlendNodeState& s = m_blendNodeStates[c][e];
                stream.Write(s.m_weight, true);
                stream.Write(s.m_targetWeight, true);
                stream.Write(s.m_weightRate, true);
            }
        return;
    }
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (!t)
        return;
    for (int c = 0; c < t->m_blendNodeConfigs.GetSize(); ++c)
    {
        const eAnimationBlendNodeConfig* config = CompactConfig(*t, c);
        if (!config)
            continue;
        for (int e = 0; e < config->GetSize(); ++e)
        {
            if (!IsCompactEntry(*config, e))
                continue;
            // A configuration that came after the model's Reset has no
            // states yet: its entries go out at rest.
            const bool held = c < m_blendNodeStates.GetSize() && e < m_blendNodeStates[c].GetSize();
            const eModelBlendNodeState s = held ? m_blendNodeStates[c][e] : eModelBlendNodeState();
            stream.Write(s.m_targetWeight, kTarget[0], kTarget[1], true);
            stream.Write(s.m_weightRate, kRate[0], kRate[1], true);
        }
    }
}

bool eDynamicModel::ReadAnimationBlendNodeState(cInStream& stream, bool full, bool apply)
{
    if (full)
    {
        for (int c = 0; c < m_blendNodeStates.GetSize(); ++c)
            for (int e = 0; e < m_blendNodeStates[c].GetSize(); ++e)
            {
                float weight = 0.0f;
                float target = 0.0f;
                float rate = 0.0f;
                stream.Read(weight, true);
                stream.Read(target, true);
                stream.Read(rate, true);
                if (stream.HasOverrun())
                    return false;
                // A value that is not a number would reach the blend
                // nodes' input search: the entry keeps its own.
                if (!apply || !std::isfinite(weight) || !std::isfinite(target) || !std::isfinite(rate))
                    continue;
                eModelBlendNodeState& s = m_blendNodeStates[c][e];
                s.m_weight = weight;
                s.m_targetWeight = target;
                s.m_weightRate = rate;
            }
        if (apply)
            DirtyUpdateFlag(kUpdatePose);
        return true;
    }
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (!t)
        return true;
    for (int c = 0; c < t->m_blendNodeConfigs.GetSize(); ++c)
    {
        const eAnimationBlendNodeConfig* config = CompactConfig(*t, c);
        if (!config)
            continue;
        for (int e = 0; e < config->GetSize(); ++e)
        {
            if (!IsCompactEntry(*config, e))
                continue;
            float target = 0.0f;
            float rate = 0.0f;
            stream.Read(target, kTarget[0], kTarget[1], true);
            stream.Read(rate, kRate[0], kRate[1], true);
            if (stream.HasOverrun())
                return false;
            if (!apply || !std::isfinite(target))
                continue;
            // A parameter at rest is set at once; a moving one resumes its
            // move at the receiver's own speed. A rate that is not a
            // positive number is taken as at rest, and the time saturates.
            cTimeValue time = 0;
            if (std::isfinite(rate) && rate > 0.0f)
                time = cTimeValue(cSaturate<int32_t>(1.0f / rate));
            SetAnimationBlendNodeWeight(config->Get(e), target, time);
        }
    }
    return true;
}
