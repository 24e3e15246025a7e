#pragma once
// An animation ("Animations", "ani"): what a dynamic model plays on one of
// its animation layers. It places clips on its own timeline (clip configs),
// may blend them through a tree of one-dimensional blend nodes driven by
// blend values, carries timed and untimed events, names the IK controllers
// that are active during parts of it and belongs to a transition category.
// A playing animation is addressed by its phase, 0 to 1 of its length: the
// span of its longest config. Read-only once loaded.
//
// Evaluation (GetKeys) builds a working tree of at most kMaxBlendNodeInfos
// records on the stack on every call, works out which clips carry which
// weight at the new phase, decodes them and blends their keys into one key
// per node; it allocates nothing. A tree that needs more records (a cycle,
// or one deeper than the records allow) fails, as does a root node outside
// the blend nodes; an input index outside the configs or the nodes yields
// nothing. At most kMaxKeys nodes are blended.
#include "core/cBaseArray.h"
#include "core/cHandlePairT.h"
#include "core/cObject.h"
#include "core/cStableSort.h"
#include "core/cSubHandleT.h"
#include "core/cTimeValue.h"
#include "engine/anim/eAnimationBlendNode.h"
#include "engine/anim/eAnimationBlendNodeInfo.h"
#include "engine/anim/eAnimationClipConfig.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eAnimationEvent.h"
#include "engine/anim/eAnimationIkInterval.h"
#include "engine/anim/eAnimationTransitionTable.h"

#include <cstdint>

class cDynamicMemPool;
class cMemPool;
class eDynamicModel;

// An owning array of events that can be put in time order with a stable
// sort, so that events of equal time keep their stored order.
class eAnimationEventArray : public cBaseArrayT<eAnimationEvent>
{
public:
    explicit eAnimationEventArray(cBase* owner = nullptr) : cBaseArrayT<eAnimationEvent>(owner) {}
    template <class Less>
    void StableSort(const Less& less)
    {
        if (m_pData)
            cStableSort(m_pData, GetSize(), less);
    }
};

class eAnimation : public cObject
{
    C_REFLECTED_CLASS(eAnimation, cObject)
public:
    using tTransitionCategory = cHandlePairT<eAnimationTransitionTable, cSubHandleT<eAnimationTransitionCategory>>;

    // Flag bits.
    static constexpr uint8_t kFlagLoops = 0x01;     // from the longest config's clip
    static constexpr uint8_t kFlagBit1 = 0x02;      // carried
    static constexpr uint8_t kFlagBit6 = 0x40;      // carried; set with bit 1 in files before version 8

    static constexpr int kMaxBlendNodeInfos = 32;
    static constexpr int kMaxKeys = 125;

    explicit eAnimation(cBase* owner = nullptr);

    // The pool of the models' animation states ("Animation", aux heap): it
    // has no memory until Initialize gives it the configuration's size (the
    // default without a configuration), with the host margin; a size of 0
    // leaves it without. Always true. Uninitialize takes the memory back.
    static bool Initialize();
    static void Uninitialize();
    static cMemPool* GetPool();
    static cDynamicMemPool s_animationPool;

    // Empties the eight arrays (deleting their elements).
    ~eAnimation() override;

