#pragma once
// The two clocks a side-by-side benchmark reads: wall time, and CPU time,
// by default the calling thread's, which on a loaded machine leaves out the
// time the thread waited for a core (CLOCK_PROCESS_CPUTIME_ID counts every
// thread of the process, for work handed to another thread).
#include <time.h>

#include <chrono>

struct BenchInstant
{
    double wall = 0.0; // seconds
    double cpu = 0.0;  // seconds of CPU time

    static BenchInstant Now(clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID)
    {
        timespec cpu{};
        clock_gettime(cpuClock, &cpu);
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        return {std::chrono::duration<double>(wall).count(), double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9};
    }
    BenchInstant operator-(const BenchInstant& o) const { return {wall - o.wall, cpu - o.cpu}; }
    BenchInstant& operator+=(const BenchInstant& o)
    {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};

// Times one call of f.
template <class F>
BenchInstant BenchTime(F&& f, clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID)
{
    const BenchInstant t0 = BenchInstant::Now(cpuClock);
    f();
    return BenchInstant::Now(cpuClock) - t0;
}
