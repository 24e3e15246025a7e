// The actions that set relationships, run a list for each related object,
// switch triggers and timers, and query tables.
#include "core/cGroup.h"
#include "game/action/gcDoObjectForEachRelationship.h"
#include "game/action/gcDoSetObjectRelationship.h"
#include "game/action/gcDoTableQuery.h"
#include "game/action/gcDoTimerActivate.h"
#include "game/action/gcDoTriggerActivate.h"
#include "game/ref/gcTableColumn.h"
#include "game/runtime/gcMap.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/TestActionDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sets a stop flag of the frame when the frame's loop object is `when`;
// answers 1.0.
class cTestStopAt : public gcAction
{
    C_REFLECTED_CLASS(cTestStopAt, gcAction)
public:
    // The owner is optional and passed straight to gcAction; StopAt makes this action through New
    // and sets flag and when afterwards.
    explicit cTestStopAt(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        // Outside a frame there is no stack data, so the pointer is tested before use and the
        // action then only answers 1.0.
        gcEventStackData* data = gcEvent::GetCurStackData();
        if (data && data->m_pIterator == when)
            data->m_flags |= flag;
        return 1.0f;
    }
    void AssignCopy(const cBase*) override {}

    // Or-ed into the frame's flags, so bits that are already set stay set; the default 0 changes
    // nothing.
    uint32_t flag = 0;
    // Compared by address with the frame's loop object. Left null it matches a frame that has no
    // loop object.
    const cBase* when = nullptr;
};
} // namespace

C_REFLECTED_TYPE(cTestStopAt, "Test Stop At", 0x7E5F0023, nullptr, nullptr, nullptr, 0)

class RelationshipActionsTest : public ReferenceFixture
{
protected:
    // TriggerTimerActionsTest points s_pMap at its own map in one test and ends its TearDown by
    // calling this one, so the pointer is cleared here for both fixtures.
    void TearDown() override
    {
        gcMap::s_pMap = nullptr;
        ReferenceFixture::TearDown();
    }

    // Makes n separate objects. Tests compare loop objects with them by address, so the index in
    // this vector is an object's identity in the expected lists.
    std::vector<cObject*> Things(int n)
    {
        std::vector<cObject*> things;
        for (int i = 0; i < n; ++i)
            things.push_back(Make<cTestThing>());
        return things;
    }
    // Builds an action that sets flag once the enclosing loop reaches when. For any other loop
    // object it lets the rest of the body run.
    gcAction* StopAt(uint32_t flag, const cBase* when)
    {
        auto* action = New<cTestStopAt>();
        action->flag = flag;
        action->when = when;
        return action;
    }
    // Builds a loop over a fixed list: the subject stands for no object itself (null) and only
    // carries the related ones. The caller deletes the returned action, or the block it was put
    // into.
    gcDoObjectForEachRelationship* ForEach(std::vector<cObject*> related, std::initializer_list<gcAction*> body)
    {
        auto* action = New<gcDoObjectForEachRelationship>();
        action->SetSubject(RefBuild::FixedObject(Pool(), nullptr, std::move(related)));
        ScriptBuild::Append(action->GetBody(), body);
        return action;
    }
    // The logged loop objects, as indices into things (-1 for others).
    static std::vector<int> Visited(const std::vector<cObject*>& things)
    {
        // Gives one index per log entry, in the order the recording actions ran. An object logged
        // twice appears twice, and an entry recorded outside a loop gives -1.
        std::vector<int> out;
        for (int i = 0; i < cTestRecordAction::GetLogCount(); ++i)
        {
            const cBase* iterator = cTestRecordAction::GetLogEntry(i).iterator;
            int index = -1;
            for (size_t k = 0; k < things.size(); ++k)
                if (things[k] == iterator)
                    index = static_cast<int>(k);
            out.push_back(index);
        }
        return out;
    }

    gcEventParams params;
    // The frame that InFrame puts in place for the callback. Its flags, result and loop object can
    // be set before an evaluation and read after it.
    gcEventStackData data;
};

