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
// True while the thread has been suspended more often than resumed (a new
// thread is, until its first resume); false for one that has ended.
bool OSIsThreadSuspended(const OSThread* thread);
// True once the thread has ended (its function returned), and for a record
// that never had a thread.
bool OSIsThreadTerminated(const OSThread* thread);

// The calling thread's record. Threads not made by OSCreateThread (the main
// thread) get a record of their own on first use.
OSThread* OSGetCurrentThread();

int OSGetThreadPriority(const OSThread* thread);
bool OSSetThreadPriority(OSThread* thread, int priority);
// Gives up the processor. On the host a stand-in that knows the caller is
// waiting for it may instead hold the caller until its next event or a short
// timeout (see OSHostSetYieldHook).
void OSYieldThread();

// Host only. A stand-in whose callers poll it in a yield loop (the disc's
// command status) installs a hook that OSYieldThread calls first: it answers
// true when it has held the calling thread until something it waits for
// changed (or a short timeout passed), false to let the thread yield as
// usual. Null removes the hook.
using OSHostYieldHook = bool (*)();
void OSHostSetYieldHook(OSHostYieldHook hook);

// Consistency check of the thread queues; the host has none to check. Returns
// the number of threads the stand-in knows to be alive.
int OSCheckActiveThreads();

// Host only. Whether the process may run on one processor only (its affinity
// allows no more): a thread that spins for another then gives up the
// processor at every look, since the other cannot run beside it.
bool OSHostOnOneProcessor();

// Host only. Spins, pausing the core, until done(arg) answers true or the
// given microseconds have passed, and answers done(arg). A yield costs a
// system call, so beside other processors the first looks only spin (the
// other thread is most often running elsewhere); after them, or at once on
// one processor, it gives up the processor between looks, since the thread
// it waits for may share the core.
bool OSHostSpinFor(unsigned microseconds, bool (*done)(const void* arg), const void* arg);
// The same with done() a function object.
template <class Done>
bool OSHostSpinFor(unsigned microseconds, const Done& done)
{
    return OSHostSpinFor(microseconds, [](const void* arg) { return (*static_cast<const Done*>(arg))(); }, &done);
}

// Host only. In lockstep, OSResumeThread returns only once the resumed
// thread has suspended itself again (or ended): a worker's piece of work
// takes no time of the thread that started it, so a program whose time
// moves only with its own frames runs the same way every time. Not for
// interrupt-context callers, nor for a thread resuming itself. Off by
// default.
void OSHostSetLockstep(bool on);
bool OSHostIsLockstep();
