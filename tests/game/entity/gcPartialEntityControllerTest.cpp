// Partial controllers: switching on and off with their hooks and state
// machine messages, the update, replication of the active bit, the slot
// kept in step with its template, the template's name and stored forms.
#include "core/cEnumeration.h"
#include "core/cReadBlock.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/net/gcNetGame.h"
#include "tests/game/script/StateMachineFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestEntity.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/UIFiles.h"

#include <cstring>
#include <string>
#include <vector>

using namespace StateMachineTesting;

namespace
{

// A template whose block (version 1) holds the base fields' nested block
// and then a 32-bit word of its own, as the concrete kinds store theirs.
class NestedPartialTemplate : public TestPartialTemplate
{
public:
    explicit NestedPartialTemplate(cBase* owner = nullptr) : TestPartialTemplate(owner) {}
    // Returns true only when the outer version is 1, the nested base block is accepted and the
    // word is read. StoredForms drives it with nested versions 2, 1 and 3.
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1, true);
        if (block.GetVersion() != 1)
        {
            // Skipping moves the file past the rest of the block, so whatever is stored behind it
            // can still be read after a refusal.
            block.Skip();
            return false;
        }
        if (!ReadBaseBlock(block, pool))
            return false;
        // The word comes last. When the base block is refused, this line is not reached and word
        // keeps its initial 0, which StoredForms checks.
        return block.Read(word);
    }
    uint32_t word = 0;
};

// A template naming a class that is no partial controller.
class StrangerTemplate : public TestPartialTemplate
{
public:
    explicit StrangerTemplate(cBase* owner = nullptr) : TestPartialTemplate(owner) {}
    // This is the type the template asks CreateAndResetInstance to make. It is an entity
    // controller, so TheSlotFollowsItsTemplate expects the slot to end up null.
    const cType* GetInstanceType() const override { return TestEntityController::Type(); }
};

// Every test starts with one entity, one template and one controller in slot. The template's
// machine has a single state, whose probes log the messages that reach it, so a test can compare
// hooks and messages separately.
class PartialControllerTest : public StateMachineFixture
{
protected:
    void SetUp() override
    {
        StateMachineFixture::SetUp();
        machine = NewMachine("Partial");
        idle = AddState(machine, "Idle");
        machine->SetDefaultState(idle);
        machine->Reset(&game.pool, false);
        // Each probe logs its message number as text. The tests expect "10" after an activation,
        // "11" after a deactivation and "2" after an update, so Joined() shows both which messages
        // arrived and in what order.
        for (int message : {gcStateMessages::kStateUpdate, gcStateMessages::kActivated,
                            gcStateMessages::kDeactivated})
            AddProbe(idle, Message(message), [this, message] { log.push_back(std::to_string(message)); });
        entity = cPoolNew<gcEntity>(&game.pool, static_cast<cBase*>(nullptr));
        controllerTemplate = cPoolNew<TestPartialTemplate>(&game.pool, static_cast<cBase*>(nullptr));
        // The machine goes into the template before the controller is made from it. A controller
        // that already exists needs a Reset after such a change, as
        // UpdateRunsTheMachineAndNothingWithoutOne does.
        controllerTemplate->SetStateMachine(cHandleT<gcStateMachine>(machine));
        gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, controllerTemplate, &slot);
        ASSERT_NE(slot, nullptr);
        // These two are statics shared by the whole process and ControlledElsewhere overwrites
        // them. They are kept here so that TearDown can put them back for the next test.
        savedFlags = gcNetGame::s_nFlags;
        savedClient = gcNetGame::s_nClientId;
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = savedFlags;
        gcNetGame::s_nClientId = savedClient;
        // A null template empties the slot. This comes before the deletes below because the
        // controller refers to both the entity and the template.
        gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, nullptr, &slot);
        delete controllerTemplate;
        delete entity;
        StateMachineFixture::TearDown();
    }
    // Valid only while slot holds a TestPartialController, since the cast is unchecked. The
    // reference must not be used after a call that replaces or empties the slot.
    TestPartialController& Controller() { return *static_cast<TestPartialController*>(slot); }
    // The entity becomes one that another peer controls.
    void ControlledElsewhere(gcEntity* which = nullptr)
    {
        which = which ? which : entity;
        // The network flag, the client id and the entity's replicated flag are set together, and
        // the check at the end confirms the result. A failed ASSERT in this helper leaves the
        // helper only, not the calling test. The two statics stay changed until TearDown or the
        // caller restores them.
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
        gcNetGame::s_nClientId = 1;
        which->SetEntityFlags(which->GetEntityFlags() | gcEntity::kFlagNetReplicated);
        ASSERT_FALSE(which->IsLocallyControlled());
    }
    // Writes each recorded hook as kind, time and a sign for whether the controller was active at
    // that moment, separated by spaces. The entry {'A', 30, true} becomes "A30+", and no hooks
    // give an empty string.
    static std::string Hooks(const TestPartialController& c)
    {
        std::string text;
        for (const TestPartialController::Hook& h : c.hooks)
            text += std::string(text.empty() ? "" : " ") + h.kind + std::to_string(h.time) + (h.active ? "+" : "-");
        return text;
    }

    gcStateMachine* machine = nullptr;
    gcStatePair idle;
    gcEntity* entity = nullptr;
    TestPartialTemplate* controllerTemplate = nullptr;
    // Filled, replaced and emptied through CreateAndResetInstance, which takes its address. It can
    // be null in the middle of a test.
    gcPartialEntityController* slot = nullptr;
    uint32_t savedFlags = 0;
    int savedClient = 0;
};

