/*
 * Writes a state machine as one block: the slot table, the base reference, the default state, the
 * states with their handlers, then the default handlers for versions other than 5. MachineFile
 * makes a whole file around that block, while MachineBlock passes each state to StateBlock, which
 * passes each handler to HandlerBlock. Pairs naming a state go through PairFields. A list's count
 * comes before its entries, and the order of the writes is the stored layout.
 */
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

// The handler part: the message, the kind, no function, the actions, the
// target and no delay.
void HandlerPart(ObjectFileWriter& w, const Handler& h)
{
    w.BeginBlock(5);
    if (h.messages.IsValid())
        w.StoredHandle(0, kEnumerationTypeId, h.messages.m_high, h.messages.m_low, 0, "", false);
    else
        NoHandle(w);
    w.U32(h.message);
    w.U32(h.kind);
    PairFields(w, Pair());
    // Without actions h.count is not used: a none type id takes the place of the whole event. The
    // target pair follows in either case, whatever the kind.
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
}

void StateBlock(ObjectFileWriter& w, const State& s)
{
    w.BeginBlock(2);
    w.BeginBlock(1).Name(s.name, 0).EndBlock();
    w.U32(s.sub);
    PairFields(w, s.link);
    w.U32(static_cast<uint32_t>(s.handlers.size()));
    for (const Handler& h : s.handlers)
    {
        w.TypeId(kStateHandlerTypeId);
        HandlerBlock(w, h);
    }
    w.Bool(s.derived);
    w.EndBlock();
}
} // namespace

void PairFields(ObjectFileWriter& w, const Pair& pair)
{
    // The sub-handle follows even an empty handle, so a pair has both parts in every case.
    if (pair.machine.IsValid())
        w.StoredHandle(0, kStateMachineTypeId, pair.machine.m_high, pair.machine.m_low, 0, "", true);
    else
        NoHandle(w);
    w.U32(pair.sub);
}

void HandlerBlock(ObjectFileWriter& w, const Handler& h)
{
    w.BeginBlock(1);
    HandlerPart(w, h);
    w.EndBlock();
}

void DefaultHandlerBlock(ObjectFileWriter& w, const Handler& h, const std::vector<Pair>& exclusiveTo,
                         const std::vector<Pair>& exceptIn)
{
    w.BeginBlock(2);
    HandlerPart(w, h);
    // Exclusive-to comes first, then except-in; an empty list still writes its 0 count.
    for (const auto* list : {&exclusiveTo, &exceptIn})
    {
        w.U32(static_cast<uint32_t>(list->size()));
        for (const Pair& pair : *list)
            PairFields(w, pair);
    }
    w.EndBlock();
}

void MachineBlock(ObjectFileWriter& w, const cGUID& guid, const Machine& m)
{
    w.BeginBlock(m.version);
    w.ObjectPart(m.name, m.objectFlags);
    // The slot table: version 5 every state in its slot, version 4 the old
    // table; none before.
    if (m.version == 5)
    {
        // The table repeats the sub-handle, link and derived flag that StateBlock writes later;
        // both come from m.states, so the two copies agree. oldTable is ignored here.
        w.U32(static_cast<uint32_t>(m.states.size()));
        for (const State& s : m.states)
        {
            w.Bool(true).U32(s.sub);
            PairFields(w, s.link);
            w.Bool(s.derived);
        }
    }
    else if (m.version == 4)
    {
        w.U32(static_cast<uint32_t>(m.oldTable.size()));
        for (const State& s : m.oldTable)
        {
            w.Bool(true).U32(s.sub);
            PairFields(w, s.link);
        }
    }
    if (m.base.IsValid())
        w.StoredHandle(0, kStateMachineTypeId, m.base.m_high, m.base.m_low, 0, "", true);
    else
        NoHandle(w);
    if (m.defaultPair)
        PairFields(w, *m.defaultPair);
    else
    {
        // With two states, a defaultState of 1 picks the second and pairs its sub-handle with the
        // machine's own guid; -1 and 2 both give an empty pair.
        const bool hasDefault = m.defaultState >= 0 && static_cast<size_t>(m.defaultState) < m.states.size();
        PairFields(w, hasDefault ? Pair{guid, m.states[static_cast<size_t>(m.defaultState)].sub} : Pair());
    }
    w.U32(static_cast<uint32_t>(m.states.size()));
    for (const State& s : m.states)
    {
        w.TypeId(kStateTypeId);
        StateBlock(w, s);
    }
    w.U32(0); // no functions
    // Version 5 leaves defaultHandlers out altogether, without even a count.
    if (m.version != 5)
    {
        w.U32(static_cast<uint32_t>(m.defaultHandlers.size()));
        for (const auto& [handler, exclusiveTo] : m.defaultHandlers)
        {
            w.TypeId(kDefaultHandlerTypeId);
            // The except-in list is always empty here, so the handler's block ends with a 0 count.
            DefaultHandlerBlock(w, handler, exclusiveTo, {});
        }
    }
    w.EndBlock();
}

std::vector<uint8_t> MachineFile(const cGUID& guid, const Machine& m)
{
    return ObjectFile(guid.m_high, guid.m_low, kStateMachineTypeId,
                      [&](ObjectFileWriter& w) { MachineBlock(w, guid, m); });
}
} // namespace StateMachineFiles
