#pragma once
// One animation playing on a layer of a dynamic model. The states of a
// layer form a ring: the layer's current state is the newest, following
// m_pNext leads to ever older states and back to it, so the current
// state's m_pPrev is the oldest. States live in the animation pool, and so
// does the array of their blend inputs.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/anim/eModelBlendNodeIndex.h"

#include <cstdint>

class eAnimation;

class eModelAnimationState
{
public:
    // Flag bits.
    static constexpr uint8_t kFlagStarted = 0x1; // start events fired
    static constexpr uint8_t kFlagEnded = 0x2;   // end events fired
    static constexpr uint8_t kFlagDone = 0x4;

    cHandleT<eAnimation> m_animation;
    eModelAnimationState* m_pNext = nullptr; // next older
    eModelAnimationState* m_pPrev = nullptr; // next newer
    float m_weight = 0.0f;                   // crossfade weight, 0 to 1
    float m_weightRate = 0.0f;               // per tick
    float m_phase = 0.0f;                    // play position, 0 to 1
    // The animation counts as done this long before its end.
    cTimeValue m_doneLeadTime = 0;
    // One per blend node of the animation: the model's parameter driving it.
    cArray<eModelBlendNodeIndex> m_blendInputs;
    uint8_t m_flags = 0;
};
