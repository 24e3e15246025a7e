#pragma once
// The accumulated impulses of one contact group's friction rows (three) and
// rolling-friction row (the fourth), kept from step to step under the key of
// the pair's second sub-shape or the mesh tri-list.
#include <cstddef>
#include <cstdint>

class cMemPool;

class eFrictionAccumulator
{
public:
    static constexpr uint16_t kFlagStale = 0x1;
    static constexpr uint16_t kFlagUsed = 0x2;
    static constexpr int kRollingImpulse = 3;

    explicit eFrictionAccumulator(int32_t key) : m_key(key) {}

    static void* operator new(size_t size, cMemPool* pool) noexcept;
    static void operator delete(void* p);
    static void operator delete(void* p, cMemPool*) { operator delete(p); }

    float m_impulses[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_key;
    eFrictionAccumulator* m_pNext = nullptr;
    uint16_t m_flags = 0;
};
