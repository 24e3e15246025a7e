/*
 * Plays animations made of clips, optionally mixed through a tree of blend nodes, and produces
 * weighted keys for a range of model nodes. GetKeys drives each step: it advances the phase, a
 * fraction of the root's length, builds temporary records for the active part of the tree, weights
 * every clip at that phase, then decodes and blends keys from the leaves up. The records live on
 * GetKeys' stack and are changed in place by the weighting pass, so the passes must run in that
 * order. The longest clip and the loop flag are cached, and UpdateCachedValues must run again when
 * the clip configs change.
 */
#include "engine/anim/eAnimation.h"

#include "core/cHostMargin.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/config/eConfigBase.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "math/mMath.h"

#include <cmath>

C_REFLECTED_TYPE(eAnimation, "Animation", 0x196, &eAnimation::New, "Animations", "ani", 5)

cDynamicMemPool eAnimation::s_animationPool("Animation", 0, cMemAllocator::kKindAux);

bool eAnimation::Initialize()
{
    // The configuration's default when there is none yet.
    constexpr int32_t kDefaultPoolSize = 0x8000;
    const int32_t recorded = eConfigBase::s_pInstance ? eConfigBase::s_pInstance->GetAnimationMemPoolSize()
                                                      : kDefaultPoolSize;
    // A recorded size of zero or less allocates nothing, and initialisation still reports success.
    if (recorded > 0)
        s_animationPool.GetAllocator()->AllocPoolMemory(cHostPoolSize(static_cast<uint32_t>(recorded)), nullptr);
    return true;
}

void eAnimation::Uninitialize()
{
    s_animationPool.GetAllocator()->FreePoolMemory();
}

cMemPool* eAnimation::GetPool()
{
    return &s_animationPool;
}

