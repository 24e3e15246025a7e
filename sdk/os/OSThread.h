#pragma once
// Console threads on host threads.
//
// A thread is created suspended and runs once it has been resumed as often as
// it was suspended. Suspending and resuming count: a resume that reaches a
// thread which has not suspended itself yet is kept, and its next
// OSSuspendThread returns at once. (Host threads really run in parallel, so a
// worker's "clear my busy flag, then suspend myself" can be overtaken by its
// owner's next resume; the count keeps that resume from being lost.)
//
// Priorities run from 0 (most urgent) to 31 (least urgent). The host scheduler
// does not honour them; they are recorded and read back, and OSYieldThread gives
// up the processor.
#include <cstdint>

struct OSThreadHost;

using OSThreadFunc = int (*)(void* arg);

struct OSThread
{
    OSThreadHost* host = nullptr; // host-side state; null until created
    int priority = 16;
    uint32_t attributes = 0;
};

constexpr int OS_PRIORITY_MIN = 0;
constexpr int OS_PRIORITY_MAX = 31;
constexpr uint32_t OS_THREAD_ATTR_DETACH = 1;

// Creates a suspended thread that will call func(arg). The stack arguments
// describe the console stack; host threads keep their own, of at least
// stackSize bytes (the host's default when that is larger). A detached
// thread releases its host state when func returns. False on a bad priority
// or when the host cannot create a thread.
bool OSCreateThread(OSThread* thread, OSThreadFunc func, void* arg, void* stackTop,
                    uint32_t stackSize, int priority, uint32_t attributes);

// Returns the suspend count before the call. A record may outlive its
// thread: resuming or suspending one whose thread has ended does nothing and
// answers 0.
int OSResumeThread(OSThread* thread);
// Suspends the given thread, which must be the calling one (a thread only
// ever suspends itself). Returns the suspend count before the call.
int OSSuspendThread(OSThread* thread);

// The calling thread's record. Threads not made by OSCreateThread (the main
// thread) get a record of their own on first use.
OSThread* OSGetCurrentThread();

int OSGetThreadPriority(const OSThread* thread);
bool OSSetThreadPriority(OSThread* thread, int priority);
void OSYieldThread();

// Consistency check of the thread queues; the host has none to check. Returns
// the number of threads the stand-in knows to be alive.
int OSCheckActiveThreads();
