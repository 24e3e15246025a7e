/*
 * Writes planner methods, primitive tasks and compound tasks as nested versioned blocks. A
 * compound holds its methods inline, each behind a type id, while a method only refers to its
 * subtasks through stored handles. The version in the description decides which trailing fields
 * are written, so older layouts can be produced as well.
 */
#include "tests/support/PlannerFileWriter.h"

namespace PlannerWriter
{

ScriptWriter::Event Returning(float value)
{
    ScriptWriter::Event e;
    e.count = 1;
    // The value is captured by copy because the action runs later, when the event is written.
    e.actions = [value](ObjectFileWriter& w) { ScriptWriter::Return(w, value); };
    return e;
}

ScriptWriter::Event Empty()
{
    ScriptWriter::Event e;
    e.labels = false;
    return e;
}

namespace
{
void TaskPart(ObjectFileWriter& w, const std::string& name, uint32_t version = 1)
{
    w.BeginBlock(version).ObjectPart(name).EndBlock();
}
} // namespace

void MethodBlock(ObjectFileWriter& w, const Method& m)
{
    w.BeginBlock(m.version);
    w.BeginBlock(1).Name(m.name, 0).EndBlock();
    ScriptWriter::EventBlock(w, m.precondition);
    w.U32(static_cast<uint32_t>(m.subTasks.size()));
    for (const TaskRef& task : m.subTasks)
        w.StoredHandle(0, task.typeId, task.high, task.low, 0, "", true);
    // A version 1 method ends after its subtasks; the parameters, loop flag and loop exit set in m
    // are then ignored.
    if (m.version >= 2)
    {
        w.Bool(m.parametersEnabled).U32(static_cast<uint32_t>(m.parameters.size()));
        for (float value : m.parameters)
            w.F32(value);
        w.Bool(m.loop);
        ScriptWriter::EventBlock(w, m.loopExit);
    }
    w.EndBlock();
}

void PrimitiveBlock(ObjectFileWriter& w, const Primitive& p)
{
    w.BeginBlock(p.version);
    TaskPart(w, p.name, p.taskPartVersion);
    w.Bool(p.fixedCost).F32(p.cost);
    ScriptWriter::EventBlock(w, p.costEvent);
    ScriptWriter::EventBlock(w, p.precondition);
    ScriptWriter::EventBlock(w, p.op);
    w.Bool(p.waitForCompletion);
    ScriptWriter::EventBlock(w, p.completionCheck);
    w.S32(p.checkInterval);
    if (p.version >= 2)
        w.Bool(p.reported);
    w.EndBlock();
}

void CompoundBlock(ObjectFileWriter& w, const Compound& c)
{
    w.BeginBlock(c.version);
    TaskPart(w, c.name);
    // The count includes the foreign element, which replaces a method and is not an extra one:
    // three methods with foreignMethod 1 give count 3, then method 0, an event, method 2.
    w.Bool(c.firstValid).U32(static_cast<uint32_t>(c.methods.size()));
    for (size_t i = 0; i < c.methods.size(); ++i)
    {
        // A foreign element: an event block where a method belongs.
        if (static_cast<int>(i) == c.foreignMethod)
        {
            ScriptWriter::EventObject(w, Empty());
            continue;
        }
        w.TypeId(kMethodId);
        MethodBlock(w, c.methods[i]);
    }
    w.EndBlock();
}

} // namespace PlannerWriter
