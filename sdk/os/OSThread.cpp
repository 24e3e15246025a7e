#include "sdk/os/OSThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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
std::atomic<int> s_liveThreads{0};
thread_local OSThread* t_current = nullptr;

void WaitUntilRunnable(OSThreadHost* host)
{
    std::unique_lock<std::mutex> lock(host->mutex);
    host->wake.wait(lock, [host] { return host->suspendCount <= 0; });
}

void ThreadMain(OSThreadHost* host)
{
    WaitUntilRunnable(host);
    t_current = host->record;
    host->func(host->arg);
    // The record may be gone once func has returned: touch only host state.
    t_current = nullptr;
    delete host;
    s_liveThreads.fetch_sub(1);
}
} // namespace

bool OSCreateThread(OSThread* thread, OSThreadFunc func, void* arg, void*, uint32_t, int priority,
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
    // Every host thread is detached: nothing joins console threads.
    try
    {
        std::thread t(ThreadMain, host);
        t.detach();
    }
    catch (const std::system_error&)
    {
        thread->host = nullptr;
        delete host;
        return false;
    }
    s_liveThreads.fetch_add(1);
    return true;
}

int OSResumeThread(OSThread* thread)
{
    OSThreadHost* host = thread ? thread->host : nullptr;
    if (!host)
        return 0;
    // Woken under the lock: a thread that then ends frees its host state,
    // which must not be touched once the lock is given back.
    std::lock_guard<std::mutex> lock(host->mutex);
    const int before = host->suspendCount--;
    host->wake.notify_all();
    return before;
}

int OSSuspendThread(OSThread* thread)
{
    OSThreadHost* host = thread ? thread->host : nullptr;
    if (!host)
        return 0;
    std::unique_lock<std::mutex> lock(host->mutex);
    const int before = host->suspendCount++;
    host->wake.wait(lock, [host] { return host->suspendCount <= 0; });
    return before;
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

void OSYieldThread()
{
    std::this_thread::yield();
}

int OSCheckActiveThreads()
{
    return s_liveThreads.load();
}
