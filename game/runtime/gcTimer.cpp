#include "game/runtime/gcTimer.h"

#include "core/cMemPool.h"

#include <cstdint>

C_REFLECTED_TYPE(gcTimer, "Timer", 0xDD, &gcTimer::New, "Timers", "tim", 4)

gcTimer* gcTimer::s_pActiveTimers[kMaxActiveTimers] = {};
int gcTimer::s_nActiveTimers = 0;

void gcTimer::Activate(bool on, bool reset)
{
    if (!on)
    {
        m_nTimerFlags &= ~kRunning;
        return;
    }
    if (reset)
        m_elapsed = 0;
    if (!(m_nTimerFlags & kListed))
    {
        if (s_nActiveTimers >= kMaxActiveTimers)
            return;
        s_pActiveTimers[s_nActiveTimers++] = this;
        m_nTimerFlags |= kListed;
    }
    m_nTimerFlags |= kRunning;
}

bool gcTimer::LivesIn(const gcTimer* timer, const cMemPool* pool)
{
    const cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    return allocator && allocator->HoldsAddress(reinterpret_cast<uintptr_t>(timer));
}

void gcTimer::DeactivateAll(const cMemPool* pool)
{
    for (int i = 0; i < s_nActiveTimers; ++i)
    {
        if (LivesIn(s_pActiveTimers[i], pool))
            s_pActiveTimers[i]->Activate(false, false);
    }
    CleanActiveTimers();
}

void gcTimer::CleanActiveTimers()
{
    for (int i = 0; i < s_nActiveTimers;)
    {
        gcTimer* timer = s_pActiveTimers[i];
        if (timer->m_nTimerFlags & kRunning)
        {
            ++i;
            continue;
        }
        s_pActiveTimers[i] = s_pActiveTimers[--s_nActiveTimers];
        s_pActiveTimers[s_nActiveTimers] = nullptr;
        timer->m_nTimerFlags &= ~kListed;
    }
}
