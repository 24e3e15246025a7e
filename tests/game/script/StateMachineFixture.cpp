/*
 * Turns the tests' short descriptions of state machines into the structures that StateMachineFiles
 * writes. The converters nest: a machine converts its states and default handlers, a state its
 * handlers, a handler its target pair. The Write functions and MachineFile convert their arguments
 * first and then pass them to StateMachineFiles, so the stored layout is decided there and not
 * here. SeedMachines builds two descriptions that refer to each other and still have to be passed
 * to one of the writers.
 */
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
        // The count must equal the number of actions the callback writes, here one record action
        // with tag 1.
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
    out.objectFlags = m.objectFlags;
    out.base = m.base;
    out.defaultPair = ToPair(m.defaultState);
    for (const StoredState& s : m.states)
        out.states.push_back(ToState(s));
    // Both tables are converted whatever the version is; the version goes to the writer along with
    // them.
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

void SeedMachines(StoredMachine& base, StoredMachine& derived)
{
    StoredHandler change;
    change.kind = 2;
    // In the derived machine 0x30001 is the entry named c. The low half of these sub-handles
    // equals the position in the states list: c is at 1, and s, with 0x50000, is at 0.
    change.target = {kSeedDerived, 0x30001};
    StoredHandler actions;
    actions.kind = 1;
    actions.withActions = true;
    // Starting from a fresh value drops whatever the caller's object held before.
    base = StoredMachine();
    base.name = "Base";
    base.states = {{"P", 0x10000, {}, false, {actions}}, {"b", 0x30001, {kSeedBase, 0x10000}, false, {change}}};
    base.defaultState = {kSeedBase, 0x30001};
    derived = StoredMachine();
    derived.name = "Derived";
    derived.base = kSeedBase;
    derived.defaultState = {kSeedBase, 0x30001};
    derived.states = {{"s", 0x50000, {kSeedBase, 0x30001}, true, {actions}},
                      {"c", 0x30001, {kSeedDerived, 0x50000}, false, {}}};
}

} // namespace StateMachineTesting