namespace
{
// Tick arithmetic wraps at 32 bits, as cTimeValue's does.
int WrapSub(int a, int b)
{
    // The subtraction is unsigned because signed overflow is undefined in C++.
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

// The smooth step: 0 at x <= 0 (or without a span d), 1 from x >= d.
float SmoothStep(int x, int d)
{
    if (d == 0 || x <= 0)
        return 0.0f;
    if (x >= d)
        return 1.0f;
    const float u = static_cast<float>(x) / static_cast<float>(d);
    // The curve is flat at both ends, so fades start and stop without a jump in speed. For x = 25
    // and d = 100, u is 0.25 and the result is 2.5 * 0.0625 = 0.15625.
    return (3.0f - 2.0f * u) * (u * u);
}

// A slot holding a clip config (its clip resolves).
void SetConfigSlot(eAnimationBlendNodeInfo* info, int slot, const eAnimationClipConfig* config,
                   const eAnimationClip* clip)
{
    // Clearing comes first so that nothing from an earlier use of the slot outlives the fields set
    // below. Both pointers must be non-null; the callers check them.
    info->ClearSlot(slot);
    info->configs[slot] = config;
    info->lengths[slot] = config->GetSpan();
    info->keepsPartner[slot] = clip->KeepsPartner();
}

// Blends one channel of other into one of keys (weights a and b).
template <class Value, class Interpolate>
void BlendChannel(Value& value, float& weight, const Value& otherValue, float otherWeight, float fraction,
                  Interpolate interpolate)
{
    const float a = weight;
    const float b = otherWeight;
    // A channel without weight in the other key leaves this one untouched, whatever the fraction.
    // It also ensures that m below is above zero before it divides.
    if (b <= 0.0f)
        return;
    // With no weight of its own, the channel takes the other value whole instead of mixing in a
    // meaningless one.
    if (a == 0.0f)
    {
        value = otherValue;
        weight = b;
        return;
    }
    // The fraction is corrected for unequal weights, so the weaker side pulls less. With fraction
    // 0.25, weights 1 and 1 give t = 0.25, weights 1 and 0.5 give 0.125, and weights 0.5 and 1
    // give 0.5 + 0.25 * 0.5 = 0.625. The result carries the larger weight.
    const float m = mMax(a, b);
    const float giveWay = 1.0f - a / m;
    const float t = giveWay + fraction * (b / m - giveWay);
    // The value is both input and output of the interpolation, so the input is a copy that writing
    // the output cannot disturb.
    const Value own = value;
    interpolate(value, own, otherValue, t);
    weight = m;
}
} // namespace

eAnimation::eAnimation(cBase* owner) : cObject(owner)
{
}

eAnimation::~eAnimation()
{
    m_clipConfigs.RemoveAll();
    m_blendNodes.RemoveAll();
    m_timedEvents.RemoveAll();
    m_ikIntervals.RemoveAll();
    m_startEvents.RemoveAll();
    m_updateEvents.RemoveAll();
    m_endEvents.RemoveAll();
    m_doneEvents.RemoveAll();
}

bool eAnimation::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 8, true);
    const uint32_t version = block.GetVersion();
    // Versions 2 to 8 are readable. On failure the block is skipped before returning.
    if (version < 2 || version > 8 || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }

    bool ok = true;
    if (version == 2)
    {
        // One clip, played with the defaults of a config.
        auto* config = static_cast<eAnimationClipConfig*>(eAnimationClipConfig::New(pool, this));
        // If the insertion fails, the config still belongs to this function and is deleted. The
        // clip read that follows is then short-circuited by ok, so the deleted config is not
        // touched.
        ok = config && m_clipConfigs.InsertAt(m_clipConfigs.GetSize(), config);
        if (!ok)
            delete config;
        ok = ok && block.Read(config->m_clip);
        block.Skip();
    }
    else
    {
        // The order of the reads is the order in the file, and the chain stops at the first
        // failure.
        ok = m_clipConfigs.Read(block) && m_blendNodes.Read(block) && block.CanHold(1, 3) && block.Read(m_flags) &&
             block.Read(m_rootBlendNode) && m_timedEvents.Read(block) && m_startEvents.Read(block) &&
             m_updateEvents.Read(block) && m_endEvents.Read(block) && m_doneEvents.Read(block);
        if (ok && version >= 4)
            ok = block.Read(m_transitionCategory);
        // GetTimedEvents stops at the first event past its range, so events must be in time order.
        // Data before version 6 is sorted here; the stable sort keeps events with equal times in
        // file order.
        if (ok && version < 6)
            m_timedEvents.StableSort(eCompareAnimationTimedEvent());
        if (ok && version >= 7)
            ok = m_ikIntervals.Read(block);
    }
    // Before version 8, bit 1 also implied bit 6, so it is set here for older data.
    if (ok && version < 8 && (m_flags & kFlagBit1))
        m_flags |= kFlagBit6;
    // This runs even when reading failed, so the cached index and loop flag agree with whatever
    // configs were loaded.
    Reset(pool, false);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eAnimation::Reset(cMemPool*, bool)
{
    UpdateCachedValues();
}

void eAnimation::UpdateCachedValues()
{
    // The flag is cleared first because the code below only sets it; a value loaded from the file
    // is thus replaced by one derived from the clips.
    m_flags &= static_cast<uint8_t>(~kFlagLoops);
    int best = -1;
    int longest = -1;
    for (int i = 0, n = m_clipConfigs.GetSize(); i < n; ++i)
    {
        const eAnimationClipConfig* config = m_clipConfigs[i];
        if (!config)
            continue;
        const int span = config->GetSpan();
        // Starting from -1 lets a clip of span 0 count, and the strict comparison keeps the first
        // of equals: spans 30, 50, 50 select index 1. With no configs the index stays -1.
        if (span > best)
        {
            best = span;
            longest = i;
        }
    }
    m_longestConfig = longest;
    // The longest config's clip alone decides whether the whole animation loops.
    const eAnimationClipConfig* config = GetLongestClipConfig();
    const eAnimationClip* clip = config ? config->GetClip() : nullptr;
    if (clip && clip->Loops())
        m_flags |= kFlagLoops;
}

void eAnimation::AssignCopy(const cBase* source)
{
    // A null source or one of another type is ignored silently, leaving this object unchanged.
    if (!source || !source->IsA(Type()))
        return;
    const eAnimation* other = static_cast<const eAnimation*>(source);
    cObject::operator=(*other);
    m_clipConfigs = other->m_clipConfigs;
    m_blendNodes = other->m_blendNodes;
    m_timedEvents = other->m_timedEvents;
    m_ikIntervals = other->m_ikIntervals;
    m_startEvents = other->m_startEvents;
    m_updateEvents = other->m_updateEvents;
    m_endEvents = other->m_endEvents;
    m_doneEvents = other->m_doneEvents;
    m_transitionCategory = other->m_transitionCategory;
    m_flags = other->m_flags;
    // The cached index is copied rather than recomputed, as it refers to the config array copied
    // above.
    m_longestConfig = other->m_longestConfig;
    m_rootBlendNode = other->m_rootBlendNode;
}

