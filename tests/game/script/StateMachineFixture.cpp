#include "tests/game/script/StateMachineFixture.h"

#include "tests/support/ScriptFileWriter.h"
#include "tools/objectfile/StateMachineFiles.h"

namespace StateMachineTesting
{

namespace
{

StateMachineFiles::Pair ToPair(const StoredPair& pair)
{
    return {pair.machine, pair.sub};
}

std::vector<StateMachineFiles::Pair> ToPairs(const std::vector<StoredPair>& pairs)
{
    std::vector<StateMachineFiles::Pair> out;
    for (const StoredPair& pair : pairs)
        out.push_back(ToPair(pair));
    return out;
}

StateMachineFiles::Handler ToHandler(const StoredHandler& h)
{
    StateMachineFiles::Handler out;
    out.messages = cGUID();
    out.message = h.message;
    out.kind = h.kind;
    out.target = ToPair(h.target);
    if (h.withActions)
    {
        out.count = 1;
        out.actions = [](ObjectFileWriter& w) { ScriptWriter::Record(w, 1); };
    }
    return out;
}

StateMachineFiles::State ToState(const StoredState& s)
{
    StateMachineFiles::State out{s.name, s.sub, ToPair(s.link), s.derived, {}};
    for (const StoredHandler& h : s.handlers)
        out.handlers.push_back(ToHandler(h));
    return out;
}

StateMachineFiles::Machine ToMachine(const StoredMachine& m)
{
    StateMachineFiles::Machine out;
    out.version = m.version;
    out.name = m.name;
    out.base = m.base;
    out.defaultPair = ToPair(m.defaultState);
    for (const StoredState& s : m.states)
        out.states.push_back(ToState(s));
    for (const StoredState& s : m.oldTable)
        out.oldTable.push_back(ToState(s));
    for (const auto& [handler, exclusiveTo] : m.defaultHandlers)
        out.defaultHandlers.emplace_back(ToHandler(handler), ToPairs(exclusiveTo));
    return out;
}

} // namespace

void WritePair(ObjectFileWriter& w, const StoredPair& pair)
{
    StateMachineFiles::PairFields(w, ToPair(pair));
}

void WriteHandler(ObjectFileWriter& w, const StoredHandler& h)
{
    StateMachineFiles::HandlerBlock(w, ToHandler(h));
}

void WriteDefaultHandler(ObjectFileWriter& w, const StoredHandler& h, const std::vector<StoredPair>& exclusiveTo,
                         const std::vector<StoredPair>& exceptIn)
{
    StateMachineFiles::DefaultHandlerBlock(w, ToHandler(h), ToPairs(exclusiveTo), ToPairs(exceptIn));
}

void WriteMachineBlock(ObjectFileWriter& w, const StoredMachine& m)
{
    StateMachineFiles::MachineBlock(w, cGUID(), ToMachine(m));
}

std::vector<uint8_t> MachineFile(const cGUID& guid, const StoredMachine& m)
{
    return StateMachineFiles::MachineFile(guid, ToMachine(m));
}

} // namespace StateMachineTesting
