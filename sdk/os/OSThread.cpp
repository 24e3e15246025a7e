#include "sdk/os/OSThread.h"

#include "sdk/os/OSInterrupt.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>

struct OSThreadHost
{
    std::mutex mutex;
    std::condition_variable wake;
    int suspendCount = 1; // created suspended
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

void WaitUntilRunnable(OSThreadHost* host)
{
    std::unique_lock<std::mutex> lock(host->mutex);
    host->wake.wait(lock, [host] { return host->suspendCount <= 0; });
}

void* ThreadMain(void* arg)
{
    auto* host = static_cast<OSThreadHost*>(arg);
    WaitUntilRunnable(host);
    t_current = host->record;
    host->func(host->arg);
    // The record may be gone once func has returned: touch only host state.
    t_current = nullptr;
    std::lock_guard<std::mutex> hosts(H().mutex);
    H().live.erase(host);
    delete host;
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
    {
        std::lock_guard<std::mutex> lock(host->mutex);
        before = host->suspendCount--;
        host->wake.notify_all();
    }
    // In lockstep the caller goes on once the thread has suspended itself
    // again or ended. A thread cannot wait for itself, and interrupt-context
    // code (which holds the lock the thread may need) does not wait.
    if (s_lockstep.load(std::memory_order_acquire) && t_current != thread && !OSHostInterruptsDisabled())
    {
        H().changed.wait(hosts, [thread] {
            OSThreadHost* live = LiveHost(thread);
            if (!live)
                return true;
            std::lock_guard<std::mutex> lock(live->mutex);
            return live->suspendCount > 0;
        });
    }
    return before;
}

int OSSuspendThread(OSThread* thread)
{
    std::unique_lock<std::mutex> hosts(H().mutex);
    OSThreadHost* host = LiveHost(thread);
    if (!host)
        return 0;
    std::unique_lock<std::mutex> lock(host->mutex);
    const int before = host->suspendCount++;
    H().changed.notify_all();
    // The caller is the thread itself, so its state outlives the wait.
    hosts.unlock();
    host->wake.wait(lock, [host] { return host->suspendCount <= 0; });
    return before;
}

void OSHostSetLockstep(bool on)
{
    s_lockstep.store(on, std::memory_order_release);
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
    std::lock_guard<std::mutex> lock(host->mutex);
    return host->suspendCount > 0;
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