void eAnimation::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The arrays are walked through their common base. An array of references added to the class
    // needs an entry here, or its objects will not be visited.
    const cBaseArray* arrays[] = {&m_clipConfigs, &m_blendNodes,   &m_timedEvents, &m_ikIntervals,
                                  &m_startEvents, &m_updateEvents, &m_endEvents,   &m_doneEvents};
    for (const cBaseArray* array : arrays)
        for (int i = 0, n = array->GetSize(); i < n; ++i)
            cObject::VisitReference((*array)[i], mark, this, callback, user, pass);
    cObject::VisitReference(m_transitionCategory.Get(), mark, this, callback, user, pass);
}

const eAnimationClipConfig* eAnimation::GetLongestClipConfig() const
{
    // Covers the -1 stored when there is no config, as well as an index beyond the array.
    if (m_longestConfig < 0 || m_longestConfig >= m_clipConfigs.GetSize())
        return nullptr;
    return m_clipConfigs[m_longestConfig];
}

int eAnimation::GetLength() const
{
    const eAnimationClipConfig* config = GetLongestClipConfig();
    return config ? config->GetSpan() : 0;
}

void eAnimation::GetTimedEvents(int* count, const eAnimationEvent** events, float fromPhase, float toPhase,
                                bool toEnd) const
{
    // The count goes in as the capacity of the output array and comes out as the number of events
    // stored.
    const int capacity = *count;
    *count = 0;
    const eAnimationClipConfig* longest = GetLongestClipConfig();
    if (!longest)
        return;
    const float length = static_cast<float>(longest->GetSpan());
    int t0 = cFloatToInt(fromPhase * length);
    const int t1 = cFloatToInt(toPhase * length);
    int n = 0;
    const int size = m_timedEvents.GetSize();
    // With length 100, a step from phase 0.75 to 0.25 gives t0 = 75 and t1 = 25. This pass takes
    // events from 75 on, then t0 becomes 0 and the second pass takes those before 25.
    if (t1 < t0)
    {
        // Wrapped: the events to the end first, then those from the start.
        for (int i = 0; i < size; ++i)
        {
            const eAnimationEvent* event = m_timedEvents[i];
            if (event && event->GetTime() >= t0 && n < capacity)
                events[n++] = event;
        }
        t0 = 0;
    }
    for (int i = 0; i < size; ++i)
    {
        const eAnimationEvent* event = m_timedEvents[i];
        if (!event || event->GetTime() < t0)
            continue;
        // The range excludes t1, since the next step starts there and would otherwise report the
        // event twice. With toEnd set there is no upper limit, so an event on the very last tick
        // is also delivered.
        if (!toEnd && event->GetTime() >= t1)
            break;
        // Events beyond the capacity are dropped without notice.
        if (n < capacity)
            events[n++] = event;
    }
    *count = n;
}