TEST_F(PartialControllerTest, ActivationRunsTheHooksWhileActiveAndMessagesTheMachine)
{
    TestPartialController& c = Controller();
    EXPECT_FALSE(c.IsActive()) << "a reset controller is inactive";
    EXPECT_EQ(c.GetOwner(), entity);
    c.Activate(true, 30);
    EXPECT_TRUE(c.IsActive());
    c.Activate(true, 60);
    EXPECT_EQ(Hooks(c), "A30+") << "activating an active controller does nothing";
    // One activated message for two calls: the call with time 60 reached neither the hook nor the
    // machine.
    EXPECT_EQ(Joined(), "10");
    c.Activate(false, -1);
    c.Activate(false, -1);
    EXPECT_FALSE(c.IsActive());
    // The comparison is with the whole flag word, so any other bit left set by the switching would
    // fail here too.
    EXPECT_EQ(c.GetFlags(), gcPartialEntityController::kFlagInactive);
    EXPECT_EQ(Hooks(c), "A30+ D-1+") << "both hooks run while the controller counts as active";
    EXPECT_EQ(Joined(), "10 11");
}

TEST_F(PartialControllerTest, AnotherPeersEntitySwitchesWithoutMessagesOrUpdates)
{
    TestPartialController& c = Controller();
    c.Activate(true, 0);
    // The activation above ran while the entity was still locally controlled and logged a message.
    // Clearing the log leaves just what happens after control has moved away.
    log.clear();
    ControlledElsewhere();
    c.Update(20);
    c.Activate(false, 12);
    EXPECT_FALSE(c.IsActive());
    // The deactivation hook still runs with its time of 12. Losing control suppresses the messages
    // and the state update, not the switch itself.
    EXPECT_EQ(Hooks(c), "A0+ D12+");
    EXPECT_EQ(Joined(), "") << "no message and no state update on a peer that does not control the entity";
}

TEST_F(PartialControllerTest, UpdateRunsTheMachineAndNothingWithoutOne)
{
    TestPartialController& c = Controller();
    c.Update(20);
    EXPECT_EQ(Joined(), "2") << "the update does not look at the active flag";
    log.clear();
    controllerTemplate->SetStateMachine(cHandleT<gcStateMachine>());
    // The reset makes the existing controller take up the template's now empty machine. Without it
    // the checks below would still concern the old state information.
    c.Reset(&game.pool, true);
    EXPECT_FALSE(c.GetStateInfo().NeedsUpdate());
    c.Activate(true, 0);
    c.Update(20);
    EXPECT_EQ(Joined(), "");
}

