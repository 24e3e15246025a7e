#pragma once
// Writers of the stored forms of timers and variables, the small script
// objects a map or region holds in its groups: shared by the demo disc, the
// region-content tests and the seeds of their fuzz target.
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>

namespace TimerFiles
{
// The timer flags a stored timer may set: restart from zero on completion,
// start when its region is added to the world.
constexpr uint32_t kRepeat = 0x2;
constexpr uint32_t kStartWithRegion = 0x4;

// A timer (version 1): the object part, the flag word, the duration in
// ticks (600 a second), then the started, updated, stopped and completed
// events.
struct Timer
{
    uint32_t version = 1;
    std::string name = "Timer";
    uint32_t flags = 0;
    uint32_t duration = 0;
    ScriptWriter::Event started;
    ScriptWriter::Event updated;
    ScriptWriter::Event stopped;
    ScriptWriter::Event completed;
};
void TimerBlock(ObjectFileWriter& w, const Timer& t);

// A variable (version 1): the object part and the value.
struct Variable
{
    uint32_t version = 1;
    std::string name = "Variable";
    float value = 0.0f;
};
void VariableBlock(ObjectFileWriter& w, const Variable& v);
} // namespace TimerFiles