int eAnimation::GetIkIntervals(int capacity, const eAnimationIkInterval** intervals, float phase,
                               const eDynamicModel* model) const
{
    const float length = static_cast<float>(GetLength()) * cTimeValue::SECONDS_PER_TICK;
    const eGeomTemplate* geomTemplate = model ? model->GetTemplate() : nullptr;
    // The blend times come from the model's template, so without a dynamic model template no
    // interval can be judged and none is returned.
    if (!geomTemplate || !geomTemplate->IsA(eDynamicModelTemplate::Type()))
        return 0;
    const cBaseArrayT<eDynamicModelIkTemplate>& templates =
        static_cast<const eDynamicModelTemplate*>(geomTemplate)->GetIkTemplates();
    const float t = phase * length;
    int n = 0;
    for (int i = 0, count = m_ikIntervals.GetSize(); i < count && n < capacity; ++i)
    {
        const eAnimationIkInterval* interval = m_ikIntervals[i];
        if (!interval)
            continue;
        const eDynamicModelIkTemplate* ik = nullptr;
        // The first template with the interval's id is used; an interval whose id the model does
        // not have is skipped.
        for (int j = 0, m = templates.GetSize(); j < m && !ik; ++j)
            if (templates[j] && templates[j]->GetIkId() == interval->GetIkId())
                ik = templates[j];
        if (!ik)
            continue;
        bool wrap = interval->GetStartPhase() > interval->GetEndPhase();
        // Active from the blend-in time before the start, so that the
        // controller has blended in when the phase reaches it.
        float begin = interval->GetStartPhase() * length - ik->GetBlendTimes()[0];
        const float end = interval->GetEndPhase() * length;
        // In a looping animation an early blend-in reaches back into the previous round. With
        // length 2 s, start phase 0.1 and blend-in 0.5 s, begin is -0.3 and becomes 1.7.
        if (Loops() && begin < 0.0f)
        {
            begin = begin + length;
            // When the lead-in reaches back as far as the end, begin is held at end, so the
            // wrapped test below accepts every time in the loop.
            if (begin <= end)
                begin = end;
            wrap = true;
        }
        // A wrapped interval is active outside the gap between end and begin: with end at 1.0 and
        // begin at 1.7, times up to 1.0 and from 1.7 on. Other intervals use the plain inclusive
        // range.
        if ((wrap && (t <= end || t >= begin)) || (begin <= t && t <= end))
            intervals[n++] = interval;
    }
    return n;
}

bool eAnimation::GetKeys(float* phase, cTimeValue dt, int firstNode, int endNode, const float* blendValues,
                         eAnimationClipKey* keys, int* numEvents, const eAnimationEvent** events,
                         cTimeValue doneLeadTime, bool* done, bool* valid) const
{
    // The phase, event count and done flag are both inputs and outputs, so their incoming values
    // are saved before being overwritten.
    const float previousPhase = *phase;
    const int capacity = *numEvents;
    const bool wasDone = *done;
    *numEvents = 0;
    *valid = true;
    // BlendNode decodes into arrays of kMaxKeys entries indexed by node, so this check keeps the
    // whole recursion within bounds.
    if (firstNode < 0 || endNode < firstNode || endNode > kMaxKeys)
        return false;

    // Child records are linked by pointers into this array, so the tree is valid only during this
    // call.
    eAnimationBlendNodeInfo infos[kMaxBlendNodeInfos];
    eAnimationBlendNodeInfo* root = &infos[0];
    if (m_blendNodes.GetSize() > 0)
    {
        if (m_rootBlendNode < 0 || m_rootBlendNode >= m_blendNodes.GetSize())
            return false;
        int count = 0;
        // A failure up to this point leaves the caller's phase and done flag unchanged.
        if (!BuildBlendNodeInfos(m_rootBlendNode, blendValues, infos, &count))
            return false;
    }
    else
    {
        // Without blend nodes only the first config plays, as a root with one filled slot, so the
        // rest of the function needs no special case.
        const eAnimationClipConfig* config = m_clipConfigs.GetSize() > 0 ? m_clipConfigs[0] : nullptr;
        const eAnimationClip* clip = config ? config->GetClip() : nullptr;
        if (!clip)
            return false;
        root->flags = 0;
        root->blendFraction = 0.0f;
        SetConfigSlot(root, 0, config, clip);
        root->ClearSlot(1);
        root->length = root->lengths[0];
    }

    float p = previousPhase;
    const int length = root->length;
    if (length > 0)
    {
        // With length 200 and a step of 50, phase 0.9 becomes 1.15; looping keeps the fraction
        // 0.15, otherwise it is held at 1.
        p = p + static_cast<float>(static_cast<int>(dt)) / static_cast<float>(length);
        p = Loops() ? p - std::trunc(p) : mClamp(p, 0.0f, 1.0f);
    }
    else if (dt > 0)
    {
        // With no length to divide by, a forward step goes straight to the end.
        p = 1.0f;
    }
    *phase = p;

    // The length is passed separately because the weighting may overwrite the root record. When no
    // clip contributes at this phase, the keys are left unwritten and valid is false, but the
    // function goes on and still returns true.
    if (CalcFinalWeights(root, root->length, p, previousPhase))
        BlendNode(p, firstNode, endNode, root, keys);
    else
        *valid = false;

    // Done is only decided for animations that do not loop, and once set it ends the call here
    // without events. It is reached ahead of the end by the lead time: with a length of 100 and a
    // lead of 20, from phase 0.8.
    if (!Loops() && dt > 0)
    {
        if (wasDone)
            return true;
        // The root's length after the weights: a collapse may have taken
        // its child's.
        const int finalLength = root->length;
        *done = finalLength <= 0 ||
                p >= mMax(0.0f, 1.0f - static_cast<float>(static_cast<int>(doneLeadTime)) /
                                           static_cast<float>(finalLength));
    }
    if (!wasDone && capacity > 0 && dt != 0)
    {
        int found = capacity;
        // Passing done as toEnd delivers all remaining events on the finishing step, even those
        // past the current phase, since later steps will not report them.
        GetTimedEvents(&found, events, previousPhase, p, *done);
        *numEvents = found;
    }
    return true;
}

