#pragma once
// Reusable worker threads. A worker is created once, suspended; every Start
// runs its body (Run, then OnCompleted) once on the worker, which then
// suspends itself until the next Start. The owner waits for the end of a run
// by polling (WaitForFinish), lowering its own priority around each yield.
//
// Start only an idle worker (after construction or after WaitForFinish), and
// destroy it only while it is idle; destroying it ends its thread and waits
// until the thread has ended.
#include "sdk/os/OSThread.h"

#include <atomic>
#include <cstdint>

class cThreadBase
{
public:
    // Priority class: 0 the background loader (OS priority 31), 1 the other
    // workers (15), 2 (1); any other value counts as 1.
    enum cThreadPriority : int
    {
        kPriorityLoader = 0,
        kPriorityWorker = 1,
        kPriorityUrgent = 2,
    };

    static constexpr uint32_t kBusy = 0x1000;

    explicit cThreadBase(uint32_t flags) : m_flags(flags) {}
    cThreadBase(const cThreadBase&) = delete;
    cThreadBase& operator=(const cThreadBase&) = delete;

    // The OS thread record's address; 0 when the thread could not be created.
    virtual uintptr_t GetThreadId() const = 0;
    virtual void Start() = 0;
    virtual void WaitForFinish() = 0;
    virtual ~cThreadBase() = default;
    // The body, run on the worker.
    virtual void Run() = 0;
    // Called on the worker after each run.
    virtual void OnCompleted() {}

    bool IsBusy() const { return (m_flags.load(std::memory_order_acquire) & kBusy) != 0; }

protected:
    std::atomic<uint32_t> m_flags;
};

class cThread : public cThreadBase
{
public:
    static constexpr unsigned kDefaultStackSize = 0x10000;

    // The first argument is not used. A stack size of 0 means 64 KB. Without
    // a given stack, the stack comes from the aux platform heap (a given one
    // must come from there too: it is returned there).
    cThread(int, cThreadPriority priority, unsigned stackSize, void* stack, unsigned flags);
    ~cThread() override;

    uintptr_t GetThreadId() const override { return reinterpret_cast<uintptr_t>(m_thread); }
    // Does nothing on a worker whose thread could not be created.
    void Start() override;
    void WaitForFinish() override;

    static int ThreadFunc(void* thread);
    static int OSPriorityOf(int priorityClass);

    // The main thread: the one that ran the core start-up.
    static uintptr_t s_nPrimaryThreadId;

private:
    OSThread* m_thread = nullptr;
    OSThread m_record;
    void* m_stack = nullptr;
    std::atomic<bool> m_quit{false};
};
