// State machine definitions: inheritance through the virtual table, names,
// data that loops, the stored layouts (current and old) and copies.
#include "game/action/gcDoComment.h"
#include "tests/game/script/StateMachineFixture.h"

#include <cstdio>

using namespace StateMachineTesting;

namespace
{

// Follows the block under test in the stream. Reading it back proves that a refused block was
// skipped exactly to its end, neither short nor past it.
constexpr uint32_t kStateMachineMarker = 0x5EC0DE05;

class StateMachineTest : public StateMachineFixture
{
protected:
    // Stores the machine's file under the path its type and guid give, then loads it by that guid.
    // A machine that names a base by guid needs the base's file written before this call, as the
    // tests below do.
    gcStateMachine* Load(const cGUID& guid, const StoredMachine& m)
    {
        m_disc.Write(StoredWriter::PathOf(gcStateMachine::Type(), guid), MachineFile(guid, m));
        return static_cast<gcStateMachine*>(game->LoadObject(gcStateMachine::Type(), guid, 0, nullptr, false));
    }
    static std::string Name(const gcStatePair& pair)
    {
        const gcState* state = pair.GetSubObject(0);
        return state ? state->GetName() : "null";
    }
};

// Base B: P with child b. Derived D: s and, later, t override b; q
// overrides P.
TEST_F(StateMachineTest, OverridesResolveThroughTheVirtualTable)
{
    gcStateMachine* base = NewMachine("B");
    const gcStatePair p = AddState(base, "P");
    const gcStatePair b = AddState(base, "b", p);
    // The base is complete and Reset before another machine derives from it. The derived machine
    // is Reset after its own last state, and the lookups come only after both.
    base->Reset(&game.pool, false);

    gcStateMachine* derived = NewMachine("D", base);
    // With the last argument true the pair names the state being overridden; without it, as for
    // own below, the pair is the parent.
    const gcStatePair s = AddState(derived, "s", b, true);
    const gcStatePair q = AddState(derived, "q", p, true);
    const gcStatePair t = AddState(derived, "t", b, true);
    const gcStatePair own = AddState(derived, "own", q);
    derived->Reset(&game.pool, false);

    EXPECT_EQ(derived->GetVirtualState(b), t) << "the later override holds the entry";
    // A state that has itself been overridden still leads to the winner: s, t and b share one
    // virtual index, and that entry holds t.
    EXPECT_EQ(derived->GetVirtualState(s), t);
    EXPECT_EQ(derived->GetVirtualState(p), q);
    EXPECT_EQ(base->GetVirtualState(b), b) << "the base sees itself";
    // Lookups go from a derived machine to its bases, not the other way. A state outside the
    // machine's chain gives the empty pair rather than the state itself.
    EXPECT_EQ(base->GetVirtualState(t), gcStatePair()) << "a derived machine's state has no entry in its base";
    for (const gcStatePair& pair : {s, t})
    {
        // The names "s" and "t" passed to AddState do not show, since the name comes from the
        // overridden state.
        EXPECT_STREQ(StateOf(pair)->GetName(), "b") << "an override shows its base state's name";
        EXPECT_EQ(StateOf(pair)->GetVirtualIndex(), StateOf(b)->GetVirtualIndex());
        EXPECT_EQ(StateOf(pair)->GetBaseState(), b);
    }
    // s holds no parent of its own. The walk goes from s to its base state b, from b to b's parent
    // P, and from P through D's table to q.
    EXPECT_EQ(derived->GetParentState(s), q) << "the parent of b, as mapped in D";
    EXPECT_EQ(derived->GetParentState(own), q);
    // q overrides P, and P has no parent, so the walk ends with the empty pair.
    EXPECT_EQ(derived->GetParentState(q), gcStatePair());
    // An override reuses its base state's entry. P and b bring two, s, q and t add none, and own
    // adds one: 2 + 1 = 3.
    EXPECT_EQ(derived->GetVirtualTable().GetSize(), 3);
    // Unlike the table, which holds the last override t, this search stops at the first match in
    // state order.
    EXPECT_EQ(derived->FindDerivedState(b), s) << "the first state whose base chain holds b";

    gcStateMachine* unrelated = NewMachine("U");
    const gcStatePair u = AddState(unrelated, "u");
    unrelated->Reset(&game.pool, false);
    EXPECT_EQ(derived->GetVirtualState(u), gcStatePair());

    gcStatePair stale = b;
    // A sub handle keeps the slot in its low 16 bits and the serial above them. Flipping bit 17
    // changes the serial alone, so the slot still leads to b but the handle must not match it.
    stale.SetSubHandle(static_cast<uint32_t>(b.GetSubHandle()) ^ 0x20000u);
    EXPECT_FALSE(stale.IsValid(0)) << "the slot is occupied but the serial differs";
    EXPECT_EQ(derived->GetVirtualState(stale), gcStatePair());
    // An index past the last state gives the empty pair, so callers can test the result instead of
    // checking the range first.
    EXPECT_EQ(derived->GetState(99), gcStatePair());

    // Names of pairs.
    char name[128];
    // The four names tell apart an empty pair, an owner with sub handle 0, a sub handle that no
    // longer matches, and a good pair. A stale pair still shows its machine's name.
    gcStatePair().GetName(name, true, true);
    EXPECT_STREQ(name, "<none>");
    gcStatePair(derived, 0).GetName(name, true, true);
    EXPECT_STREQ(name, "D.<any>");
    stale.GetName(name, false, true);
    EXPECT_STREQ(name, "B.???");
    own.GetName(name, false, true);
    EXPECT_STREQ(name, "D.own");
}

// Base chains that loop or go on too long, and parents that loop: every
// walk ends.
TEST_F(StateMachineTest, LoopingDataEnds)
{
    gcStateMachine* a = NewMachine("A");
    gcStateMachine* b = NewMachine("B", a);
    // B needs A to exist first, so the loop can be closed only afterwards, through the handle.
    a->SetBaseHandle(b);
    const gcStatePair inA = AddState(a, "x");
    const gcStatePair inB = AddState(b, "y", inA, true);
    a->Reset(&game.pool, false);
    b->Reset(&game.pool, false);
    // Both machines on the loop lose their base, not just the one where a walk happens to start.
    EXPECT_EQ(a->GetBase(), nullptr);
    EXPECT_EQ(b->GetBase(), nullptr);
    // y was added as an override of x, but with no base to look in it counts as an ordinary state,
    // and x has no entry in B.
    EXPECT_FALSE(StateOf(inB)->IsDerived()) << "a machine on a loop has no base";
    EXPECT_EQ(b->GetVirtualState(inA), gcStatePair());
    EXPECT_EQ(b->FindDerivedState(inA), gcStatePair());

    // A chain of 34 machines: the lowest has more than 32 bases.
    std::vector<gcStateMachine*> chain{NewMachine("top")};
    // chain[i] ends up with i bases above it, so index 32 sits on the limit and index 33 is one
    // past it.
    for (int i = 1; i < 34; ++i)
        chain.push_back(NewMachine("m", chain.back()));
    for (gcStateMachine* m : chain)
        m->Reset(&game.pool, false);
    EXPECT_NE(chain[32]->GetBase(), nullptr) << "32 bases end";
    // A chain that is too long is not cut at the limit: the machine is treated as having no base
    // at all.
    EXPECT_EQ(chain[33]->GetBase(), nullptr);

    // Parents that loop: x under y under x.
    gcStateMachine* m = NewMachine("L");
    const gcStatePair x = AddState(m, "x");
    const gcStatePair y = AddState(m, "y", x);
    // y already has x as its parent, so this closes the loop. It has to come after y is added.
    StateOf(x)->SetParentState(y);
    m->Reset(&game.pool, false);
    // Unlike a loop of bases, a loop of parents stays in the data after Reset. Code that climbs
    // parents must therefore bound its own walk.
    EXPECT_EQ(m->GetParentState(x), y);
    gcStateInfo info;
    info.Reset(m, x);
    log.clear();
    // No state here has a handler, so nothing stops the message early and the search has to climb
    // the looping parents until its own bound ends it.
    info.Send(Message(20), nullptr, gcEventParams(), gcEventStackData());
    // x and y are each an ancestor of the other, so a search for a common parent has no top to
    // reach. The change must still finish and leave y current.
    info.ChangeState(y, gcEventParams(), gcEventStackData(), -1);
    info.Send(Message(20), nullptr, gcEventParams(), gcEventStackData());
    EXPECT_EQ(CurrentName(info), "y");
}

// The current layout read from a file, with a base machine in a file of its
// own: links, overrides and handlers.
TEST_F(StateMachineTest, ReadsTheCurrentLayoutWithABase)
{
    const cGUID baseGuid(0xB0, 1), derivedGuid(0xB0, 2);
    StoredMachine base;
    base.name = "Base";
    // The fields are name, sub handle, link, whether the link is an override, and handlers.
    // 0x30001 is serial 3 in slot 1; b's link has false, so P is its parent.
    base.states = {{"P", 0x10000, {}, false, {}}, {"b", 0x30001, {baseGuid, 0x10000}, false, {}}};
    base.defaultState = {baseGuid, 0x30001};
    m_disc.Write(StoredWriter::PathOf(gcStateMachine::Type(), baseGuid), MachineFile(baseGuid, base));

    StoredMachine derived;
    derived.name = "Derived";
    derived.base = baseGuid;
    // The derived file names the base's b as its default. Loading must map that to the state
    // overriding b, which is checked below.
    derived.defaultState = {baseGuid, 0x30001};
    StoredHandler handler;
    handler.kind = 1;
    handler.withActions = true;
    // The link with true makes this an override of b, so the stored name is dropped and "b" is
    // shown. The two handlers are its own.
    derived.states = {{"ignored", 0x50000, {baseGuid, 0x30001}, true, {handler, handler}}};
    gcStateMachine* machine = Load(derivedGuid, derived);
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->GetBase(), nullptr);
    EXPECT_STREQ(machine->GetBase()->GetName(), "Base");
    const gcStatePair s = machine->GetState(0);
    ASSERT_TRUE(s.IsValid(0));
    EXPECT_STREQ(StateOf(s)->GetName(), "b");
    EXPECT_EQ(StateOf(s)->GetHandlers().GetSize(), 2);
    EXPECT_EQ(machine->GetDefaultState(), s) << "the default state maps to its override";
    // b's parent P has no override in the derived machine, so the walk from s ends at the base's
    // own state.
    EXPECT_EQ(machine->GetParentState(s), machine->GetBase()->GetState(0));