// The active bit in a save (full replication) and as a partial update
// (the bit alone), read into a controller that was on or off.
TEST_F(PartialControllerTest, ReplicatedActiveBitIsAppliedWithoutTransition)
{
    struct Case
    {
        // written is the source's state when the group is saved, before is the target's state when
        // it is read, and full selects the replication mode for both visitors.
        bool written;
        bool before;
        bool full;
        const char* hooks;
        bool after;
    };
    // A hook runs only when the bit read differs from the target's state, and its time is then -1.
    // In the first row the target was on, "A0+", and reads off, which adds "D-1+". In the second
    // row both are on and nothing is added.
    const Case cases[] = {
        {false, true, true, "A0+ D-1+", false},
        {true, true, true, "A0+", true},
        {true, false, true, "A-1+", true},
        {false, false, false, "", false},
        {false, true, false, "A0+ D-1+", false},
    };
    TestPartialController& source = Controller();
    // A second controller for the same entity and template, held in a local slot, so that the
    // source and the target are separate objects.
    gcPartialEntityController* other = nullptr;
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, controllerTemplate, &other);
    ASSERT_NE(other, nullptr);
    TestPartialController& target = *static_cast<TestPartialController*>(other);
    for (const Case& row : cases)
    {
        // The trace shows written, before and full as digits: "011" is the first row, with an
        // inactive source, an active target and full replication.
        SCOPED_TRACE(std::to_string(row.written) + std::to_string(row.before) + std::to_string(row.full));
        source.Reset(&game.pool, true);
        source.Activate(row.written, 0);
        target.Reset(&game.pool, true);
        target.Activate(row.before, 0);
        // The list is rebuilt by hand, so a row starts with exactly one entry if the target was on
        // and none if it was off, whatever the resets and earlier rows recorded.
        target.hooks.clear();
        if (row.before)
            target.hooks.push_back({'A', 0, true});

        uint8_t buffer[64] = {};
        cOutStream out(buffer, sizeof buffer);
        gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
        // Writer and reader must use the same mode. The partial form holds less than the full one,
        // and nothing in this test tells the reader which of them was written.
        writer.SetFullReplication(row.full);
        source.Replicate(&writer);
        // The reader is given just the bytes that were written, so reading beyond them counts as
        // an overrun instead of quietly returning the buffer's zeros.
        cInStream in(buffer, static_cast<int>(out.NumBytesWritten()));
        gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
        reader.SetFullReplication(row.full);
        target.Replicate(&reader);

        EXPECT_EQ(Hooks(target), row.hooks);
        EXPECT_EQ(target.IsActive(), row.after);
        EXPECT_FALSE(in.HasOverrun());
        // The overrun check alone would miss a reader that strays into the unused bits of the last
        // byte, or one that stops early. Comparing bit positions catches both.
        EXPECT_EQ(in.bitPos, out.bitPos) << "the group is read as far as it was written";
        source.Activate(false, 0);
    }
    // TearDown empties the fixture's slot only, so this local one has to be emptied here, while
    // its entity and template still exist.
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, nullptr, &other);
}

// A group cut short anywhere is refused whole: neither the active bit nor
// the state record is taken (the whole group is parsed before anything is
// applied).
TEST_F(PartialControllerTest, ACutGroupChangesNothing)
{
    TestPartialController& source = Controller();
    source.Activate(true, 0);
    // A timer of 100 gives the state record a value to recognise: it must not appear in the target
    // after a cut group and must appear after the whole one.
    source.GetStateInfo().SetStateTimer(cTimeValue(100));
    gcPartialEntityController* other = nullptr;
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, controllerTemplate, &other);
    ASSERT_NE(other, nullptr);
    TestPartialController& target = *static_cast<TestPartialController*>(other);
    uint8_t buffer[64] = {};
    cOutStream out(buffer, sizeof buffer);
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    writer.SetFullReplication(true);
    source.Replicate(&writer);
    const int bytes = out.NumBytesWritten();
    // With a single byte the loop below would have no cut to try and the test would pass without
    // checking anything.
    ASSERT_GT(bytes, 1);
    const cTimeValue timer = target.GetStateInfo().GetStateTimer();
    // Tries each shorter length in whole bytes. A group of 4 bytes, for example, would be cut to
    // 1, 2 and 3.
    for (int cut = 1; cut < bytes; ++cut)
    {
        SCOPED_TRACE(cut);
        target.hooks.clear();
        cInStream in(buffer, cut);
        gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
        reader.SetFullReplication(true);
        target.Replicate(&reader);
        EXPECT_TRUE(in.HasOverrun());
        EXPECT_FALSE(target.IsActive());
        EXPECT_EQ(Hooks(target), "");
        EXPECT_EQ(static_cast<int>(target.GetStateInfo().GetStateTimer()), static_cast<int>(timer));
    }
    // The same bytes uncut are the control case. They show that the refusals above came from the
    // missing data and not from the group itself.
    cInStream in(buffer, bytes);
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    reader.SetFullReplication(true);
    target.Replicate(&reader);
    EXPECT_TRUE(target.IsActive()) << "whole, it is taken";
    EXPECT_EQ(static_cast<int>(target.GetStateInfo().GetStateTimer()), 100);
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, nullptr, &other);
}

