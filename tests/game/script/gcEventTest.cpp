// Events: reading their blocks, running them in frames, the stop flags of
// nested lists and loops, the event switch, the frame limit, copies.
#include "game/script/gcEvent.h"

#include "game/script/gcEventDisable.h"
#include "game/script/gcFunction.h"
#include "tests/game/script/ScriptFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace ScriptBuild;

namespace
{

// Written right after a block. Reading it back shows that Read consumed the block exactly.
constexpr uint32_t kEventMarker = 0x600DF00D;

// [record 1, an empty slot, loop{record 2, break}, return 3.5, record 3]
ScriptWriter::Event Sample(uint32_t version)
{
    ScriptWriter::Event e;
    e.version = version;
    // The count includes the empty slot: record, empty, loop, return and record make 5 stored
    // slots, of which 4 become actions.
    e.count = 5;
    e.actions = [](ObjectFileWriter& w) {
        ScriptWriter::Record(w, 1);
        ScriptWriter::None(w);
        // The loop could make 10 passes, but the break in its body ends it during the first.
        ScriptWriter::Loop(w, 10, [](ObjectFileWriter& out) {
            ScriptWriter::List(out, 2, [](ObjectFileWriter& body) {
                ScriptWriter::Record(body, 2);
                ScriptWriter::Break(body);
            });
        });
        ScriptWriter::Return(w, 3.5f);
        ScriptWriter::Record(w, 3);
    };
    return e;
}


using EventTest = ScriptFixture;

TEST_F(EventTest, ReadRunsInItsFrameAndStopsWhereTheScriptSays)
{
    // The event starts out with an action and a label, so that the checks below can tell replacing
    // from appending.
    gcEvent* event = Event(&pool, {Record(&pool, 9)});
    ASSERT_TRUE(event->SetSlotLabel(gcEvent::kLabelLocals, "count"));
    ObjectFileWriter w;
    ScriptWriter::EventBlock(w, Sample(3));
    w.U32(kEventMarker);
    auto file = Open(w);
    ASSERT_TRUE(event->Read(*file, &pool));
    EXPECT_EQ(ReadMarker(*file), kEventMarker);

    // The empty slot is gone, the labels too; the stored words are kept.
    const gcExpressionList& actions = event->GetActions();
    ASSERT_EQ(actions.GetSize(), 4);
    EXPECT_TRUE(actions[0]->IsExactlyA(cTestRecordAction::Type()));
    EXPECT_TRUE(actions[1]->IsExactlyA(cTestLoopAction::Type()));
    EXPECT_TRUE(actions[2]->IsExactlyA(cTestReturnAction::Type()));
    EXPECT_TRUE(actions[3]->IsExactlyA(cTestRecordAction::Type()));
    EXPECT_EQ(actions[1]->GetOwner(), event);
    EXPECT_FALSE(event->HasSlotLabels());
    // Sample does not set these two words, so the values are the ones ScriptWriter stores by
    // default.
    EXPECT_EQ(event->GetStoredWordA(), 0xA0A0A0A0u);
    EXPECT_EQ(event->GetStoredWordB(), 0xB0B0B0B0u);

    gcEvent outerElement;
    const gcEventParams params(&outerElement);
    gcEventStackData data(1.0f, 2.0f, 3.0f, 4.0f);
    // A recognisable iterator: the loop replaces it while its body runs and has to put it back
    // afterwards.
    data.m_pIterator = &outerElement;
    // Record 1 runs, then the loop's first pass logs 2 and breaks. The return then gives 3.5 and
    // ends the list, so record 3 is not reached.
    EXPECT_EQ(event->Apply(params, data), 3.5f);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1 2");
    EXPECT_EQ(cTestRecordAction::GetLogEntry(0).iterator, &outerElement);
    EXPECT_EQ(cTestRecordAction::GetLogEntry(1).iterator, actions[1]) << "the loop's element";
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagReturn) << "return stays set, break was cleared by the loop";
    EXPECT_EQ(data.m_fResult, 3.5f);
    EXPECT_EQ(data.m_pIterator, &outerElement);
    // Local 0 was written during the run, as the arguments started with 1; argument 3 is still
    // what the caller passed.
    EXPECT_EQ(data.m_fLocals[0], 2.0f);
    EXPECT_EQ(data.m_fArguments[3], 4.0f);
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);

    // Switched off twice, the event runs nothing and touches nothing.
    {
        // Each gcEventDisable lowers the counter by one for its scope, from 1 to 0 to -1. Counting
        // instead of a plain switch lets scopes nest: the end of the inner one does not turn
        // events on again.
        gcEventDisable outer;
        gcEventDisable inner;
        EXPECT_EQ(gcEvent::s_nEnableEvents, -1);
        cTestRecordAction::ClearLog();
        const Image before(data);
        EXPECT_EQ(event->Apply(params, data), 0.0f);
        EXPECT_TRUE(before.Same(data));
        EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
    }
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    EXPECT_EQ(event->Apply(params, data), 3.5f);
    delete event;
}

