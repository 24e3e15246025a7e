#include "core/cThread.h"

#include "core/cPlatformMalloc.h"

uintptr_t cThread::s_nPrimaryThreadId = 0;

int cThread::OSPriorityOf(int priorityClass)
{
    switch (priorityClass)
    {
    case kPriorityLoader:
        return 31;
    case kPriorityUrgent:
        return 1;
    default:
        return 15;
    }
}

cThread::cThread(int, cThreadPriority priority, unsigned stackSize, void* stack, unsigned flags)
    : cThreadBase(flags)
{
    if (stackSize == 0)
        stackSize = kDefaultStackSize;
    m_stack = stack ? stack : cPlatformMalloc(stackSize, 16, true);
    // Without a stack there is no thread; such a worker ignores Start.
    if (!m_stack)
        return;
    m_record = OSThread{};
    if (OSCreateThread(&m_record, &cThread::ThreadFunc, this, static_cast<char*>(m_stack) + stackSize, stackSize,
                       OSPriorityOf(priority), OS_THREAD_ATTR_DETACH))
        m_thread = &m_record;
}

cThread::~cThread()
{
    m_quit.store(true, std::memory_order_release);
    Start(); // wakes the worker, which sees quit and ends
    WaitForFinish();
    // Joined: no thread of the program runs on past the worker that made it
    // (not even through the end of the program).
    while (m_thread && !OSIsThreadTerminated(m_thread))
        OSYieldThread();
    cPlatformFree(m_stack, true);
}

void cThread::Start()
{
    if (!m_thread)
        return;
    m_flags.fetch_or(kBusy, std::memory_order_acq_rel);
    OSCheckActiveThreads();
    OSResumeThread(m_thread);
}

void cThread::WaitForFinish()
{
    while (IsBusy())
    {
        OSThread* self = OSGetCurrentThread();
        const int priority = OSGetThreadPriority(self);
        OSSetThreadPriority(self, 31);
        OSYieldThread();
        OSSetThreadPriority(self, priority);
    }
}

int cThread::ThreadFunc(void* arg)
{
    auto* self = static_cast<cThread*>(arg);
    for (;;)
    {
        if (self->m_quit.load(std::memory_order_acquire))
        {
            // The owner may free the object as soon as the bit is clear.
            self->m_flags.fetch_and(~kBusy, std::memory_order_acq_rel);
            return 0;
        }
        self->Run();
        self->OnCompleted();
        OSThread* thread = self->m_thread;
        self->m_flags.fetch_and(~kBusy, std::memory_order_acq_rel);
        // The next Start resumes here (or has already, and this returns at once).
        OSSuspendThread(thread);
    }
}