TEST_F(PartialControllerTest, TheSlotFollowsItsTemplate)
{
    TestPartialController& c = Controller();
    c.Activate(true, 0);
    // The count is taken here and compared as a difference, because making the controller in SetUp
    // may already have counted a reset.
    const int resets = c.resets;
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, controllerTemplate, &slot);
    EXPECT_EQ(slot, &c) << "the same template keeps the controller";
    EXPECT_EQ(c.resets, resets + 1);
    EXPECT_FALSE(c.IsActive()) << "and resets it";

    // This template and the stranger below live on the stack. The controller made from this one
    // points at it, so the slot has to move on before the test returns, and the next call sees to
    // that.
    TestOtherPartialTemplate otherTemplate;
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, &otherTemplate, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsA(TestOtherPartialController::Type()));
    EXPECT_EQ(slot->GetTemplate(), &otherTemplate);

    StrangerTemplate stranger;
    // The slot is still filled when this call is made. The null result therefore shows that the
    // old controller is removed even though no new one takes its place.
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, &stranger, &slot);
    EXPECT_EQ(slot, nullptr) << "only partial controllers are made";
    // Fills the slot again, so that the null template in the next step has a controller to remove.
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, controllerTemplate, &slot);
    ASSERT_NE(slot, nullptr);
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(PartialControllerTest, TemplateNamesItsEnumerationValue)
{
    auto* kinds = static_cast<cEnumeration*>(
        game->CreateObject(cEnumeration::Type(), cGUID(0x5B, 1), false, 0, false));
    kinds->SetName("Enum");
    kinds->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    cEnumerationValue named;
    static_cast<cEnumerationEntry*>(kinds->CreateSubObject(cEnumerationEntry::Type(), &named))->SetName("Arm");
    cEnumerationValue empty(kinds, cSubHandleT<cEnumerationEntry>());
    cEnumerationValue missing(kinds, cSubHandleT<cEnumerationEntry>(0x7777));
    const std::pair<cEnumerationValue, const char*> cases[] = {
        {cEnumerationValue(), "<none>"},
        {empty, "Enum.<none>"},
        {named, "Enum.Arm"},
        {missing, "Enum.???"},
    };
    for (const auto& [value, expected] : cases)
    {
        controllerTemplate->SetControllerName(value);
        char name[96] = {};
        controllerTemplate->GetName(name);
        EXPECT_STREQ(name, expected);
    }
}

TEST_F(PartialControllerTest, StoredForms)
{
    // The instance's own block has no fields: version 1 only.
    for (uint32_t version : {1u, 2u})
    {
        // The stray word inside the block belongs to no field. A reader that stopped without
        // passing over it would return 0xAB as the marker.
        ObjectFileWriter w;
        w.BeginBlock(version);
        w.U32(0xAB);
        w.EndBlock();
        w.U32(0x600DF00D);
        auto file = Open(w);
        EXPECT_EQ(Controller().Read(*file, &game.pool), version == 1);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << "the block is passed over whole";
    }

    auto* kinds = static_cast<cEnumeration*>(
        game->CreateObject(cEnumeration::Type(), cGUID(0x5B, 2), false, 0, false));
    kinds->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    cEnumerationValue arm;
    kinds->CreateSubObject(cEnumerationEntry::Type(), &arm);
    // The concrete template's block: the nested base block, then its word.
    for (uint32_t nested : {2u, 1u, 3u})
    {
        SCOPED_TRACE(nested);
        ObjectFileWriter w;
        w.BeginBlock(1);
        w.BeginBlock(nested);
        // The name is written before the state machine reference, and the base block's reader
        // depends on that order. Both lie inside the nested block, while the word 0x1234 follows
        // it in the outer one.
        EntityFiles::EnumerationValue(w, {{kinds->GetType()->GetTypeId(), kinds->GetGUID()},
                                          static_cast<uint32_t>(arm.GetSubHandle())});
        UIFiles::Reference(w, {machine->GetType()->GetTypeId(), machine->GetGUID()});
        w.EndBlock();
        w.U32(0x1234);
        w.EndBlock();
        w.U32(0x600DF00D);
        auto file = Open(w);
        // A new template for each version. After a refusal its name, machine and word must
        // therefore still be the initial ones, not left over from the accepted version.
        NestedPartialTemplate t;
        EXPECT_EQ(t.Read(*file, &game.pool), nested == 2);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(t.GetControllerName() == arm, nested == 2);
        EXPECT_EQ(t.GetStateMachine().Get(), nested == 2 ? machine : nullptr);
        EXPECT_EQ(t.word, nested == 2 ? 0x1234u : 0u);
    }
}

