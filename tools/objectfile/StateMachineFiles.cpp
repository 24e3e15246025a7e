#include "tools/objectfile/StateMachineFiles.h"

namespace StateMachineFiles
{
namespace
{
constexpr uint32_t kNone = 0xFFFFFFFF;

void NoHandle(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}
} // namespace

void PairFields(ObjectFileWriter& w, const Pair& pair)
{
    if (pair.machine.IsValid())
        w.StoredHandle(0, kStateMachineTypeId, pair.machine.m_high, pair.machine.m_low, 0, "", true);
    else
        NoHandle(w);
    w.U32(pair.sub);
}

void HandlerBlock(ObjectFileWriter& w, const Handler& h)
{
    w.BeginBlock(1);
    // The handler part: the message, the kind, no function, the actions,
    // the target and no delay.
    w.BeginBlock(5);
    if (h.messages.IsValid())
        w.StoredHandle(0, kEnumerationTypeId, h.messages.m_high, h.messages.m_low, 0, "", false);
    else
        NoHandle(w);
    w.U32(h.message);
    w.U32(h.kind);
    PairFields(w, Pair());
    if (h.actions)
    {
        ScriptWriter::Event event;
        event.count = h.count;
        event.actions = h.actions;
        ScriptWriter::EventObject(w, event);
    }
    else
    {
        w.TypeId(kNone);
    }
    PairFields(w, h.target);
    w.BeginBlock(1).TypeId(kNone).EndBlock();
    w.EndBlock();
    w.EndBlock();
}

void MachineBlock(ObjectFileWriter& w, const cGUID& guid, const Machine& m)
{
    w.BeginBlock(5);
    w.ObjectPart(m.name);
    // The slot table: every state in its slot, none derived.
    w.U32(static_cast<uint32_t>(m.states.size()));
    for (const State& s : m.states)
    {
        w.Bool(true).U32(s.sub);
        PairFields(w, Pair());
        w.Bool(false);
    }
    NoHandle(w); // no base machine
    const bool hasDefault = m.defaultState >= 0 && static_cast<size_t>(m.defaultState) < m.states.size();
    PairFields(w, hasDefault ? Pair{guid, m.states[static_cast<size_t>(m.defaultState)].sub} : Pair());
    w.U32(static_cast<uint32_t>(m.states.size()));
    for (const State& s : m.states)
    {
        w.TypeId(kStateTypeId);
        w.BeginBlock(2);
        w.BeginBlock(1).Name(s.name, 0).EndBlock();
        w.U32(s.sub);
        PairFields(w, Pair());
        w.U32(static_cast<uint32_t>(s.handlers.size()));
        for (const Handler& h : s.handlers)
        {
            w.TypeId(kStateHandlerTypeId);
            HandlerBlock(w, h);
        }
        w.Bool(false);
        w.EndBlock();
    }
    w.U32(0); // no functions
    w.EndBlock();
}

std::vector<uint8_t> MachineFile(const cGUID& guid, const Machine& m)
{
    return ObjectFile(guid.m_high, guid.m_low, kStateMachineTypeId,
                      [&](ObjectFileWriter& w) { MachineBlock(w, guid, m); });
}
} // namespace StateMachineFiles
