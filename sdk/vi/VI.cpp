#include "sdk/vi/VI.h"

#include "sdk/os/OSInterrupt.h"
#include "sdk/os/OSTime.h"
#include "sdk/vi/VICapture.h"
#include "sdk/vi/VIHost.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

struct Registers
{
    void* frameBuffer;
    bool black;
    const GXRenderModeObj* mode;
};

struct State
{
    // Settings the caller made, those flushed and waiting for the retrace,
    // and those the display shows.
    Registers pending{};
    Registers flushed{};
    bool haveFlushed = false;
    Registers shown{nullptr, true, nullptr};
    bool dimming = false;
    uint32_t flushes = 0;
    uint32_t framesShown = 0;

    std::atomic<uint32_t> retraceCount{0};
    VIRetraceCallback pre = nullptr;
    VIRetraceCallback post = nullptr;

    // Host settings.
    VIClockMode clockMode = VIClockMode::RealTime;
    uint32_t dtvStatus = 0;
    VIRetraceHook hook = nullptr;
    void* hookContext = nullptr;

    // Manual clock: retraces so far, to keep a manual time base in step.
    uint64_t manualRetraces = 0;

    // Real-time clock: retrace n happens at epoch + n periods.
    Clock::time_point epoch = Clock::now();
    uint64_t retracesSinceEpoch = 0;
};

State& S()
{
    static State s;
    return s;
}

// The state is shared with the retrace handler, so every call, the render
// thread's and the main thread's alike, holds the interrupt lock while it
// reads or changes it, as console code disables interrupts around such data.
// A retrace's callbacks run inside it and may call back into the library.
using Hold = OSHostInterruptScope;

// A hold that a waiting caller can give up while it sleeps.
class WaitHold
{
public:
    WaitHold() : m_level(OSDisableInterrupts()) {}
    ~WaitHold()
    {
        if (m_held)
            OSRestoreInterrupts(m_level);
    }
    WaitHold(const WaitHold&) = delete;
    WaitHold& operator=(const WaitHold&) = delete;
    void unlock()
    {
        OSRestoreInterrupts(m_level);
        m_held = false;
    }
    void lock()
    {
        m_level = OSDisableInterrupts();
        m_held = true;
    }

private:
    bool m_level;
    bool m_held = true;
};

const Clock::duration kPeriod = std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(1.0 / kVIRetracesPerSecond));

// Retraces behind the wall clock are caught up at most this many at a time;
// a longer stall (a debugger, a slow loader) is skipped over.
constexpr uint64_t kMaxCatchUp = 8;

// Time-base ticks from manual retrace 0 to retrace n: n x 1001/60000 s,
// rounded down, so the steps add up without drift.
OSTime ManualTicks(uint64_t n)
{
    return static_cast<OSTime>(n * OS_TIMER_CLOCK * 1001 / 60000);
}

void Retrace()
{
    State& s = S();
    if (s.clockMode == VIClockMode::Manual)
    {
        ++s.manualRetraces;
        if (OSIsManualTime())
            OSAdvanceTime(ManualTicks(s.manualRetraces) - ManualTicks(s.manualRetraces - 1));
    }
    const uint32_t count = s.retraceCount.load(std::memory_order_relaxed) + 1;
    s.retraceCount.store(count, std::memory_order_release);
    // The retrace callbacks are interrupt-context code.
    if (s.pre)
    {
        OSHostInterruptScope interrupts;
        s.pre(count);
    }
    if (s.haveFlushed)
    {
        const bool newFrame = s.flushed.frameBuffer != s.shown.frameBuffer;
        if (newFrame)
            ++s.framesShown;
        s.shown = s.flushed;
        s.haveFlushed = false;
        if (newFrame)
            vi::CaptureShownFrame(s.framesShown, s.shown.frameBuffer, s.shown.black, s.shown.mode);
    }
    if (s.post)
    {
        OSHostInterruptScope interrupts;
        s.post(count);
    }
    if (s.hook)
        s.hook(count, s.hookContext);
}

// Real-time mode: lets the retraces that the wall clock has passed happen.
void CatchUp()
{
    State& s = S();
    if (s.clockMode != VIClockMode::RealTime)
        return;
    const uint64_t due = static_cast<uint64_t>((Clock::now() - s.epoch) / kPeriod);
    if (due <= s.retracesSinceEpoch)
        return;
    if (due - s.retracesSinceEpoch > kMaxCatchUp)
        s.retracesSinceEpoch = due - kMaxCatchUp;
    while (s.retracesSinceEpoch < due)
    {
        ++s.retracesSinceEpoch;
        Retrace();
    }
}
} // namespace

