/*
 * Writes a timer as one versioned block, its events last in enum order; events start out at
 * version 2.
 */
#include "tools/objectfile/TimerFiles.h"

namespace TimerFiles
{
Timer::Timer()
{
    for (ScriptWriter::Event& e : events)
        e.version = 2;
}

void TimerBlock(ObjectFileWriter& w, const Timer& t)
{
    w.BeginBlock(t.version);
    w.ObjectPart(t.name);
    w.U32(t.flags).U32(t.duration);
    for (const ScriptWriter::Event& e : t.events)
        ScriptWriter::EventBlock(w, e);
    w.EndBlock();
}
} // namespace TimerFiles
