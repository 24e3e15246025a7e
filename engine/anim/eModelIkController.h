#pragma once
// The IK controller of one IK control of a model's mesh: whether it is
// wanted and how far it is blended in, and its ring of at most four target
// states (the current one blends in, the others out).
#include "math/mOCS.h"

#include <cstdint>

class eModelIkState;

class eModelIkController
{
public:
    enum : uint16_t
    {
        kEnabled = 0x1,
        kActive = 0x2,
        kFromInterval = 0x4,
        kKeepUpdating = 0x8,
        kSearchAgain = 0x10,
        kNewTarget = 0x20,
    };

    // Back to the values after construction. The ring's states belong to
    // the animation pool; a controller is reset only with its ring empty.
    void Reset() { *this = eModelIkController(); }

    uint16_t m_flags = 0;
    mOCS m_frame = mOCS::Identity();
    float m_weight = 0.0f;
    float m_blendInRate = 0.0f;
    float m_blendOutRate = 0.0f;
    float m_retargetElapsed = -1.0f;
    float m_retargetTime = -1.0f;
    eModelIkState* m_pTargetStates = nullptr;
    eModelIkState* m_pCurrentState = nullptr;
    int32_t m_numTargetStates = 0;
};