    // A block of versions 2 to 8. Version 2 holds one clip reference, which
    // becomes a single config with the defaults; later versions hold the
    // configs, blend nodes, flags, root node, the five event arrays, from
    // version 4 the transition category, from version 7 the IK intervals.
    // Timed events of files before version 6 are put in time order. Then
    // Reset. Another version, or a failing object part, is passed over and
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Recomputes the cached values.
    void Reset(cMemPool* pool, bool keep) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The longest config (the first of the largest span; -1 when there is no
    // config) and the loop bit (its clip loops).
    void UpdateCachedValues();

    // The span of the longest config in ticks; 0 without one.
    int GetLength() const;

    // Fills events (capacity *count on entry) with the timed events whose
    // time lies in [fromPhase, toPhase) of the length (wrapping when toPhase
    // is below fromPhase; to the end when toEnd), in time order, and sets
    // *count to how many it wrote. Nothing without a longest config.
    void GetTimedEvents(int* count, const eAnimationEvent** events, float fromPhase, float toPhase,
                        bool toEnd) const;
    // Writes the intervals active at phase for the model (at most capacity)
    // and answers their number. An interval becomes active its IK
    // template's blend-in time before its start.
    int GetIkIntervals(int capacity, const eAnimationIkInterval** intervals, float phase,
                       const eDynamicModel* model) const;

    // Advances *phase by dt and evaluates the animation there into keys of
    // nodes firstNode .. endNode - 1 (blendValues: one per blend node).
    // *numEvents holds the capacity of events on entry and the number of
    // timed events passed on return; *done tells whether a non-looping
    // animation is done (from doneLeadTime before its end); *valid is false
    // when nothing carries weight at the new phase (keys untouched). False,
    // with *phase and the keys unchanged, *numEvents 0 and *valid true, when
    // the animation cannot be evaluated or the node range is not 0 <=
    // firstNode <= endNode <= kMaxKeys.
    bool GetKeys(float* phase, cTimeValue dt, int firstNode, int endNode, const float* blendValues,
                 eAnimationClipKey* keys, int* numEvents, const eAnimationEvent** events, cTimeValue doneLeadTime,
                 bool* done, bool* valid) const;
    // Builds the record of blend node `node` in infos[*count] (incrementing
    // *count) and those of the nodes it uses. False when the node cannot be
    // blended or the records run out.
    bool BuildBlendNodeInfos(int node, const float* blendValues, eAnimationBlendNodeInfo* infos, int* count) const;
    // Local times and fade weights at phase; prunes inputs without weight.
    // False when nothing in the record carries weight.
    bool CalcFinalWeights(eAnimationBlendNodeInfo* info, cTimeValue length, float phase, float previousPhase) const;
    // Decodes and blends the record into keys.
    void BlendNode(float phase, int firstNode, int endNode, const eAnimationBlendNodeInfo* info,
                   eAnimationClipKey* keys) const;
    // Blends otherKeys into keys by fraction, channel by channel: a side with
    // less weight gives way to the other.
    static void BlendKeys(int firstNode, int endNode, eAnimationClipKey* keys, const eAnimationClipKey* otherKeys,
                          float fraction);

    const cBaseArrayT<eAnimationClipConfig>& GetClipConfigs() const { return m_clipConfigs; }
    const cBaseArrayT<eAnimationBlendNode>& GetBlendNodes() const { return m_blendNodes; }
    const cBaseArrayT<eAnimationEvent>& GetTimedEvents() const { return m_timedEvents; }
    const cBaseArrayT<eAnimationIkInterval>& GetIkIntervals() const { return m_ikIntervals; }
    const cBaseArrayT<eAnimationEvent>& GetStartEvents() const { return m_startEvents; }
    const cBaseArrayT<eAnimationEvent>& GetUpdateEvents() const { return m_updateEvents; }
    const cBaseArrayT<eAnimationEvent>& GetEndEvents() const { return m_endEvents; }
    const cBaseArrayT<eAnimationEvent>& GetDoneEvents() const { return m_doneEvents; }
    const tTransitionCategory& GetTransitionCategory() const { return m_transitionCategory; }
    uint8_t GetFlags() const { return m_flags; }
    bool Loops() const { return (m_flags & kFlagLoops) != 0; }
    int GetLongestConfig() const { return m_longestConfig; }
    int GetRootBlendNode() const { return m_rootBlendNode; }

    // Arrays and fields for code that builds animations.
    cBaseArrayT<eAnimationClipConfig> m_clipConfigs{this};
    cBaseArrayT<eAnimationBlendNode> m_blendNodes{this};
    eAnimationEventArray m_timedEvents{this};
    cBaseArrayT<eAnimationIkInterval> m_ikIntervals{this};
    cBaseArrayT<eAnimationEvent> m_startEvents{this};
    cBaseArrayT<eAnimationEvent> m_updateEvents{this};
    cBaseArrayT<eAnimationEvent> m_endEvents{this};
    cBaseArrayT<eAnimationEvent> m_doneEvents{this};
    tTransitionCategory m_transitionCategory;
    uint8_t m_flags = 0;
    // An int rather than a byte, so that an animation of more than 127
    // configs names its longest one.
    int m_longestConfig = 0;
    int16_t m_rootBlendNode = 0;

private:
    // The longest config, or null when the index names none.
    const eAnimationClipConfig* GetLongestClipConfig() const;
    // Fills a slot of info from input `input` of a node; false when the
    // input yields nothing.
    bool FillSlot(eAnimationBlendNodeInfo* info, int slot, const eAnimationBlendNodeInput& input,
                  const float* blendValues, eAnimationBlendNodeInfo* infos, int* count) const;
    // Decodes one used slot of a record into keys.
    void DecodeSlot(float phase, int firstNode, int endNode, const eAnimationBlendNodeInfo* info, int slot,
                    eAnimationClipKey* keys) const;
};
