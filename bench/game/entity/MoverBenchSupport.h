#pragma once
// What the controller movement benchmarks share: objects made in a pool and
// registered with the manager, and the steering state each mover starts
// with (desired heading and travel direction, turn damping, speed scales).
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntityControllerCommonState.h"

#include <cstddef>

template <class T>
T* MakeRegisteredObject(cMemPool* pool, cBase* owner = nullptr)
{
    T* object = static_cast<T*>(T::New(pool, owner));
    cManager::Add(object);
    return object;
}

// Mover i's steering state: headings that differ from mover to mover, the
// speed scale half way to its target.
inline void SetBenchMoverSteering(gcEntityControllerCommonState& common, size_t i)
{
    common.m_desiredWorldHPR = mVec3(static_cast<float>(i % 90), 0.0f, 0.0f);
    common.m_desiredMoveHeading = static_cast<float>(i % 180);
    common.m_turnDamping = mVec3(0.9f, 0.0f, 0.0f);
    common.m_moveHeadingHold = 0.25f;
    common.m_speedScale = 0.5f;
    common.m_speedScaleTarget = 1.0f;
    common.m_speedScaleBlend = 0.9f;
}