bool eAnimation::BuildBlendNodeInfos(int node, const float* blendValues, eAnimationBlendNodeInfo* infos,
                                     int* count) const
{
    // Each visit takes a record, so this limit also ends the recursion if blend nodes refer to
    // each other in a circle.
    if (*count >= kMaxBlendNodeInfos || node < 0 || node >= m_blendNodes.GetSize())
        return false;
    // The record is taken before the inputs are visited, so a parent precedes its children and the
    // root is at index 0.
    eAnimationBlendNodeInfo* info = &infos[(*count)++];
    const eAnimationBlendNode* blendNode = m_blendNodes[node];
    if (!blendNode)
        return false;
    const cArray<eAnimationBlendNodeInput>& inputs = blendNode->GetInputs();
    const int n = inputs.GetSize();
    if (n == 0)
        return false;
    // Values outside the inputs' positions are held at the first or last one. The inputs must be
    // in ascending position for this and for the search below.
    const float v = mClamp(blendValues[node], inputs[0].position, inputs[n - 1].position);
    int pair = -1;
    for (int i = 0; i + 1 < n; ++i)
    {
        const float lo = inputs[i].position;
        const float hi = inputs[i + 1].position;
        // Pairs of zero width are passed over because the fraction divides by the width. For
        // positions 0, 1, 3 and value 2, the second pair is chosen with fraction 0.5. A node with
        // a single input has no pair and fails.
        if (hi > lo && lo <= v && v <= hi)
        {
            pair = i;
            break;
        }
    }
    if (pair < 0)
        return false;
    const float lo = inputs[pair].position;
    info->blendFraction = (v - lo) / (inputs[pair + 1].position - lo);
    info->flags = blendNode->GetFlags();

    // Inputs that yield nothing take no slot.
    info->ClearSlot(0);
    info->ClearSlot(1);
    int used = 0;
    // If the first input yields nothing, the second goes into slot 0, so a lone result is found
    // there.
    if (FillSlot(info, used, inputs[pair], blendValues, infos, count))
        ++used;
    if (FillSlot(info, used, inputs[pair + 1], blendValues, infos, count))
        ++used;
    if (used == 0)
        return false;

    const int l0 = info->lengths[0];
    const int l1 = info->lengths[1];
    // Synchronised inputs are stretched to a common length between their own: 100 and 200 at
    // fraction 0.25 give 125. Otherwise both run at their own speed and the longer one sets the
    // length.
    if (used == 2 && (info->flags & eAnimationBlendNode::kSynchronised))
        info->length = cFloatToInt(static_cast<float>(l0) + info->blendFraction * static_cast<float>(WrapSub(l1, l0)));
    else
        info->length = mMax(l0, l1);

    if (used == 2)
    {
        // At either end of the range one input has no influence and is dropped to save decoding
        // it, unless the dominant slot is marked as keeping its partner. At fraction 1 the
        // survivor moves to slot 0 and the fraction flips to about 0.
        if (std::fabs(info->blendFraction - 1.0f) <= 1e-5f && !info->keepsPartner[1])
        {
            info->CopySlot(0, *info, 1);
            info->blendFraction = 1.0f - info->blendFraction;
            info->ClearSlot(1);
        }
        else if (std::fabs(info->blendFraction) <= 1e-5f && !info->keepsPartner[0])
        {
            info->ClearSlot(1);
        }
    }
    if (!info->IsUsed(1) && info->childInfos[0])
    {
        // One child left: this record plays its inputs, keeping its length.
        const eAnimationBlendNodeInfo* child = info->childInfos[0];
        info->blendFraction = child->blendFraction;
        info->flags = child->flags;
        // Copying slot 0 replaces the link to the child, so the child's address was taken
        // beforehand.
        info->CopySlot(0, *child, 0);
        info->CopySlot(1, *child, 1);
    }
    return true;
}

