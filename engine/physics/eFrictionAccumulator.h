#pragma once
// The accumulated impulses of one contact group's friction rows (three) and
// rolling-friction row (the fourth), kept from step to step under the key of
// the pair's second sub-shape or the mesh tri-list.
#include "math/mVec3.h"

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

    // The tangential friction rows pick their directions afresh every step
    // (against the sliding velocity), so the two tangential impulses are
    // carried over as the impulse they made together: re-expressed along
    // the new directions before they warm-start the new rows. A new
    // accumulator has no directions and keeps its impulses.
    void Reorient(const mVec3& tangent, const mVec3& binormal)
    {
        if (m_hasDirections)
        {
            float impulse[3];
            for (int i = 0; i < 3; ++i)
                impulse[i] = m_tangent[i] * m_impulses[0] + m_binormal[i] * m_impulses[1];
            m_impulses[0] = impulse[0] * tangent.x + impulse[1] * tangent.y + impulse[2] * tangent.z;
            m_impulses[1] = impulse[0] * binormal.x + impulse[1] * binormal.y + impulse[2] * binormal.z;
        }
        m_tangent[0] = tangent.x;
        m_tangent[1] = tangent.y;
        m_tangent[2] = tangent.z;
        m_binormal[0] = binormal.x;
        m_binormal[1] = binormal.y;
        m_binormal[2] = binormal.z;
        m_hasDirections = true;
    }

    float m_impulses[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The directions the tangential impulses were last applied along, as
    // plain floats: the accumulators come from the pool at 4-byte alignment.
    float m_tangent[3] = {0.0f, 0.0f, 0.0f};
    float m_binormal[3] = {0.0f, 0.0f, 0.0f};
    bool m_hasDirections = false;
    int32_t m_key;
    eFrictionAccumulator* m_pNext = nullptr;
    uint16_t m_flags = 0;
};