TEST_F(EventTest, BlockVersions)
{
    struct Case
    {
        uint32_t version;
        bool reads;
    };
    // Versions 2 and 3 are accepted; 1 and 4 test the neighbours on both sides.
    const Case cases[] = {{1, false}, {2, true}, {3, true}, {4, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The block, then a version-3 block that must read after it.
        ObjectFileWriter w;
        ScriptWriter::EventBlock(w, Sample(c.version));
        // A rejected block must still be skipped to its end. If Read stopped in the middle, this
        // second block would start at the wrong place and fail.
        ScriptWriter::EventBlock(w, Sample(3));
        auto file = Open(w);
        gcEvent* event = Event(&pool, {Record(&pool, 9)});
        EXPECT_EQ(event->Read(*file, &pool), c.reads);
        EXPECT_EQ(event->GetActions().GetSize(), c.reads ? 4 : 1) << "a rejected block changes nothing";
        gcEvent* next = Event(&pool, {});
        EXPECT_TRUE(next->Read(*file, &pool));
        EXPECT_EQ(next->GetActions().GetSize(), 4);
        delete event;
        delete next;
    }
}

// One table for the stop flags: how far return, break and continue reach
// through nested lists and loops, and what commented-out actions change.
TEST_F(EventTest, StopFlags)
{
    using Build = std::function<gcEvent*(cMemPool*)>;
    // The log, the result and the flags are what is expected after the run. An entryFlags of 0
    // selects the normal way through Apply.
    struct Case
    {
        const char* what;
        Build build;
        std::string log;
        float result;
        uint32_t flags;
        uint32_t entryFlags = 0; // run the list directly in a frame entered with these flags
        float startResult = 0.0f;
    };
    const uint32_t kRet = gcEventStackData::kFlagReturn;
    const uint32_t kBrk = gcEventStackData::kFlagBreak;
    const uint32_t kCont = gcEventStackData::kFlagContinue;
    // Tag 9 marks an action that must not run: no expected log contains a 9.
    const Case cases[] = {
        {"return ends every list and loop up to the event",
         [](cMemPool* p) {
             // The return happens in the loop's first pass. It ends the loop, the block around it
             // and the event's own list, so 3 is logged once and 4 not at all.
             return Event(p, {Record(p, 1), Block(p, {Record(p, 2), Loop(p, 3, {Record(p, 3), Return(p, 2.0f)})}),
                              Record(p, 4)});
         },
         "1 2 3", 2.0f, kRet},
        {"a return in an inner loop ends the outer one too",
         [](cMemPool* p) {
             // The return skips the remaining passes of both loops as well as records 2 and 3. If
             // the inner loop cleared the return flag as it does break, record 2 would run.
             return Event(p, {Loop(p, 3, {Loop(p, 3, {Record(p, 1), Return(p, 4.0f)}), Record(p, 2)}), Record(p, 3)});
         },
         "1", 4.0f, kRet},
        {"break ends only the innermost loop",
         [](cMemPool* p) {
             // The inner loop clears the break it ended on, so the outer pass goes on to record 3.
             // Two outer passes give 1 2 3 twice, and then record 4 follows.
             return Event(p, {Loop(p, 2, {Record(p, 1), Loop(p, 3, {Record(p, 2), Break(p), Record(p, 9)}),
                                          Record(p, 3)}),
                              Record(p, 4)});
         },
         "1 2 3 1 2 3 4", 0.0f, 0},
        {"break in a list inside a loop ends the loop",
         [](cMemPool* p) { return Event(p, {Loop(p, 3, {Block(p, {Record(p, 1), Break(p)}), Record(p, 9)}), Record(p, 2)}); },
         "1 2", 0.0f, 0},
        {"continue ends the pass and the next pass runs",
         [](cMemPool* p) { return Event(p, {Loop(p, 2, {Record(p, 1), Block(p, {Continue(p), Record(p, 9)}), Record(p, 9)}), Record(p, 2)}); },
         "1 1 2", 0.0f, 0},
        {"break outside any loop ends the event and stays set",
         [](cMemPool* p) { return Event(p, {Record(p, 1), Block(p, {Break(p), Record(p, 9)}), Record(p, 9)}); },
         "1", 0.0f, kBrk},
        {"continue outside any loop ends the event",
         [](cMemPool* p) { return Event(p, {Record(p, 1), Continue(p), Record(p, 9)}); }, "1", 0.0f, kCont},
        {"a condition ends a loop; the list goes on",
         [](cMemPool* p) { return Event(p, {Loop(p, 10, {Record(p, 1)}, Counting(p, 2)), Record(p, 2)}); },
         "1 1 2", 0.0f, 0},
        {"commented-out actions are skipped, a return among them too",
         [](cMemPool* p) {
             // With the return, the break and record 9 commented out, records 1 and 2 remain, the
             // second inside the block.
             return Event(p, {Off(Return(p, 5.0f)), Record(p, 1), Off(Break(p)), Block(p, {Off(Record(p, 9)), Record(p, 2)})});
         },
         "1 2", 0.0f, 0},
        {"all commented out: the result stays and the flags are cleared",
         [](cMemPool* p) { return Event(p, {Off(Record(p, 9)), Off(Return(p, 1.0f))}); }, "", 7.0f, 0, 0, 7.0f},
        {"a list entered with return set still runs its first runnable action",
         [](cMemPool* p) { return Event(p, {Off(Record(p, 9)), Record(p, 1), Record(p, 2)}); }, "1", 0.0f, kRet, kRet},
        {"a list entered with break set does the same",
         [](cMemPool* p) { return Event(p, {Record(p, 1), Record(p, 2)}); }, "1", 0.0f, kBrk, kBrk},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cTestRecordAction::ClearLog();
        gcEvent* event = c.build(&pool);
        ASSERT_NE(event, nullptr);
        const gcEventParams params;
        gcEventStackData data;
        // Seeds the result, so that the case with everything commented out can show that Apply
        // returns the 7 it found when no action sets a result.
        data.m_fResult = c.startResult;
        // Stale stop flags would end a list after its first action, as the last two cases show.
        // Apply has to clear them, or most of the logs above would be cut short.
        data.m_flags = gcEventStackData::kStopFlags; // Apply clears them
        float result;
        if (c.entryFlags == 0)
        {
            result = event->Apply(params, data);
        }
        else
        {
            // Apply would clear the entry flags, so this path pushes a frame by hand and evaluates
            // the list directly. The actions find their data through the frame, which is popped at
            // the end of this block, before the checks.
            data.m_flags = c.entryFlags;
            gcEvent::gcStack frame(event, params, data);
            result = event->GetActions().Evaluate();
        }
        EXPECT_EQ(cTestRecordAction::LogTags(), c.log);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(data.m_flags, c.flags);
        EXPECT_EQ(data.m_pIterator, nullptr) << "every loop puts the iterator back";
        delete event;
    }
}

TEST_F(EventTest, ListsCountTheActionsTheyEvaluate)
{
    using Build = std::function<gcEvent*(cMemPool*)>;
    struct Case
    {
        const char* what;
        Build build;
        uint32_t evaluated;
    };
    // The loop itself counts as one action and its body counts again at each pass: 1 + 3 passes of
    // one record = 4. A return counts too, hence 2 in the last case.
    const Case cases[] = {
        {"each action of a list", [](cMemPool* p) { return Event(p, {Record(p, 1), Record(p, 2)}); }, 2},
        {"commented-out actions are not evaluated",
         [](cMemPool* p) { return Event(p, {Off(Record(p, 9)), Record(p, 1)}); }, 1},
        {"a loop, and its body at every pass", [](cMemPool* p) { return Event(p, {Loop(p, 3, {Record(p, 1)})}); }, 4},
        {"nothing after a return", [](cMemPool* p) { return Event(p, {Record(p, 1), Return(p, 1.0f), Record(p, 9)}); },
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcEvent* event = c.build(&pool);
        ASSERT_NE(event, nullptr);
        const gcEventParams params;
        gcEventStackData data;
        // The counter is a running total that earlier cases have already raised, so just the
        // difference over this run is compared.
        const uint32_t before = gcExpressionList::GetActionsEvaluated();
        event->Apply(params, data);
        EXPECT_EQ(gcExpressionList::GetActionsEvaluated() - before, c.evaluated);
        delete event;
    }
}

TEST_F(EventTest, FramesNestAndNodesFindTheirs)
{
    EXPECT_EQ(gcEvent::GetCurParams(), nullptr);
    EXPECT_EQ(gcEvent::GetCurStackData(), nullptr);

    gcEvent* event = Event(&pool, {Record(&pool, 1)});
    const gcEventParams params;
    gcEventStackData data;
    // Any non-null value will do; it makes the clearing by the next push visible.
    gcEvent::gcStack::s_pLastRetObject = event;
    {
        // The frame refers to the caller's parameters and data instead of copying them, as the
        // pointer comparisons below check. It is popped when this scope ends.
        gcEvent::gcStack frame(event, params, data);
        ASSERT_TRUE(frame.IsPushed());
        EXPECT_EQ(gcEvent::gcStack::s_pLastRetObject, nullptr) << "cleared by every push";
        EXPECT_EQ(gcEvent::GetCurParams(), &params);
        EXPECT_EQ(gcEvent::GetCurStackData(), &data);
        // A nested list puts back the action that ran it.
        const gcAction* running = event->GetActions()[0];
        // No list is running in this frame yet, so the current action is set by hand to give the
        // nested runs something to restore.
        frame.SetCurAction(running);
        gcEventStackData inner(5.0f);
        // Apply pushes a second frame with its own data and pops it again, which leaves the outer
        // frame on top.
        EXPECT_EQ(event->Apply(params, inner), 0.0f);
        EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, &frame);
        // This evaluates the list without a new frame, so it changes the current action of the
        // outer frame itself and must set it back when done.
        event->GetActions().Evaluate();
        EXPECT_EQ(frame.GetCurAction(), running);
        EXPECT_EQ(inner.m_fLocals[0], 1.0f) << "the inner run wrote its own data";
        EXPECT_EQ(inner.m_fArguments[0], 5.0f);
    }
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
    EXPECT_EQ(gcEvent::gcStack::GetDepth(), 0);

    // An event without actions pushes nothing and changes nothing.
    gcEvent empty;
    // A non-empty event would have its stop flags cleared by Apply. Here the flag must stay,
    // because Apply returns before it touches the data.
    data.m_flags = gcEventStackData::kFlagBreak;
    const Image before(data);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Apply(params, data), 0.0f);
    EXPECT_TRUE(before.Same(data));
    delete event;
}

