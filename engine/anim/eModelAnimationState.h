#pragma once
// One animation playing on a layer of a dynamic model. The states of a
// layer form a ring: the layer's current state is the newest, following
// m_pNext leads to ever older states and back to it, so the current
// state's m_pPrev is the oldest. So far the fields the transition lookup
// reads.
#include "core/cHandle.h"

class eAnimation;

class eModelAnimationState
{
public:
    cHandleT<eAnimation> m_animation;
    eModelAnimationState* m_pNext = nullptr; // next older
    eModelAnimationState* m_pPrev = nullptr; // next newer
    float m_weight = 0.0f;                   // crossfade weight, 0 to 1
    float m_phase = 0.0f;                    // play position, 0 to 1
};
