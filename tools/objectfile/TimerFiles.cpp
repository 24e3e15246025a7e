#include "tools/objectfile/TimerFiles.h"

namespace TimerFiles
{
void TimerBlock(ObjectFileWriter& w, const Timer& t)
{
    w.BeginBlock(t.version);
    w.ObjectPart(t.name);
    w.U32(t.flags).U32(t.duration);
    for (const ScriptWriter::Event* e : {&t.started, &t.updated, &t.stopped, &t.completed})
        ScriptWriter::EventBlock(w, *e);
    w.EndBlock();
}

void VariableBlock(ObjectFileWriter& w, const Variable& v)
{
    w.BeginBlock(v.version);
    w.ObjectPart(v.name);
    w.F32(v.value);
    w.EndBlock();
}
} // namespace TimerFiles