// A function that calls itself first: each level runs on fresh data until
// the frame limit refuses the next call, then every level records once.
TEST_F(EventTest, SelfCallingFunctionEndsAtTheFrameLimit)
{
    gcFunction* function = static_cast<gcFunction*>(gcFunction::New(&pool, nullptr));
    // The order matters: with the call first, the recursion goes all the way down before anything
    // is recorded. The call gets its target later, as the function has no handle yet.
    Append(function->GetBody().GetActions(), {Call(&pool, nullptr), Record(&pool, 1), Return(&pool, 6.0f)});
    // Unregistered objects have no handle: point the call at the function
    // through its registration.
    ASSERT_TRUE(cManager::Add(function));
    // Index 0 is the call appended first above, which makes the cast valid.
    static_cast<cTestCallAction*>(function->GetBody().GetActions()[0])->function = cHandleT<gcFunction>(function);

    const gcEventParams params;
    gcEventStackData data;
    EXPECT_EQ(function->GetBody().Apply(params, data), 6.0f);
    // One record per frame. With a limit of 3, levels 1 to 3 would get frames, the call made by
    // level 3 would be refused, and each of the three levels would then record and return.
    EXPECT_EQ(cTestRecordAction::GetLogCount(), gcEvent::gcStack::kMaxDepth);
    EXPECT_EQ(gcEvent::gcStack::GetDepth(), 0);
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
    delete function;
}