    // A copy points its own states at itself.
    auto* copy = static_cast<gcStateMachine*>(machine->Copy(&game.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetStates().GetSize(), 1);
    // Sharing the original's states would leave this owner pointing at the original, and deleting
    // the copy would then harm both.
    EXPECT_EQ(copy->GetStates()[0]->GetOwner(), copy);
    EXPECT_EQ(copy->GetStates()[0]->GetHandlers().GetSize(), 2);
    delete copy;
}

// A machine's file names the machine itself (its states' links, its default
// state). A file whose stored flags hold the load-failed flag without the
// loaded one makes the machine look like a stand-in while it loads; it is
// still loaded once, and what it names is itself. The files are those of the
// machine fuzz target's seed.
TEST_F(StateMachineTest, AMachineWhoseFileNamesItselfIsLoadedOnce)
{
    StoredMachine base, derived;
    SeedMachines(base, derived);
    m_disc.Write(StoredWriter::PathOf(gcStateMachine::Type(), kSeedBase), MachineFile(kSeedBase, base));
    cGroup* machines = game->FindGroup(gcStateMachine::Type());
    ASSERT_NE(machines, nullptr);
    // The expected results are the same for all the values, so the stored flags must not decide
    // whether the machine counts as loaded or failed.
    for (const uint16_t flags : {0x00, 0x08, 0x0C, 0x28, 0x2E})
    {
        SCOPED_TRACE(testing::Message() << "stored flags 0x" << std::hex << flags);
        derived.objectFlags = flags;
        gcStateMachine* machine = Load(kSeedDerived, derived);
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(game->FindObject(gcStateMachine::Type(), kSeedDerived, false), machine)
            << "the machine loaded is the one its group holds";
        // If a link back to the file's own guid made a second machine, the group would hold three.
        EXPECT_EQ(machines->GetCount(), 2) << "the machine and its base, once each";
        EXPECT_TRUE(machine->IsLoaded());
        EXPECT_FALSE(machine->DidLoadFail()) << "its load succeeded";
        ASSERT_EQ(machine->GetStates().GetSize(), 2);
        const gcStatePair s = machine->GetState(0), c = machine->GetState(1);
        EXPECT_EQ(StateOf(c)->GetLink(), s);
        EXPECT_EQ(StateOf(c)->GetLink().Get(), machine) << "c's link names this machine";
        EXPECT_EQ(machine->GetParentState(c), s);
        EXPECT_EQ(machine->GetDefaultState(), s) << "the base's b, overridden by s";
        ASSERT_NE(machine->GetBase(), nullptr);
        EXPECT_STREQ(machine->GetBase()->GetName(), "Base");
        // Empties the group so that the next round loads from the file again; a machine left over
        // from this round would upset the count of two.
        machines->RemoveAll();
    }
}

// Copies of a machine point their references into the machine itself at
// the copy; references to other machines stay.
TEST_F(StateMachineTest, CopiesPointIntoTheirOwnMachine)
{
    gcStateMachine* other = NewMachine("O");
    const gcStatePair elsewhere = AddState(other, "e");
    other->Reset(&game.pool, false);
    gcStateMachine* m = NewMachine("M");
    const gcStatePair x = AddState(m, "x");
    const gcStatePair y = AddState(m, "y", x);
    // The first target lies inside M and the second in O, so one copy shows both the redirected
    // and the kept reference.
    AddHandler(x, Message(20), gcStateHandlerBase::kChangeState)->SetTarget(y);
    AddHandler(x, Message(21), gcStateHandlerBase::kChangeState)->SetTarget(elsewhere);
    m->SetDefaultState(y);
    m->Reset(&game.pool, false);

    auto* copy = static_cast<gcStateMachine*>(m->Copy(&game.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDefaultState().Get(), copy);
    const gcState* copied = copy->GetStates()[0];
    ASSERT_EQ(copied->GetHandlers().GetSize(), 2);
    EXPECT_EQ(copied->GetHandlers()[0]->GetTarget().Get(), copy);
    // Only the owner half of the pair changes. The sub handle is kept, which works because the
    // copied states keep their slots and serials.
    EXPECT_EQ(copied->GetHandlers()[0]->GetTarget().GetSubHandle(), y.GetSubHandle());
    EXPECT_EQ(copied->GetHandlers()[1]->GetTarget(), elsewhere);
    EXPECT_EQ(copy->GetStates()[1]->GetLink().Get(), copy);
    delete copy;

    // A reference into a machine that is gone is not carried into a copy:
    // its slot may come to hold another object.
    gcStatePair gone;
    // The handle is built from a raw value that belongs to no live machine, with a sub handle that
    // is not empty, so the pair looks set but cannot be resolved.
    gone.GetOwnerHandle() = cHandleT<gcStateMachine>(cHandle::FromValue(0x7FFF0001));
    gone.SetSubHandle(0x10001);
    AddHandler(x, Message(22), gcStateHandlerBase::kChangeState)->SetTarget(gone);
    copy = static_cast<gcStateMachine*>(m->Copy(&game.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetStates()[0]->GetHandlers().GetSize(), 3);
    EXPECT_TRUE(copy->GetStates()[0]->GetHandlers()[2]->GetTarget().GetOwnerHandle().IsEmpty());
    delete copy;

    // Handler names: the message, or the enumeration's state alone.
    char name[128];
    const gcStateHandler* handler = StateOf(x)->GetHandlers()[0];
    handler->GetName(name);
    EXPECT_STREQ(name, "???.???");
    gcStateHandler* unnamed = AddHandler(x, cEnumerationValue(), 4);
    unnamed->GetName(name);
    EXPECT_STREQ(name, "<none>");
    cEnumerationValue stale;
    stale.GetOwnerHandle() = cHandleT<cEnumeration>(cHandle::FromValue(0x7FFF0001));
    stale.SetSubHandle(0x10001);
    unnamed->SetMessage(stale);
    unnamed->GetName(name);
    EXPECT_STREQ(name, "[???]");
}

// A refused block must do no harm beyond itself: Read returns false, the stream stands at the
// block's end, and the machine can still be measured and deleted.
TEST_F(StateMachineTest, RejectsBrokenBlocks)
{
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> block;
    };
    const Case cases[] = {
        {"version 6", [](ObjectFileWriter& w) { w.BeginBlock(6).U32(0).EndBlock(); }},
        {"more states than the block holds",
         [](ObjectFileWriter& w) {
             w.BeginBlock(5);
             StoredWriter::ObjectPart(w, "m");
             // The count promises 1000 states, but a single presence flag follows, so the data
             // runs out during the first state.
             w.U32(1000).Bool(true);
             w.EndBlock();
         }},
        {"more than 65536 slots",
         [](ObjectFileWriter& w) {
             w.BeginBlock(5);
             StoredWriter::ObjectPart(w, "m");
             // 0x10001 is 65537, one more than a 16-bit slot index can address. The zeros stand
             // for empty slots, so the count itself is what must be refused.
             w.U32(0x10001).Zeros(0x10001);
             w.EndBlock();
         }},
        {"an old table index of 50",
         [](ObjectFileWriter& w) {
             StoredMachine m;
             m.version = 4;
             // 0x10032 is serial 1 in slot 0x32, which is 50.
             m.oldTable = {{"", 0x10032, {}, false, {}}};
             WriteMachineBlock(w, m);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        c.block(w);
        w.U32(kStateMachineMarker);
        auto file = Open(w);
        gcStateMachine* machine = NewMachine("m");
        EXPECT_FALSE(machine->Read(*file, &game.pool));
        EXPECT_EQ(ReadMarker(*file), kStateMachineMarker) << "the reader stops at the block's end";
        // A failed read may leave some states behind; what is bounded is their number.
        EXPECT_LE(machine->GetStates().GetSize(), gcStateMachine::kMaxStates);
        delete machine;
    }
}

// Old layouts: states placed by their indices, and the default handlers
// converted into the handlers of a "Default" state.
TEST_F(StateMachineTest, ConvertsOldLayouts)
{
    struct Case
    {
        uint32_t version;
        std::vector<uint32_t> table;
        std::vector<uint32_t> states;
        // One more than the highest slot used by the table or the states, unless "Default" has to
        // be appended. Indices 0, 2 and 5 give 6.
        int slots;
        // "Default" takes the first free slot: 1 when 0, 2 and 5 are used, but 4 once the states
        // also fill 1 and 3.
        int defaultSlot;
        // Counts the table's entries, the states and the added "Default". In the second case that
        // is 3 + 2 + 1 = 6, which leaves no gap.
        int filled;
    };
    const Case cases[] = {
        {4, {0x10000, 0x10002, 0x10005}, {}, 6, 1, 4},
        {4, {0x10000, 0x10002, 0x10005}, {0x30001, 0x30003}, 6, 4, 6},
        {3, {}, {0x30000, 0x30003}, 4, 1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.states.size() << " states");
        StoredMachine m;
        m.version = c.version;
        for (uint32_t sub : c.table)
            m.oldTable.push_back({"", sub, {}, false, {}});
        for (uint32_t sub : c.states)
        {
            char name[16];
            std::snprintf(name, sizeof name, "S%u", sub & 0xFFFFu);
            m.states.push_back({name, sub, {}, false, {}});
        }
        ObjectFileWriter w;
        WriteMachineBlock(w, m);
        auto file = Open(w);
        gcStateMachine* machine = NewMachine("old");
        ASSERT_TRUE(machine->Read(*file, &game.pool));
        ASSERT_EQ(machine->GetStates().GetSize(), c.slots);
        const gcState* defaultState = machine->GetStates()[c.defaultSlot];
        ASSERT_NE(defaultState, nullptr);
        EXPECT_STREQ(defaultState->GetName(), "Default");
        // The converted state gets the fixed serial 1, so the same old file gives the same sub
        // handle for it on each load.
        EXPECT_EQ(defaultState->GetSubHandleValue() >> 16, 1u);
        int filled = 0;
        for (int i = 0; i < c.slots; ++i)
        {
            // Slots that nothing claimed stay null, such as 3 and 4 in the first case, so code
            // that goes through the states must check for them.
            const gcState* state = machine->GetStates()[i];
            if (!state)
                continue;
            ++filled;
            EXPECT_EQ(static_cast<int>(state->GetSubHandleValue() & 0xFFFF), i);
            if (state != defaultState)
            {
                EXPECT_EQ(machine->GetParentState(machine->GetState(i)), machine->GetState(c.defaultSlot))
                    << "every state that overrides nothing is under Default";
            }
        }
        EXPECT_EQ(filled, c.filled);
        delete machine;
    }
}

// Old default handlers: the restrictions become comments at the front of
// the actions, the machine's own "Default" overrides the base's.
TEST_F(StateMachineTest, OldDefaultHandlersBecomeDefaultState)
{
    const cGUID baseGuid(0xB1, 1), derivedGuid(0xB1, 2);
    StoredMachine base;
    base.version = 3;
    base.name = "M";
    // The two states fill slots 0 and 1, so the converted "Default" is appended in slot 2, where
    // the checks below look for it.
    base.states = {{"A", 0x30000, {}, false, {}}, {"B", 0x50001, {}, false, {}}};
    StoredHandler handler;
    handler.kind = 1;
    handler.withActions = true;
    // Each old default handler comes with the list of states it was restricted to; an empty list
    // means no restriction.
    base.defaultHandlers = {{handler, {{baseGuid, 0x30000}, {baseGuid, 0x50001}}}};
    StoredHandler other;
    other.kind = 4;
    other.withActions = true;
    base.defaultHandlers.push_back({other, {{baseGuid, 0x30000}}});
    m_disc.Write(StoredWriter::PathOf(gcStateMachine::Type(), baseGuid), MachineFile(baseGuid, base));

    // Starts from the base's values to keep version 3, then replaces the name, base, states and
    // handlers.
    StoredMachine derived = base;
    derived.name = "N";
    derived.base = baseGuid;
    derived.states = {{"C", 0x70000, {}, false, {}}};
    derived.defaultHandlers = {{handler, {}}};
    gcStateMachine* machine = Load(derivedGuid, derived);
    ASSERT_NE(machine, nullptr);
    gcStateMachine* baseMachine = machine->GetBase();
    ASSERT_NE(baseMachine, nullptr);

    const gcState* baseDefault = baseMachine->GetStates()[2];
    ASSERT_NE(baseDefault, nullptr);
    ASSERT_STREQ(baseDefault->GetName(), "Default");
    ASSERT_EQ(baseDefault->GetHandlers().GetSize(), 2);
    const gcEvent* actions = baseDefault->GetHandlers()[0]->GetActions();
    ASSERT_NE(actions, nullptr);
    // Two restriction comments plus the handler's one stored action.
    ASSERT_EQ(actions->GetActions().GetSize(), 3);
    const auto* first = dynamic_cast<const gcDoComment*>(actions->GetActions()[0]);
    const auto* second = dynamic_cast<const gcDoComment*>(actions->GetActions()[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The comments come in the reverse of the stored order, B before A, as they do when each is
    // inserted at the front in turn.
    EXPECT_STREQ(first->GetString(), "{Old} Exclusive to: [M.B]");
    EXPECT_STREQ(second->GetString(), "{Old} Exclusive to: [M.A]");
    EXPECT_TRUE(first->IsCommentedOut());
    ASSERT_NE(baseDefault->GetHandlers()[1]->GetActions(), nullptr);
    EXPECT_EQ(baseDefault->GetHandlers()[1]->GetActions()->GetActions().GetSize(), 1) << "other kinds get no comments";

    // The derived machine's "Default" overrides the base's and is found
    // first on the chain of C.
    const gcState* ownDefault = machine->GetStates()[1];
    ASSERT_NE(ownDefault, nullptr);
    EXPECT_TRUE(ownDefault->IsDerived());
    EXPECT_STREQ(ownDefault->GetName(), "Default");
    EXPECT_EQ(ownDefault->GetBaseState(), baseMachine->GetState(2));
    // C fills slot 0, so N's own "Default" is in slot 1. C's parent is that state and not the one
    // in M that it overrides.
    EXPECT_EQ(machine->GetParentState(machine->GetState(0)), machine->GetState(1));
    EXPECT_EQ(machine->GetVirtualState(baseMachine->GetState(2)), machine->GetState(1));
}

// A random serial of 1 on an ordinary state does not make it the base's
// "Default".
TEST_F(StateMachineTest, BaseDefaultNeedsItsName)
{
    const cGUID baseGuid(0xB2, 1), derivedGuid(0xB2, 2);
    StoredMachine base;
    base.name = "M";
    // Both states have serial 1 and Walk comes first, so a search by serial alone would pick Walk.
    // The name has to match as well.
    base.states = {{"Walk", 0x10000, {}, false, {}}, {"Default", 0x10001, {}, false, {}}};
    m_disc.Write(StoredWriter::PathOf(gcStateMachine::Type(), baseGuid), MachineFile(baseGuid, base));
    StoredMachine derived;
    derived.version = 3;
    derived.name = "N";
    derived.base = baseGuid;
    gcStateMachine* machine = Load(derivedGuid, derived);
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->GetBase(), nullptr);
    // The old layout gets a "Default" even with no states and no default handlers stored, so it
    // lands in slot 0.
    const gcState* ownDefault = machine->GetStates()[0];
    ASSERT_NE(ownDefault, nullptr);
    EXPECT_EQ(ownDefault->GetBaseState(), machine->GetBase()->GetState(1));
}

} // namespace
