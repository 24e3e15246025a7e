#pragma once
// The accumulated normal impulse of one contact of a collision pair, kept
// from step to step while the narrow phase keeps finding the same contact
// feature, so that the solver starts from last step's impulse.
#include "engine/collision/eContactFeature.h"

#include <cstddef>
#include <cstdint>

class cMemPool;

class eContactAccumulator
{
public:
    // Flag bits.
    static constexpr uint16_t kFlagStale = 0x1; // not found again in this step (yet)
    static constexpr uint16_t kFlagUsed = 0x2;  // taken by a contact of this step

    explicit eContactAccumulator(const eContactFeature& feature) : m_feature(feature) {}

    // From the pool's allocator, 4-byte aligned; null when it is full.
    static void* operator new(size_t size, cMemPool* pool) noexcept;
    // Back to the pool that owns the block.
    static void operator delete(void* p);
    static void operator delete(void* p, cMemPool*) { operator delete(p); }

    float m_impulse = 0.0f;
    eContactFeature m_feature;
    eContactAccumulator* m_pNext = nullptr;
    uint16_t m_flags = 0;
};
