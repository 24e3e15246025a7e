#include "sdk/os/OSThread.h"

#include "sdk/os/OSInterrupt.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>

struct OSThreadHost
{
    std::mutex mutex;
    std::condition_variable wake;
    // Written under the mutex; read without it by the thread itself while it
    // spins for its resume.
    std::atomic<int> suspendCount{1}; // created suspended
    bool sleeping = false;            // the thread waits on wake (under the mutex)
    OSThread* record = nullptr;
    OSThreadFunc func = nullptr;
    void* arg = nullptr;
};

namespace
{
// The host state of every thread that has not ended. A thread deletes its own
// state when it ends, while its record may still point at it (or be gone),
// so calls on a record find the state here first; the lock keeps the state
// alive while a call uses it.
//
// Never destroyed: a detached thread may end, and erase itself here, while
// static destructors run at process exit.
struct Hosts
{
    std::mutex mutex;
    std::unordered_set<OSThreadHost*> live;
    // Told whenever a thread suspends itself or ends (lockstep waits on it).
    std::condition_variable changed;
    int changedWaiters = 0; // threads waiting on changed (under the mutex)
    // Counts the suspensions and ends, read without the lock by a thread
    // that spins for one.
    std::atomic<uint64_t> changes{0};
};

std::atomic<bool> s_lockstep{false};

Hosts& H()
{
    static Hosts* s_hosts = new Hosts;
    return *s_hosts;
}

thread_local OSThread* t_current = nullptr;

// The record's state when its thread has not ended; call with H().mutex
// held. A pointer left behind by an ended thread never matches: the state now
// at that address (if any) belongs to a record that was given it since.
OSThreadHost* LiveHost(const OSThread* thread)
{
    OSThreadHost* host = thread ? thread->host : nullptr;
    return host && H().live.count(host) && host->record == thread ? host : nullptr;
}

// A worker handed a piece of work and the thread waiting for its end usually
// meet again within a few tens of microseconds (a frame's draw, the rest of
// a frame), far less than waking a sleeping host thread costs on a busy
// machine. So a waiter first spins this long, yielding the processor
// between looks so that the thread it waits for can run on the same core,
// and only then sleeps.
constexpr unsigned kSpinMicroseconds = 100;

// Called by the thread itself, so its state outlives the wait.
void WaitUntilRunnable(OSThreadHost* host)
{
    const auto resumed = [host] { return host->suspendCount.load(std::memory_order_acquire) <= 0; };
    if (OSHostSpinFor(kSpinMicroseconds, resumed))
        return;
    std::unique_lock<std::mutex> lock(host->mutex);
    host->sleeping = true;
    host->wake.wait(lock, [host] { return host->suspendCount.load(std::memory_order_relaxed) <= 0; });
    host->sleeping = false;
}

// Marks a suspension or an end; call with H().mutex held. Answers whether a
// thread waits on H().changed (to be told once the lock is released).
bool NoteChange()
{
    H().changes.fetch_add(1, std::memory_order_acq_rel);
    return H().changedWaiters > 0;
}

void* ThreadMain(void* arg)
{
    auto* host = static_cast<OSThreadHost*>(arg);
    WaitUntilRunnable(host);
    t_current = host->record;
    host->func(host->arg);
    // The record may be gone once func has returned: touch only host state.
    t_current = nullptr;
    bool tell;
    {
        std::lock_guard<std::mutex> hosts(H().mutex);
        H().live.erase(host);
        delete host;
        tell = NoteChange();
    }
    if (tell)
        H().changed.notify_all();
    return nullptr;
}
// Starts a detached host thread on host with a stack of at least stackSize
// bytes; false when the host refuses.
bool StartHostThread(OSThreadHost* host, uint32_t stackSize)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    size_t size = 0;
    bool ok = pthread_attr_getstacksize(&attr, &size) == 0 &&
              pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
    if (ok && stackSize > size)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        ok = pthread_attr_setstacksize(&attr, (size_t{stackSize} + page - 1) / page * page) == 0;
    }
    pthread_t thread;
    ok = ok && pthread_create(&thread, &attr, &ThreadMain, host) == 0;
    pthread_attr_destroy(&attr);
    return ok;
}
} // namespace

bool OSCreateThread(OSThread* thread, OSThreadFunc func, void* arg, void*, uint32_t stackSize, int priority,
                    uint32_t attributes)
{
    if (!thread || !func || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX)
        return false;
    auto* host = new OSThreadHost;
    host->record = thread;
    host->func = func;
    host->arg = arg;
    thread->host = host;
    thread->priority = priority;
    thread->attributes = attributes;
    std::lock_guard<std::mutex> hosts(H().mutex);
    H().live.insert(host);
    // Every host thread is detached: nothing joins console threads.
    if (!StartHostThread(host, stackSize))
    {
        H().live.erase(host);
        thread->host = nullptr;
        delete host;
        return false;
    }
    return true;
}

