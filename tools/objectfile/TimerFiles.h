#pragma once
// Writer of the stored form of a timer of a map or region (kept in the
// timer group of the file that holds it): one block of the given version
// holding the object part, the timer flags, the duration in ticks, then the
// started, updated, stopped and completed events.
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>

namespace TimerFiles
{
constexpr uint32_t kTimerTypeId = 0xDD;
constexpr uint32_t kTimerGroupTypeId = 0xDE;
// Timer flag bits a file sets: repeat, and start when its region is added
// to the world.
constexpr uint32_t kRepeat = 0x2;
constexpr uint32_t kStartWithRegion = 0x4;

enum Event
{
    kStarted,
    kUpdated,
    kStopped,
    kCompleted,
    kNumEvents
};

struct Timer
{
    uint32_t version = 1;
    std::string name = "Timer";
    uint32_t flags = 0;
    uint32_t duration = 600; // ticks of 1/600 s
    // Events without actions unless set.
    ScriptWriter::Event events[kNumEvents];
    Timer();
};
void TimerBlock(ObjectFileWriter& w, const Timer& t);
} // namespace TimerFiles
