/*
 * Counts time for the active timers and runs their script events on start, update, stop and
 * completion. Activate enters a timer in a fixed program-wide array, UpdateAll advances the
 * running ones, and CleanActiveTimers takes out those that have stopped. The running and listed
 * bits are separate: a stopped timer keeps its place until the clean-up, so entries do not move
 * while a pass walks the array. The array holds plain pointers, so DeactivateAll has to run before
 * a pool with timers is released.
 */
#include "game/runtime/gcTimer.h"

#include "core/cMemPool.h"
#include "game/script/gcReadBlockOf.h"

#include <cstdint>

C_REFLECTED_TYPE(gcTimer, "Timer", 0xDD, &gcTimer::New, "Timers", "tim", 4)

gcTimer* gcTimer::s_pActiveTimers[kMaxActiveTimers] = {};
int gcTimer::s_nActiveTimers = 0;

// Run picks an event by its eTimerEvent value and Read loads them in array order, so the order
// here must agree with both the enum and the stored data.
gcTimer::gcTimer(cBase* owner)
    : cObject(owner), m_events{gcEvent(this, "OnStarted"), gcEvent(this, "OnUpdated"), gcEvent(this, "OnStopped"),
                               gcEvent(this, "OnCompleted")}
{
}

bool gcTimer::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, kVersion, [&](cReadBlock& block) {
        uint32_t flags = 0;
        uint32_t duration = 0;
        if (!cObject::Read(file, pool) || !block.Read(flags) || !block.Read(duration))
            return false;
        // Run-time bits in the file are dropped: a loaded timer becomes active only through
        // Activate.
        m_nTimerFlags = flags & ~kRunTimeFlags;
        m_duration = cTimeValue(static_cast<int>(duration));
        for (gcEvent& event : m_events)
        {
            if (!event.Read(file, pool))
                return false;
        }
        return true;
    });
}

void gcTimer::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* timer = static_cast<const gcTimer*>(source);
    cObject::AssignCopy(source);
    for (int i = 0; i < kNumTimerEvents; ++i)
        m_events[i] = timer->m_events[i];
    // The run-time bits stay this timer's own, because the copy does not change its place in the
    // active list.
    m_nTimerFlags = (timer->m_nTimerFlags & ~kRunTimeFlags) | (m_nTimerFlags & kRunTimeFlags);
    m_elapsed = timer->m_elapsed;
    m_duration = timer->m_duration;
}

void gcTimer::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (gcEvent& event : m_events)
        cObject::VisitReference(&event, mark, this, callback, user, pass);
}

void gcTimer::Run(eTimerEvent event, float first, float second) const
{
    const gcEvent& script = m_events[event];
    if (!script.IsEmpty())
        script.Apply(gcEventParams(const_cast<gcTimer*>(this)), gcEventStackData(first, second, 0.0f, 0.0f));
}

void gcTimer::Activate(bool on, bool reset)
{
    if (!on)
    {
        if (!IsRunning())
            return;
        Run(kStopped, 0.0f, 0.0f);
        m_nTimerFlags &= ~kRunning;
        return;
    }
    if (reset)
        m_elapsed = 0;
    if (!IsListed())
    {
        // A full list returns before the running bit is set and without a started event, though a
        // requested reset of the elapsed time has already happened.
        if (s_nActiveTimers >= kMaxActiveTimers)
            return;
        s_pActiveTimers[s_nActiveTimers++] = this;
        m_nTimerFlags |= kListed;
    }
    if (IsRunning())
        return;
    // Set before the event runs, so the script sees a running timer and can stop it again.
    m_nTimerFlags |= kRunning;
    Run(kStarted, m_elapsed.GetSeconds(), m_duration.GetSeconds());
}

void gcTimer::UpdateAll(cTimeValue step)
{
    // The count is read afresh each time: timers that the events start join
    // this pass.
    for (int i = 0; i < s_nActiveTimers; ++i)
    {
        gcTimer* timer = s_pActiveTimers[i];
        if (!timer->IsRunning() || step == 0)
            continue;
        timer->m_elapsed += step;
        // Reaching the duration exactly still counts as an update. With duration 80 and step 40,
        // the timer updates at 40 and 80 and completes at 120; a repeating one then restarts from
        // 0 and the extra 40 is lost.
        if (timer->m_elapsed > timer->m_duration)
        {
            if (timer->m_nTimerFlags & kRepeat)
                timer->m_elapsed = 0;
            else
                timer->Activate(false, false);
            timer->Run(kCompleted, 0.0f, timer->m_duration.GetSeconds());
        }
        else
        {
            timer->Run(kUpdated, timer->m_elapsed.GetSeconds(), timer->m_duration.GetSeconds());
        }
    }
    CleanActiveTimers();
}

bool gcTimer::LivesIn(const gcTimer* timer, const cMemPool* pool)
{
    // Only the address is compared, so the timer is not read; without a pool or an allocator the
    // answer is false.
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
        // The index stays put because the entry moved in has not been tested yet. With A stopped
        // and B and C running, C takes slot 0, the count drops to 2 and C is tested next. A
        // stopped last entry is copied onto itself and then cleared.
        s_pActiveTimers[i] = s_pActiveTimers[--s_nActiveTimers];
        s_pActiveTimers[s_nActiveTimers] = nullptr;
        timer->m_nTimerFlags &= ~kListed;
    }
}