void VIInit()
{
    Hold hold;
    State& s = S();
    s.pending = {nullptr, true, nullptr};
    s.flushed = s.pending;
    s.shown = s.pending;
    s.haveFlushed = false;
    s.epoch = Clock::now();
    s.retracesSinceEpoch = 0;
}

void VIConfigure(const GXRenderModeObj* mode)
{
    Hold hold;
    S().pending.mode = mode;
}

void VIFlush()
{
    Hold hold;
    State& s = S();
    CatchUp();
    s.flushed = s.pending;
    s.haveFlushed = true;
    ++s.flushes;
}

void VISetNextFrameBuffer(void* frameBuffer)
{
    Hold hold;
    S().pending.frameBuffer = frameBuffer;
}

void VISetBlack(bool black)
{
    Hold hold;
    S().pending.black = black;
}

void VIEnableDimming(bool enable)
{
    Hold hold;
    S().dimming = enable;
}

void VIWaitForRetrace()
{
    State& s = S();
    WaitHold hold;
    if (s.clockMode == VIClockMode::Manual)
    {
        Retrace();
        return;
    }
    CatchUp();
    const uint32_t target = s.retraceCount.load(std::memory_order_relaxed) + 1;
    const Clock::time_point due = s.epoch + kPeriod * static_cast<Clock::rep>(s.retracesSinceEpoch + 1);
    hold.unlock();
    std::this_thread::sleep_until(due);
    hold.lock();
    CatchUp();
    if (s.retraceCount.load(std::memory_order_relaxed) < target && s.clockMode == VIClockMode::RealTime)
    {
        // The sleep came back a hair early: the retrace is due now.
        ++s.retracesSinceEpoch;
        Retrace();
    }
}

uint32_t VIGetRetraceCount()
{
    Hold hold;
    CatchUp();
    return S().retraceCount.load(std::memory_order_acquire);
}

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb)
{
    Hold hold;
    VIRetraceCallback old = S().pre;
    S().pre = cb;
    return old;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb)
{
    Hold hold;
    VIRetraceCallback old = S().post;
    S().post = cb;
    return old;
}

uint32_t VIGetDTVStatus()
{
    Hold hold;
    return S().dtvStatus;
}

uint32_t VIGetScanMode()
{
    Hold hold;
    const GXRenderModeObj* mode = S().shown.mode;
    if (!mode)
        return VI_INTERLACE;
    return mode->viTVmode == VI_TVMODE_NTSC_PROG ? VI_PROGRESSIVE
           : mode->viTVmode == VI_TVMODE_NTSC_DS ? VI_NON_INTERLACE
                                                  : VI_INTERLACE;
}

void* VIGetCurrentFrameBuffer()
{
    Hold hold;
    return S().shown.frameBuffer;
}

void* VIGetNextFrameBuffer()
{
    Hold hold;
    return S().pending.frameBuffer;
}

void VIHostSetClockMode(VIClockMode mode)
{
    Hold hold;
    State& s = S();
    if (mode == s.clockMode)
        return;
    s.clockMode = mode;
    s.epoch = Clock::now();
    s.retracesSinceEpoch = 0;
}

VIClockMode VIHostGetClockMode()
{
    Hold hold;
    return S().clockMode;
}

void VIHostStepRetrace(uint32_t n)
{
    Hold hold;
    if (S().clockMode != VIClockMode::Manual)
        return;
    for (uint32_t i = 0; i < n; ++i)
        Retrace();
}

void VIHostSetDTVStatus(uint32_t status)
{
    Hold hold;
    S().dtvStatus = status;
}

VIHostDisplay VIHostGetDisplay()
{
    Hold hold;
    const State& s = S();
    VIHostDisplay d{};
    d.frameBuffer = s.shown.frameBuffer;
    d.black = s.shown.black;
    d.dimming = s.dimming;
    d.mode = s.shown.mode;
    d.scanMode = VIGetScanMode();
    d.retraceCount = s.retraceCount.load(std::memory_order_acquire);
    d.flushes = s.flushes;
    d.framesShown = s.framesShown;
    return d;
}

void VIHostSetRetraceHook(VIRetraceHook hook, void* context)
{
    Hold hold;
    S().hook = hook;
    S().hookContext = context;
}

void VIHostReset()
{
    Hold hold;
    State& s = S();
    s.pending = {nullptr, true, nullptr};
    s.flushed = s.pending;
    s.shown = s.pending;
    s.haveFlushed = false;
    s.dimming = false;
    s.flushes = 0;
    s.framesShown = 0;
    s.retraceCount.store(0);
    s.pre = nullptr;
    s.post = nullptr;
    s.epoch = Clock::now();
    s.retracesSinceEpoch = 0;
}
