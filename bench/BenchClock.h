#pragma once
// The two clocks a side-by-side benchmark reads: wall time, and the CPU time
// of the calling thread, which on a loaded machine leaves out the time the
// thread waited for a core.
#include <time.h>

#include <chrono>

struct BenchInstant
{
    double wall = 0.0; // seconds
    double cpu = 0.0;  // seconds of this thread's CPU time

    static BenchInstant Now()
    {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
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
BenchInstant BenchTime(F&& f)
{
    const BenchInstant t0 = BenchInstant::Now();
    f();
    return BenchInstant::Now() - t0;
}