TEST_F(RelationshipActionsTest, SetObjectRelationshipRelatesOnlyStoredObjects)
{
    cTestThing* thing = Make<cTestThing>();
    cTestThing* before = Make<cTestThing>();
    gcDoSetObjectRelationship action;
    // With no relationship to write to, the answer is 0.0. From here on the relationship is set,
    // and even clearing it answers 1.0.
    EXPECT_EQ(action.Evaluate(), 0.0f);
    cTestRelationship* relationship = RefBuild::Relationship(Pool(), before);
    action.SetRelationship(relationship);
    action.SetObject(RefBuild::FixedObject(Pool(), thing));
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(relationship->target.Get(), thing);
    // Not a stored object: the slot is cleared.
    gcEvent notStored;
    action.SetObject(RefBuild::FixedObject(Pool(), &notStored));
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(relationship->target.Get(), nullptr);
    // The previous case left the target null, so it is filled again; otherwise the missing operand
    // below could not be seen to clear it.
    relationship->target = cHandle(thing);
    action.SetObject(nullptr);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(relationship->target.Get(), nullptr);
}

TEST_F(RelationshipActionsTest, ForEachVisitsAtMost512RelatedObjectsInOrder)
{
    // 600 objects against a bound of 512: the last 88 must not be visited.
    const std::vector<cObject*> things = Things(600);
    cEnumeration* kinds = MakeEnumeration("kinds", {"friend", "foe"});
    gcDoObjectForEachRelationship* action = ForEach(things, {ScriptBuild::Record(Pool(), 1)});
    gcDesiredEnumerationEntryHelper& selector = action->GetRelationship().GetSelector();
    selector.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    selector.m_value = Value(kinds, 1);
    // No frame: nothing asked, nothing run.
    EXPECT_EQ(action->Evaluate(), 0.0f);
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
    InFrame(params, data, [&] {
        action->Evaluate();
        // The count covers every run of the body, while single entries are compared only up to the
        // log's capacity. A failed ASSERT leaves just this lambda, so the delete after InFrame
        // still runs.
        ASSERT_EQ(cTestRecordAction::GetLogCount(), 512);
        for (int i = 0; i < cTestRecordAction::kLogCapacity; ++i)
            ASSERT_EQ(cTestRecordAction::GetLogEntry(i).iterator, things[static_cast<size_t>(i)]);
        // The frame had no loop object before the loop, and the loop must put that back instead of
        // leaving the last object visited.
        EXPECT_EQ(data.m_pIterator, nullptr);
    });
    delete action;
}

TEST_F(RelationshipActionsTest, ForEachAsksForTheRelationshipsEnumeration)
{
    cEnumeration* kinds = MakeEnumeration("kinds", {"friend", "foe"});
    auto* action = New<gcDoObjectForEachRelationship>();
    // The test subject remembers the enumeration and the maximum it was last asked with, which is
    // what the checks below read.
    cTestDesiredObject* subject = RefBuild::FixedObject(Pool(), nullptr, Things(2));
    action->SetSubject(subject);
    gcDesiredEnumerationEntryHelper& selector = action->GetRelationship().GetSelector();
    selector.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    selector.m_value = Value(kinds, 1);
    InFrame(params, data, [&] {
        EXPECT_EQ(action->Evaluate(), 0.0f);
        EXPECT_EQ(subject->lastEnumeration.Get(), kinds);
        EXPECT_EQ(subject->lastMax, 512);
        // An offset without an entry gives the null pair: nothing related.
        selector.m_value = cEnumerationValue(kinds, cEnumeration::tSubHandle());
        action->GetRelationship().GetOffset().SetValue(RefBuild::Constant(Pool(), 1.0f));
        subject->related.clear();
        EXPECT_EQ(action->Evaluate(), 0.0f);
        EXPECT_EQ(subject->lastEnumeration.Get(), nullptr);
        // So does a move off the enumeration's end.
        selector.m_value = Value(kinds, 1);
        // The previous case left null here. Putting kinds back means that a null afterwards comes
        // from this evaluation. The offset of 1 is still set, so entry 1, the last of two, moves
        // to 2, which does not exist.
        subject->lastEnumeration = cHandleT<cEnumeration>(kinds);
        EXPECT_EQ(action->Evaluate(), 0.0f);
        EXPECT_EQ(subject->lastEnumeration.Get(), nullptr);
    });
    delete action;
}

