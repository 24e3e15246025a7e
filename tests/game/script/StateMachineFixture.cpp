#include "tests/game/script/StateMachineFixture.h"

#include "tests/support/ScriptFileWriter.h"

namespace StateMachineTesting
{

namespace
{

void NoHandle(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void HandlerPart(ObjectFileWriter& w, const StoredHandler& h)
{
    w.BeginBlock(5);
    NoHandle(w);
    w.U32(h.message);
    w.U32(h.kind);
    WritePair(w, StoredPair());
    if (h.withActions)
    {
        ScriptWriter::Event event;
        event.count = 1;
        event.actions = [](ObjectFileWriter& out) { ScriptWriter::Record(out, 1); };
        ScriptWriter::EventObject(w, event);
    }
    else
    {
        w.U32(0xFFFFFFFF);
    }
    WritePair(w, h.target);
    w.BeginBlock(1).U32(0xFFFFFFFF).EndBlock();
    w.EndBlock();
}

void StateBlock(ObjectFileWriter& w, const StoredState& s)
{
    w.BeginBlock(2);
    w.BeginBlock(1).Name(s.name, 0).EndBlock();
    w.U32(s.sub);
    WritePair(w, s.link);
    w.U32(static_cast<uint32_t>(s.handlers.size()));
    for (const StoredHandler& h : s.handlers)
    {
        w.TypeId(0xD1);
        WriteHandler(w, h);
    }
    w.Bool(s.derived);
    w.EndBlock();
}

} // namespace

void WritePair(ObjectFileWriter& w, const StoredPair& pair)
{
    if (pair.machine.IsValid())
        StoredWriter::Reference(w, 0xB6, pair.machine, true); // loaded from its own file
    else
        NoHandle(w);
    w.U32(pair.sub);
}

void WriteHandler(ObjectFileWriter& w, const StoredHandler& h)
{
    w.BeginBlock(1);
    HandlerPart(w, h);
    w.EndBlock();
}

void WriteDefaultHandler(ObjectFileWriter& w, const StoredHandler& h, const std::vector<StoredPair>& exclusiveTo,
                         const std::vector<StoredPair>& exceptIn)
{
    w.BeginBlock(2);
    HandlerPart(w, h);
    for (const auto* list : {&exclusiveTo, &exceptIn})
    {
        w.U32(static_cast<uint32_t>(list->size()));
        for (const StoredPair& pair : *list)
            WritePair(w, pair);
    }
    w.EndBlock();
}

void WriteMachineBlock(ObjectFileWriter& w, const StoredMachine& m)
{
    w.BeginBlock(m.version);
    StoredWriter::ObjectPart(w, m.name);
    if (m.version == 5)
    {
        w.U32(static_cast<uint32_t>(m.states.size()));
        for (const StoredState& s : m.states)
        {
            w.Bool(true).U32(s.sub);
            WritePair(w, s.link);
            w.Bool(s.derived);
        }
    }
    else if (m.version == 4)
    {
        w.U32(static_cast<uint32_t>(m.oldTable.size()));
        for (const StoredState& s : m.oldTable)
        {
            w.Bool(true).U32(s.sub);
            WritePair(w, s.link);
        }
    }
    if (m.base.IsValid())
        StoredWriter::Reference(w, 0xB6, m.base, true);
    else
        NoHandle(w);
    WritePair(w, m.defaultState);
    w.U32(static_cast<uint32_t>(m.states.size()));
    for (const StoredState& s : m.states)
    {
        w.TypeId(0xB5);
        StateBlock(w, s);
    }
    w.U32(0); // functions
    if (m.version != 5)
    {
        w.U32(static_cast<uint32_t>(m.defaultHandlers.size()));
        for (const auto& [handler, exclusiveTo] : m.defaultHandlers)
        {
            w.TypeId(0xDA);
            WriteDefaultHandler(w, handler, exclusiveTo, {});
        }
    }
    w.EndBlock();
}

std::vector<uint8_t> MachineFile(const cGUID& guid, const StoredMachine& m)
{
    return StoredWriter::File(guid, 0xB6, [&](ObjectFileWriter& w) { WriteMachineBlock(w, m); });
}

} // namespace StateMachineTesting
