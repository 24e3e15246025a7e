#pragma once
// One animation layer of a dynamic model: its newest playing state (the
// head of the layer's ring of states), its weight and how fast that moves,
// and how many animations it was told to play.
#include <cstdint>

class eModelAnimationState;

class eModelAnimationController
{
public:
    eModelAnimationState* m_pCurrent = nullptr;
    float m_weight = 0.0f;
    // Per tick; the layer is enabled while this is above 0.
    float m_weightRate = 0.0f;
    uint8_t m_playCount = 0;
};

// The state of one blend parameter of a model (one entry of a blend-node
// configuration of its template).
class eModelBlendNodeState
{
public:
    float m_weight = 0.0f;
    float m_targetWeight = 0.0f;
    // Per tick; 0 when not moving.
    float m_weightRate = 0.0f;
};