// An entity that starts starts its partial controllers' machines too, where
// it is locally controlled. The created message goes to instance handlers,
// and partial controllers have none: their machines count as created.
TEST_F(PartialControllerTest, TheEntitysStartStartsTheMachines)
{
    auto* kinds = static_cast<cEnumeration*>(
        game->CreateObject(cEnumeration::Type(), cGUID(0x5B, 5), false, 0, false));
    kinds->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    cEnumerationValue arm;
    kinds->CreateSubObject(cEnumerationEntry::Type(), &arm);
    auto* entityTemplate = static_cast<gcEntityTemplate*>(
        game->CreateObject(gcEntityTemplate::Type(), cGUID(0x5B, 3), false, 0, false));
    ASSERT_NE(entityTemplate, nullptr);
    entityTemplate->SetFlags(entityTemplate->GetFlags() | cObject::kFlagLoaded);
    for (int i = 0; i < 2; ++i)
    {
        auto* partial = static_cast<TestPartialTemplate*>(TestPartialTemplate::New(&game.pool, entityTemplate));
        partial->SetStateMachine(cHandleT<gcStateMachine>(machine));
        // Both templates get the same name, so the lookup below has to step from one match to the
        // next to find them both.
        partial->SetControllerName(arm);
        entityTemplate->GetPartialControllerTemplates().InsertAt(i, partial);
    }
    for (bool local : {false, true})
    {
        SCOPED_TRACE(local);
        auto* started = cPoolNew<gcEntity>(&game.pool, static_cast<cBase*>(nullptr));
        started->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        started->Reset(&game.pool, false);
        // Control is taken away after the reset and before the start, so the two passes differ
        // only in who controls the entity when OnCreated runs.
        if (!local)
            ControlledElsewhere(started);
        started->OnCreated();
        int created = 0;
        // Each call passes the previous match to get the next one, and null ends the walk. The
        // local pass must count 2, which also proves that the 0 of the other pass is not just an
        // empty walk.
        for (gcPartialEntityController* c = started->GetPartialController(arm, nullptr, nullptr, false); c;
             c = started->GetPartialController(arm, c, nullptr, false))
            created += (c->GetStateInfo().GetFlags() & gcStateInfo::kFlagCreated) != 0 ? 1 : 0;
        EXPECT_EQ(created, local ? 2 : 0);
        // Restored inside the loop because the pass without control comes first. The local pass
        // would otherwise still run as a network client.
        gcNetGame::s_nFlags = savedFlags;
        gcNetGame::s_nClientId = savedClient;
        delete started;
    }
}

// The seed of fuzz_entity_streams' partial-controller group (selector 4):
// an active controller's group as a save writes it.
TEST_F(PartialControllerTest, GroupSeedMatchesTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // With the machine taken out and the controller reset, the seed does not depend on the states
    // and probes this fixture sets up.
    controllerTemplate->SetStateMachine(cHandleT<gcStateMachine>());
    Controller().Reset(&game.pool, true);
    Controller().Activate(true, 0);
    uint8_t buffer[64] = {};
    cOutStream out(buffer, sizeof buffer);
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &out);
    Controller().Replicate(&save);
    // The selector goes in with the group, and only the bytes written are used. The rest of the
    // 64-byte buffer stays out of the seed.
    CheckOrWriteSeed(corpus / "fuzz_entity_streams" / "partial_controller_group",
                     SelectorSeed(4, std::vector<uint8_t>(buffer, buffer + out.NumBytesWritten())));
}

} // namespace