TEST_F(RelationshipActionsTest, ForEachBreakContinueAndReturn)
{
    // The stop falls on the middle object, leaving one full pass before it and one possible pass
    // after it.
    const std::vector<cObject*> things = Things(3);
    using D = gcEventStackData;
    // For "continue", object 0 logs 1 and 2, object 1 logs 1 and skips 2, object 2 logs 1 and 2,
    // and then the 9 behind the loop runs: "1 2 1 1 2 9". "break" drops object 2 but still reaches
    // 9; "return" drops both.
    struct Case
    {
        const char* what;
        uint32_t flag;
        std::vector<int> visited; // record 1 before the stop, 2 after it
        std::string tags;
        // Continue and break are used up by the loop and leave 0. Return stays set in the frame,
        // which also ends the block around the loop.
        uint32_t flagsAfter;
    } cases[] = {
        {"continue", D::kFlagContinue, {0, 0, 1, 2, 2}, "1 2 1 1 2 9", 0},
        {"break", D::kFlagBreak, {0, 0, 1}, "1 2 1 9", 0},
        {"return", D::kFlagReturn, {0, 0, 1}, "1 2 1", D::kFlagReturn},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cTestRecordAction::ClearLog();
        // A fresh frame for each case, since the flags left by one case would otherwise carry into
        // the next.
        gcEventStackData frameData;
        gcDoObjectForEachRelationship* loop =
            ForEach(things, {ScriptBuild::Record(Pool(), 1), StopAt(c.flag, things[1]), ScriptBuild::Record(Pool(), 2)});
        // The loop sits in a block with a 9 behind it, so the tags show whether the stop reached
        // beyond the loop.
        gcAction* list = ScriptBuild::Block(Pool(), {loop, ScriptBuild::Record(Pool(), 9)});
        InFrame(params, frameData, [&] { list->Evaluate(); });
        EXPECT_EQ(cTestRecordAction::LogTags(), c.tags);
        std::vector<int> visited = Visited(things);
        // Record 9 runs outside the loop and adds a trailing -1, which is cut off here. Resizing
        // would also pad a list that is too short with zeros; the tag comparison above covers the
        // number of entries.
        visited.resize(c.visited.size());
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(frameData.m_flags, c.flagsAfter);
        delete list;
    }
}

TEST_F(RelationshipActionsTest, NestedLoopsRestoreTheOuterLoopObjectAndAnswerTheLastResult)
{
    const std::vector<cObject*> things = Things(4);
    gcDoObjectForEachRelationship* inner = ForEach({things[2], things[3]}, {ScriptBuild::Record(Pool(), 2)});
    // The outer record comes after the inner loop, so it logs the loop object as the inner loop
    // left it.
    gcDoObjectForEachRelationship* outer = ForEach({things[0], things[1]}, {inner, ScriptBuild::Record(Pool(), 1)});
    cTestThing* marker = Make<cTestThing>();
    InFrame(params, data, [&] {
        // A loop object from further out: the outer loop has to restore this one, not null.
        data.m_pIterator = marker;
        // Recording actions leave the result alone, so the value already in the frame comes back
        // as the loop's answer.
        data.m_fResult = 7.0f;
        EXPECT_EQ(outer->Evaluate(), 7.0f);
        EXPECT_EQ(data.m_pIterator, marker);
    });
    // Each outer pass logs 2 and 3 from the inner loop and then its own object, 0 or 1. Had the
    // inner loop not restored the loop object, the third entry would not be 0.
    EXPECT_EQ(Visited(things), (std::vector<int>{2, 3, 0, 2, 3, 1}));
    delete outer;
    // The body's last result is the answer; a subject that keeps no
    // relationships (a trigger reference) runs nothing and answers 0.0.
    gcDoObjectForEachRelationship* returns = ForEach(Things(2), {ScriptBuild::Return(Pool(), 5.0f)});
    auto* noRelationships = New<gcDoObjectForEachRelationship>();
    noRelationships->SetSubject(New<gcDesiredTrigger>());
    ScriptBuild::Append(noRelationships->GetBody(), {ScriptBuild::Record(Pool(), 3)});
    // The nested loops filled the log; it is emptied so that the count of 0 below speaks for the
    // trigger reference alone.
    cTestRecordAction::ClearLog();
    gcEventStackData other;
    InFrame(params, other, [&] {
        EXPECT_EQ(returns->Evaluate(), 5.0f);
        // Evaluated in the same frame in which the loop before it answered 5.0, yet the answer is
        // 0.0 and not that result.
        EXPECT_EQ(noRelationships->Evaluate(), 0.0f);
    });
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
    delete returns;
    delete noRelationships;
}

