#pragma once
// The working state of one blend node during one evaluation of an
// animation: two input slots, each holding a child record, a clip config or
// nothing. Records live in a fixed array on the evaluating caller's stack.
#include "core/cTimeValue.h"

#include <cstdint>

class eAnimationClipConfig;

struct eAnimationBlendNodeInfo
{
    cTimeValue length = 0;                 // the node's length in ticks
    float blendFraction;                   // 0.0: slot 0 .. 1.0: slot 1
    uint8_t flags;                         // the blend node's flags (bit 0: synchronised)
    bool keepsPartner[2];                  // the slot must not lose its partner
    eAnimationBlendNodeInfo* childInfos[2];
    const eAnimationClipConfig* configs[2];
    cTimeValue lengths[2] = {0, 0};        // the inputs' lengths
    cTimeValue localTimes[2] = {0, 0};     // with a config: the time in the clip to decode
    cTimeValue previousLocalTimes[2] = {0, 0}; // with a config: the clip time at the previous phase, -1 for none
    float weights[2];                      // with a config: its fade weight, 0 .. 1

    bool IsUsed(int slot) const { return childInfos[slot] || configs[slot]; }
    void ClearSlot(int slot)
    {
        childInfos[slot] = nullptr;
        configs[slot] = nullptr;
        lengths[slot] = 0;
        localTimes[slot] = 0;
        previousLocalTimes[slot] = -1;
        keepsPartner[slot] = false;
        weights[slot] = 0.0f;
    }
    // Slot to takes slot from's contents (of this record or another).
    void CopySlot(int to, const eAnimationBlendNodeInfo& source, int from)
    {
        childInfos[to] = source.childInfos[from];
        configs[to] = source.configs[from];
        lengths[to] = source.lengths[from];
        localTimes[to] = source.localTimes[from];
        previousLocalTimes[to] = source.previousLocalTimes[from];
        keepsPartner[to] = source.keepsPartner[from];
        weights[to] = source.weights[from];
    }
};