int OSResumeThread(OSThread* thread)
{
    std::unique_lock<std::mutex> hosts(H().mutex);
    OSThreadHost* host = LiveHost(thread);
    if (!host)
        return 0;
    int before;
    bool sleeping;
    {
        std::lock_guard<std::mutex> lock(host->mutex);
        before = host->suspendCount.fetch_sub(1, std::memory_order_acq_rel);
        sleeping = host->sleeping;
    }
    // Told outside its own lock, so that it does not wake only to wait for
    // it; the hosts' lock keeps the state alive.
    if (sleeping)
        host->wake.notify_all();
    // In lockstep the caller goes on once the thread has suspended itself
    // again or ended. A thread cannot wait for itself, and interrupt-context
    // code (which holds the lock the thread may need) does not wait.
    if (s_lockstep.load(std::memory_order_acquire) && t_current != thread && !OSHostInterruptsDisabled())
    {
        const auto settled = [thread] {
            OSThreadHost* live = LiveHost(thread);
            if (!live)
                return true;
            std::lock_guard<std::mutex> lock(live->mutex);
            return live->suspendCount.load(std::memory_order_relaxed) > 0;
        };
        // Spin for the next suspension or end of any thread, then look.
        const uint64_t seen = H().changes.load(std::memory_order_acquire);
        hosts.unlock();
        OSHostSpinFor(kSpinMicroseconds, [seen] { return H().changes.load(std::memory_order_acquire) != seen; });
        hosts.lock();
        ++H().changedWaiters;
        H().changed.wait(hosts, settled);
        --H().changedWaiters;
    }
    return before;
}

int OSSuspendThread(OSThread* thread)
{
    std::unique_lock<std::mutex> hosts(H().mutex);
    OSThreadHost* host = LiveHost(thread);
    if (!host)
        return 0;
    int before;
    {
        std::lock_guard<std::mutex> lock(host->mutex);
        before = host->suspendCount.fetch_add(1, std::memory_order_acq_rel);
    }
    const bool tell = NoteChange();
    // The caller is the thread itself, so its state outlives the wait.
    hosts.unlock();
    if (tell)
        H().changed.notify_all();
    WaitUntilRunnable(host);
    return before;
}

bool OSHostSpinFor(unsigned microseconds, bool (*done)(const void* arg), const void* arg)
{
    const int firstYield = OSHostOnOneProcessor() ? 1 : 4;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    for (int round = 1;; ++round)
    {
        for (int i = 0; i < 16; ++i)
        {
            if (done(arg))
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (round >= firstYield)
            std::this_thread::yield();
        if (std::chrono::steady_clock::now() >= end)
            return done(arg);
    }
}

bool OSHostOnOneProcessor()
{
    static const bool s_one = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) <= 1;
    }();
    return s_one;
}

void OSHostSetLockstep(bool on)
{
    s_lockstep.store(on, std::memory_order_release);
}

bool OSHostIsLockstep()
{
    return s_lockstep.load(std::memory_order_acquire);
}

OSThread* OSGetCurrentThread()
{
    if (!t_current)
    {
        thread_local OSThread s_adopted;
        t_current = &s_adopted;
    }
    return t_current;
}

bool OSIsThreadSuspended(const OSThread* thread)
{
    std::lock_guard<std::mutex> hosts(H().mutex);
    OSThreadHost* host = LiveHost(thread);
    if (!host)
        return false;
    return host->suspendCount.load(std::memory_order_acquire) > 0;
}

bool OSIsThreadTerminated(const OSThread* thread)
{
    std::lock_guard<std::mutex> hosts(H().mutex);
    return LiveHost(thread) == nullptr;
}

int OSGetThreadPriority(const OSThread* thread)
{
    return thread ? thread->priority : OS_PRIORITY_MAX;
}

bool OSSetThreadPriority(OSThread* thread, int priority)
{
    if (!thread || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX)
        return false;
    thread->priority = priority;
    return true;
}

namespace
{
std::atomic<OSHostYieldHook> s_yieldHook{nullptr};
}

void OSHostSetYieldHook(OSHostYieldHook hook)
{
    s_yieldHook.store(hook, std::memory_order_release);
}

void OSYieldThread()
{
    const OSHostYieldHook hook = s_yieldHook.load(std::memory_order_acquire);
    if (hook && hook())
        return;
    std::this_thread::yield();
}

int OSCheckActiveThreads()
{
    std::lock_guard<std::mutex> hosts(H().mutex);
    return static_cast<int>(H().live.size());
}