TEST_F(EventTest, CopiesCloneActionsAndLabelsButNotTheStoredWords)
{
    ObjectFileWriter w;
    ScriptWriter::EventBlock(w, Sample(2));
    auto file = Open(w);
    // Has a name but neither actions nor labels; it serves further down as the source of an
    // emptying copy.
    gcEvent source(nullptr, "OnEnter");
    // A separate pool shows where the clones are allocated. They live in its memory, so the copy
    // has to be deleted before the pool goes out of scope.
    cDynamicMemPool other("copy", 256 * 1024, 0);
    gcEvent* read = static_cast<gcEvent*>(gcEvent::New(&pool, nullptr));
    ASSERT_TRUE(read->Read(*file, &pool));
    ASSERT_TRUE(read->SetSlotLabel(gcEvent::kLabelObjects + 4, "target"));

    gcEvent* copy = static_cast<gcEvent*>(read->Copy(&other, nullptr));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetActions().GetSize(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // Each action is a new object of the same type, allocated from the destination's pool and
        // owned by the copy, not by the event it was cloned from.
        EXPECT_NE(copy->GetActions()[i], read->GetActions()[i]);
        EXPECT_EQ(copy->GetActions()[i]->GetType(), read->GetActions()[i]->GetType());
        EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetActions()[i]), &other);
        EXPECT_EQ(copy->GetActions()[i]->GetOwner(), copy);
    }
    EXPECT_EQ(copy->GetStoredWordA(), 0u);
    ASSERT_NE(copy->GetSlotLabel(gcEvent::kLabelObjects + 4), nullptr);
    EXPECT_STREQ(copy->GetSlotLabel(gcEvent::kLabelObjects + 4), "target");
    // Equal text at a different address: the label is duplicated, so the two events do not share
    // one string.
    EXPECT_NE(copy->GetSlotLabel(gcEvent::kLabelObjects + 4), read->GetSlotLabel(gcEvent::kLabelObjects + 4));
    EXPECT_EQ(copy->GetSlotLabel(0), nullptr);

    // The name pointer comes along; a source without labels drops the
    // destination's.
    copy->AssignCopy(&source);
    // GetName takes no length, so the array must be large enough; OnEnter needs 8 characters with
    // its terminator.
    char name[16];
    copy->GetName(name);
    EXPECT_STREQ(name, "OnEnter");
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_FALSE(copy->HasSlotLabels());

    // The copy runs like the original.
    copy->AssignCopy(read);
    const gcEventParams params;
    gcEventStackData data;
    EXPECT_EQ(copy->Apply(params, data), 3.5f);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1 2");
    delete copy;
    delete read;
}

TEST_F(EventTest, VisitsReachEveryAction)
{
    gcEvent* event = Event(&pool, {Record(&pool, 1), Loop(&pool, 1, {Record(&pool, 2)})});
    std::vector<std::pair<cBase*, cBase*>> visits;
    // The callback receives one owner and target pair per visit. It is a plain function without
    // captures, so the vector reaches it through the user pointer.
    event->VisitReferences(0x40000, nullptr, [](cBase* from, cBase* to, void* user) {
        static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->push_back({from, to});
    }, &visits, 0);
    cBase* loop = event->GetActions()[1];
    // The order is part of the check: the event comes first, with the null owner passed in, then
    // its actions in list order, and a loop before the actions of its body.
    const std::vector<std::pair<cBase*, cBase*>> expected = {
        {nullptr, event},
        {event, event->GetActions()[0]},
        {event, loop},
        {loop, static_cast<cTestLoopAction*>(loop)->body[0]},
    };
    EXPECT_EQ(visits, expected);
    delete event;
}

} // namespace