bool eAnimation::FillSlot(eAnimationBlendNodeInfo* info, int slot, const eAnimationBlendNodeInput& input,
                          const float* blendValues, eAnimationBlendNodeInfo* infos, int* count) const
{
    if (input.isBlendNode)
    {
        // The recursive call puts the child at the current count before adding its own children,
        // so this index finds it afterwards.
        const int at = *count;
        if (!BuildBlendNodeInfos(input.index, blendValues, infos, count))
            return false;
        eAnimationBlendNodeInfo* child = &infos[at];
        // A child with two used slots must be blended on its own and is linked. One with a single
        // slot needs no blending, so that slot is copied up and the level disappears.
        if (child->IsUsed(0) && child->IsUsed(1))
        {
            info->ClearSlot(slot);
            info->childInfos[slot] = child;
            info->lengths[slot] = child->length;
            info->keepsPartner[slot] = child->keepsPartner[0] && child->keepsPartner[1];
        }
        else
        {
            info->CopySlot(slot, *child, 0);
        }
        return true;
    }
    // As with a failed child, the slot is not written on this path, so the caller can reuse it for
    // the next input.
    if (input.index >= m_clipConfigs.GetSize())
        return false;
    const eAnimationClipConfig* config = m_clipConfigs[input.index];
    const eAnimationClip* clip = config ? config->GetClip() : nullptr;
    if (!clip)
        return false;
    SetConfigSlot(info, slot, config, clip);
    return true;
}

bool eAnimation::CalcFinalWeights(eAnimationBlendNodeInfo* info, cTimeValue length, float phase,
                                  float previousPhase) const
{
    const bool synchronised = (info->flags & eAnimationBlendNode::kSynchronised) != 0;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (eAnimationBlendNodeInfo* child = info->childInfos[slot])
        {
            // Under a synchronised node the phase spans the child's own length; otherwise the
            // child shares the length passed from above. A child left with no contributing clip
            // loses its slot.
            if (!CalcFinalWeights(child, synchronised ? child->length : length, phase, previousPhase))
                info->ClearSlot(slot);
            continue;
        }
        const eAnimationClipConfig* config = info->configs[slot];
        if (!config)
            continue;
        const eAnimationClip* clip = config->GetClip();
        const int duration = clip ? static_cast<int>(clip->GetDuration()) : 0;
        const int offset = config->GetStartOffset();
        // Time is counted from the config's start offset: phase 0.5 of length 200 with offset 20
        // gives t = 80. It is negative before the clip starts.
        const int t = WrapSub(cFloatToInt(phase * static_cast<float>(static_cast<int>(length))), offset);
        const int tp = WrapSub(cFloatToInt(previousPhase * static_cast<float>(static_cast<int>(length))), offset);
        // The extent is how long the clip lasts on this timeline. A synchronised clip fills the
        // node's length after its offset; otherwise the time scale multiplies the duration, so
        // larger scales play slower.
        const int extent = synchronised ? WrapSub(info->length, offset)
                                        : (clip ? cFloatToInt(config->GetTimeScale() * static_cast<float>(duration))
                                                : 0);
        float weight = 0.0f;
        // Outside its extent a clip keeps weight 0 and loses its slot below.
        if (t >= 0 && t <= extent)
        {
            float rate = config->GetTimeScale();
            // The rate converts timeline ticks to clip ticks. A clip of 100 stretched to an extent
            // of 150 has rate 1.5, so t = 75 reads clip time 50.
            if (synchronised)
                rate = duration > 0 ? static_cast<float>(extent) / static_cast<float>(duration) : 1.0f;
            int local = 0;
            int previous = 0;
            if (rate > 0.0f)
            {
                local = cFloatToInt(static_cast<float>(t) / rate);
                previous = cFloatToInt(static_cast<float>(tp) / rate);
            }
            // A previous time outside the clip is replaced by -1, for instance when playback has
            // just entered it.
            if (previous < 0 || previous > duration)
                previous = -1;
            const int blendIn = config->GetBlendInTime();
            const int fadeIn = mMin(blendIn, extent);
            // The blend-in takes precedence when both fades do not fit. With extent 100, blend-in
            // 70 and blend-out 50, the fade-out is cut to 30. If the blend-in exceeds the extent,
            // this turns negative and no fade-out takes place.
            const int fadeOut = mMin(static_cast<int>(config->GetBlendOutTime()), WrapSub(extent, blendIn));
            // A fade of zero ticks satisfies neither comparison within the extent, so such a clip
            // has full weight from its first tick to its last.
            if (t < fadeIn)
                weight = SmoothStep(t, fadeIn);
            else if (t > WrapSub(extent, fadeOut))
                weight = SmoothStep(WrapSub(extent, t), fadeOut);
            else
                weight = 1.0f;
            info->localTimes[slot] = local;
            info->previousLocalTimes[slot] = previous;
        }
        if (weight == 0.0f)
            info->ClearSlot(slot);
        else
            info->weights[slot] = weight;
    }
    // A lone survivor belongs in slot 0, which BlendNode decodes first. Moving it exchanges the
    // sides, so a fraction of 0.3 becomes 0.7.
    if (!info->IsUsed(0) && info->IsUsed(1))
    {
        info->CopySlot(0, *info, 1);
        info->ClearSlot(1);
        info->blendFraction = 1.0f - info->blendFraction;
    }
    // With a single child there is nothing to blend at this level, so its record replaces this
    // one, length included.
    if (info->childInfos[0] && !info->IsUsed(1))
        *info = *info->childInfos[0];
    return info->IsUsed(0);
}