// Adds a map with its own pool and object groups, so that triggers can be found through the map.
// The map is not the running one until a test sets gcMap::s_pMap.
class TriggerTimerActionsTest : public RelationshipActionsTest
{
protected:
    void SetUp() override
    {
        RelationshipActionsTest::SetUp();
        m_map = cPoolNew<gcMap>(&m_mapPool);
        m_mapPool.SetFactory(m_map);
        // The groups have to exist before MapTrigger looks up the one for triggers.
        m_map->CreateGroups(true, false, false);
        m_map->SetMapFlags(0);
    }
    // Timers of both pools are stopped first, while their objects still exist. The groups go
    // before the map that holds them, and the map before its pool, which lives as long as the
    // fixture.
    void TearDown() override
    {
        gcTimer::DeactivateAll(&m_mapPool);
        gcTimer::DeactivateAll(Pool());
        m_map->DeleteGroups();
        delete m_map;
        RelationshipActionsTest::TearDown();
    }
    // Creates the trigger in the map's own trigger group, where selection by mask looks for it.
    // The tests give each trigger of a map a different guid number.
    gcTrigger* MapTrigger(uint32_t mask, uint32_t guid)
    {
        cGroup* group = m_map->FindGroup(gcTrigger::Type());
        auto* trigger = static_cast<gcTrigger*>(group->CreateObject(gcTrigger::Type(), cGUID(0x7A, guid), &m_mapPool,
                                                                    false, false));
        trigger->SetGroupMask(mask);
        return trigger;
    }

    cDynamicMemPool m_mapPool{"trigger map", 256 * 1024, 0};
    gcMap* m_map = nullptr;
};

TEST_F(TriggerTimerActionsTest, MaskedTriggersOfTheMapSwitchAndAClientChangesNothing)
{
    gcTrigger* a = MapTrigger(0x1, 1);
    gcTrigger* b = MapTrigger(0x6, 2);
    gcTrigger* c = MapTrigger(0x8, 3);
    gcDoTriggerActivate action;
    action.SetSelectionMode(1);
    // A trigger is chosen when it shares at least one bit with the mask: 0x1 & 0x5 = 0x1 and 0x6 &
    // 0x5 = 0x4 pick a and b, while 0x8 & 0x5 = 0 leaves c out.
    action.SetMask(0x5);
    // No running map.
    gcMap::s_pMap = nullptr;
    EXPECT_EQ(action.Evaluate(), 0.0f);
    gcMap::s_pMap = m_map;
    // A client without authority changes nothing.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    EXPECT_EQ(action.Evaluate(), 0.0f);
    EXPECT_FALSE(a->IsActive() || b->IsActive() || c->IsActive());
    // A full-screen streamed cinematic gives the client authority.
    m_map->SetMapFlags(gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicInProgress);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_TRUE(a->IsActive() && b->IsActive());
    EXPECT_FALSE(c->IsActive());
    // Both the cinematic and the client flags are taken back, so the mask cases below run offline
    // with full authority.
    m_map->SetMapFlags(0);
    gcNetGame::s_nFlags = 0;
    // Mask 0 switches nothing and still answers 1.0.
    action.SetMask(0);
    action.SetActivate(false);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_TRUE(a->IsActive() && b->IsActive());
    // All bits set reaches every trigger here, including c, which was never switched on.
    action.SetMask(0xFFFFFFFF);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_FALSE(a->IsActive() || b->IsActive() || c->IsActive());
}

TEST_F(TriggerTimerActionsTest, OneReferencedTrigger)
{
    // With group mask 0 no selection by mask could pick this trigger; it is reached through the
    // reference alone.
    gcTrigger* trigger = MapTrigger(0, 1);
    gcDoTriggerActivate action;
    action.GetTrigger().GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    EXPECT_EQ(action.Evaluate(), 0.0f);
    action.GetTrigger().GetHelper().m_explicit = cHandle(trigger);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_TRUE(trigger->IsActive());
    // Already on: left alone.
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_TRUE(trigger->IsActive());
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    action.SetActivate(false);
    EXPECT_EQ(action.Evaluate(), 0.0f);
    // The refused client request leaves the trigger on.
    EXPECT_TRUE(trigger->IsActive());
}

