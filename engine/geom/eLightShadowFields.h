#pragma once
// The shadow settings that the omni, spot and surface kind templates store
// alike, in this order: the one buffer's type, size and softness and the two
// shadow biases.
#include "core/cReadBlock.h"

#include <cstdint>

struct eLightShadowFields
{
    // 0 none, 1 cached, 2 drawn every frame.
    int32_t m_nShadowBufferType = 0;
    int32_t m_nShadowBufferSize = 128;
    bool m_bSoftShadow = false;
    float m_fShadowBias1 = -0.001f;
    float m_fShadowBias2 = 0.4f;

    // The stored run: the buffer type, the soft byte (non-zero is true), the
    // buffer size, a dropped word when asked, then the two biases. False when
    // the data ends first; the fields may then be part read, so readers read
    // into a copy.
    bool Read(cReadBlock& block, bool droppedWord)
    {
        uint32_t dropped = 0;
        return block.Read(m_nShadowBufferType) && block.Read(m_bSoftShadow) && block.Read(m_nShadowBufferSize) &&
               (!droppedWord || block.Read(dropped)) && block.Read(m_fShadowBias1) && block.Read(m_fShadowBias2);
    }
};