void eAnimation::DecodeSlot(float phase, int firstNode, int endNode, const eAnimationBlendNodeInfo* info, int slot,
                            eAnimationClipKey* keys) const
{
    if (const eAnimationBlendNodeInfo* child = info->childInfos[slot])
    {
        BlendNode(phase, firstNode, endNode, child, keys);
        return;
    }
    const eAnimationClipConfig* config = info->configs[slot];
    const eAnimationClip* clip = config ? config->GetClip() : nullptr;
    if (!clip)
    {
        // Zero weights tell BlendChannel to ignore these keys, or to replace them with the other
        // side's.
        for (int i = 0; i < endNode; ++i)
            keys[i].ClearWeights();
        return;
    }
    // The clip receives the weight computed for its slot, so fades reach the keys here and
    // BlendKeys then balances them against the other input.
    clip->GetKeys(info->localTimes[slot], info->previousLocalTimes[slot], info->weights[slot], firstNode, endNode,
                  keys);
}

void eAnimation::BlendNode(float phase, int firstNode, int endNode, const eAnimationBlendNodeInfo* info,
                           eAnimationClipKey* keys) const
{
    DecodeSlot(phase, firstNode, endNode, info, 0, keys);
    if (!info->IsUsed(1))
        return;
    // Each level of the recursion has its own second buffer, so decoding slot 1 cannot overwrite
    // the keys already decoded from slot 0.
    eAnimationClipKey otherKeys[kMaxKeys];
    DecodeSlot(phase, firstNode, endNode, info, 1, otherKeys);
    BlendKeys(firstNode, endNode, keys, otherKeys, info->blendFraction);
}

void eAnimation::BlendKeys(int firstNode, int endNode, eAnimationClipKey* keys, const eAnimationClipKey* otherKeys,
                           float fraction)
{
    const auto lerp = [](mVec3& out, const mVec3& a, const mVec3& b, float t) { out.Lerp(a, b, t); };
    const auto slerp = [](mQuat& out, const mQuat& a, const mQuat& b, float t) { out.Slerp(a, b, t); };
    for (int i = firstNode; i < endNode; ++i)
    {
        eAnimationClipKey& k = keys[i];
        const eAnimationClipKey& o = otherKeys[i];
        // The three channels carry separate weights, so a clip that animates only rotation leaves
        // position and scale to the other input. Rotations are interpolated spherically, the
        // others linearly.
        BlendChannel(k.position, k.positionWeight, o.position, o.positionWeight, fraction, lerp);
        BlendChannel(k.rotation, k.rotationWeight, o.rotation, o.rotationWeight, fraction, slerp);
        BlendChannel(k.scale, k.scaleWeight, o.scale, o.scaleWeight, fraction, lerp);
    }
}