TEST_F(TriggerTimerActionsTest, TimerStartStopAndRestart)
{
    auto* timer = Make<gcTimer>();
    timer->SetDuration(cTimeValue::FromSeconds(10.0f));
    // Tag 1 marks a start event and tag 2 a stop event. The log is read only at the end, so it
    // covers the refused call, the start, the restart and the stop together.
    ScriptBuild::Append(timer->GetEvent(gcTimer::kStarted).GetActions(), {ScriptBuild::Record(Pool(), 1)});
    ScriptBuild::Append(timer->GetEvent(gcTimer::kStopped).GetActions(), {ScriptBuild::Record(Pool(), 2)});
    gcDoTimerActivate action;
    action.GetTimer().GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    EXPECT_EQ(action.Evaluate(), 0.0f);
    action.GetTimer().GetHelper().m_explicit = cHandle(timer);
    // A client: refused.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    EXPECT_EQ(action.Evaluate(), 0.0f);
    EXPECT_FALSE(timer->IsRunning());
    gcNetGame::s_nFlags = 0;
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_TRUE(timer->IsRunning());
    // Restart on a running timer: back to zero, no second start event.
    timer->SetElapsed(cTimeValue::FromSeconds(3.0f));
    action.SetRestart(true);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(timer->GetElapsed(), cTimeValue());
    EXPECT_TRUE(timer->IsRunning());
    // Restart is still set from the step before; with activate off the timer stops all the same.
    action.SetActivate(false);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_FALSE(timer->IsRunning());
    // One start and one stop in all: neither the refused client call nor the restart fired an
    // event.
    EXPECT_EQ(cTestRecordAction::LogTags(), "1 2");
}

TEST_F(RelationshipActionsTest, TableQueryKeepsTableOrderWithoutKeysAndLeavesDirectionZeroOut)
{
    gcTableTemplate* table = Make<gcTableTemplate>("Table");
    cEnumeration* columns = MakeEnumeration("Columns", {"c0"});
    table->GetColumnEnumeration() = cHandleT<cEnumeration>(columns);
    auto* column = New<gcTableColumnByte>();
    column->SetSize(4);
    // Indexed by row. The four values differ, so sorting by this column leaves no ties.
    const unsigned char cells[] = {3, 1, 2, 0};
    for (int i = 0; i < 4; ++i)
        column->GetCells()[i] = cells[i];
    table->GetColumns().SetSize(1);
    table->GetColumns().Set(0, column);
    table->GetRowList().SetSize(4, 0);
    // In this order the cells read 2, 3, 0, 1, which is sorted in neither direction, so a sort by
    // the column has to change it.
    const int rows[] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i)
        table->GetRowList()[i] = rows[i];
    table->Reset(Pool(), false);
    auto selection = [&] {
        std::vector<int> out;
        for (int i = 0; i < table->GetNumSelected(); ++i)
            out.push_back(table->GetSelected(i));
        return out;
    };

    gcDoTableQuery action;
    action.GetTable().GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    // No table: nothing queried, 0.0.
    EXPECT_EQ(action.Evaluate(), 0.0f);
    action.GetTable().GetHelper().m_explicit = cHandle(table);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    // Taken from a query without any keys and used as the reference for the two queries below.
    const std::vector<int> tableOrder = selection();
    EXPECT_EQ(tableOrder.size(), 4u);
    // Column 0 with direction 0.4 counts as 0: no key, the order stays.
    action.GetColumns().InsertAt(0, RefBuild::Constant(Pool(), 0.0f));
    action.GetDirections().InsertAt(0, RefBuild::Constant(Pool(), 0.4f));
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(selection(), tableOrder);
    // Direction 1 sorts by the column.
    action.GetDirections().Set(0, RefBuild::Constant(Pool(), 1.0f));
    EXPECT_EQ(action.Evaluate(), 1.0f);
    std::vector<int> sorted = selection();
    std::vector<int> keys;
    for (int row : sorted)
        keys.push_back(column->GetCells()[row]);
    // Either direction is accepted: ascending gives rows 3, 1, 2, 0 with cells 0 to 3, descending
    // the reverse.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()) || std::is_sorted(keys.rbegin(), keys.rend()));
    EXPECT_NE(sorted, tableOrder);
}
