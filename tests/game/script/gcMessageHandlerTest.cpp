// Message handlers: what each kind runs and on whose data, their names,
// their stored form with the serial rule and typed slots, copies.
#include "game/script/gcMessageHandler.h"

#include "game/script/gcConstant.h"
#include "game/script/gcEventDisable.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/TestStored.h"

#include <string>

using namespace ScriptBuild;

namespace
{

// Runs, names, reads and copies message handlers inside a small game that is built afresh for each
// test. Handlers own their event, so each gets its own copy, but they only refer to their function
// and message enumeration, which are game objects that can be deleted first. Process picks the
// event or the function by the handler's kind, and the distinct results and log tags used here
// show which one ran. Stored handlers are followed by this marker to prove that a block is
// consumed whole, accepted or not.
constexpr uint32_t kHandlerMarker = 0x600DF00D;

// Adds a game to the script fixture, with makers for the objects a handler works with. Handlers
// made here live in the game's pool, so actions and events given to them are made there too.
class HandlerTest : public ScriptFixture
{
protected:
    gcMessageHandler* NewHandler() { return static_cast<gcMessageHandler*>(gcMessageHandler::New(&game.pool, nullptr)); }
    // Appends the actions in the order given; an empty list makes a function that does nothing.
    // The high id part 7 keeps functions apart from enumerations, which draw on the same counter.
    gcFunction* NewFunction(std::initializer_list<gcAction*> body)
    {
        gcFunction* f = static_cast<gcFunction*>(game->CreateObject(gcFunction::Type(), cGUID(7, ++m_guids), false, 0, false));
        Append(f->GetBody().GetActions(), body);
        return f;
    }
    // An enumeration made with kFlagIndexed has no entries of its own; the caller sets its count
    // afterwards.
    cEnumeration* NewEnumeration(const char* name, uint8_t flags)
    {
        cEnumeration* e = static_cast<cEnumeration*>(game->CreateObject(cEnumeration::Type(), cGUID(8, ++m_guids), false, 0, false));
        e->SetEnumerationFlags(flags);
        e->SetName(name);
        return e;
    }

    PooledFactory<cTestGame> game{"game"};
    // Incremented before use, so ids start at 1 and don't repeat within a test.
    uint32_t m_guids = 0;
};

// Whatever a handler runs, it runs on a copy of the sender's data with the
// sender's parameters: the sender's flags, result, locals and slots stay.
TEST_F(HandlerTest, EachKindLeavesTheSendersDataAlone)
{
    // The function logs 2 and returns 4.5, while the event logs 1 and returns 2.5, so a mix-up
    // shows in both the result and the log.
    gcFunction* function = NewFunction({Record(&game.pool, 2), Return(&game.pool, 4.5f)});
    gcEvent* own = Event(&game.pool, {Record(&game.pool, 1), Return(&game.pool, 2.5f)});
    struct Case
    {
        int kind;
        bool withEvent;
        bool withFunction;
        float result;
        const char* log;
    };
    // Kind 0 runs the event and kind 1 calls the function. A kind whose target is absent does not
    // fall back on the other one, and kinds 2 and 7 run nothing even with both present; all of
    // these give 0.
    const Case cases[] = {
        {0, true, false, 2.5f, "1"},  {0, false, true, 0.0f, ""},  {1, true, true, 4.5f, "2"},
        {1, true, false, 0.0f, ""},   {2, true, true, 0.0f, ""},   {7, true, true, 0.0f, ""},
    };
    gcEvent senderElement;
    gcEventParams params(&senderElement);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        cTestRecordAction::ClearLog();
        gcMessageHandler* handler = NewHandler();
        handler->SetKind(c.kind);
        if (c.withEvent)
            handler->SetEvent(static_cast<gcEvent*>(own->Copy(&game.pool, handler)));
        if (c.withFunction)
            handler->SetFunction(function);
        gcEventStackData sender(1.0f, 2.0f, 3.0f, 4.0f);
        // Every value set here differs from what a run would leave, so a write to the sender
        // shows. The bodies must also run although the sender already carries the break flag.
        sender.m_flags = gcEventStackData::kFlagBreak;
        sender.m_fResult = -1.0f;
        sender.m_fLocals[0] = 8.0f;
        sender.m_pIterator = &senderElement;
        // Taken once the sender is filled in, so the comparison covers the values set above.
        const Image before(sender);
        EXPECT_EQ(handler->Process(params, sender), c.result);
        EXPECT_TRUE(before.Same(sender));
        EXPECT_EQ(cTestRecordAction::LogTags(), c.log);
        if (cTestRecordAction::GetLogCount() > 0)
        {
            EXPECT_EQ(cTestRecordAction::GetLogEntry(0).iterator, &senderElement) << "the handler's data is a copy";
        }
        {
            // While this object exists, Process gives 0 whatever the kind. The inner scope ends it
            // before the next case, which needs events enabled again.
            gcEventDisable off;
            EXPECT_EQ(handler->Process(params, sender), 0.0f);
        }
        delete handler;
    }

    // A function unloaded since the handler was made.
    gcMessageHandler* handler = NewHandler();
    handler->SetKind(gcMessageHandler::kCallFunction);
    handler->SetFunction(function);
    // The handler still refers to the function, so Process has to find out at call time that it is
    // gone, then return 0 without running anything.
    delete function;
    cTestRecordAction::ClearLog();
    gcEventStackData sender(1.0f);
    const Image before(sender);
    EXPECT_EQ(handler->Process(params, sender), 0.0f);
    EXPECT_TRUE(before.Same(sender));
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
    delete handler;
    // Handlers were given copies only, so the original is still this test's to delete.
    delete own;
}

TEST_F(HandlerTest, Names)
{
    cEnumeration* colours = NewEnumeration("Colours", 0);
    cEnumerationValue red;
    // Fills red with the value that refers to the new entry; the cases use it as it is and with an
    // altered sub-handle.
    cEnumerationEntry* entry = static_cast<cEnumerationEntry*>(colours->CreateSubObject(cEnumerationEntry::Type(), &red));
    ASSERT_NE(entry, nullptr);
    entry->SetName("Red");
    cEnumeration* numbers = NewEnumeration("Numbers", cEnumeration::kFlagIndexed);
    numbers->SetIndexedCount(5);
    cEnumeration* unnamed = NewEnumeration("", 0);
    cEnumeration* gone = NewEnumeration("Gone", 0);
    // Built while the enumeration still exists, so that the delete below turns it into a stale
    // reference.
    const cEnumerationValue stale(gone, cEnumeration::tSubHandle(0));
    delete gone;

    struct Case
    {
        cEnumerationValue message;
        const char* name;
    };
    // The low 16 bits of a sub-handle are the index and the bits above hold the serial. Flipping
    // 0x20000 keeps Red's index but changes its serial, so the entry no longer matches. 0x10009
    // asks for index 9 of an enumeration with 5 values.
    const Case cases[] = {
        {cEnumerationValue(), "<none>"},
        {stale, "[???]"},
        {cEnumerationValue(colours, cEnumeration::tSubHandle(0)), "Colours.<none>"},
        {red, "Colours.Red"},
        {cEnumerationValue(colours, cEnumeration::tSubHandle(red.GetSubHandle() ^ 0x20000)), "Colours.???"},
        {numbers->Get(3), "Numbers.<3>"},
        {cEnumerationValue(numbers, cEnumeration::tSubHandle(0x10009)), "Numbers.???"},
        {cEnumerationValue(unnamed, cEnumeration::tSubHandle(0)), "( Unnamed ).<none>"},
    };
    gcMessageHandler* handler = NewHandler();
    for (const Case& c : cases)
    {
        handler->SetMessage(c.message);
        char name[80];
        handler->GetName(name);
        EXPECT_STREQ(name, c.name);
    }
    delete handler;
}

// The stored form: the message's sub-handle takes serial 1 when its
// enumeration says so; the function slot takes only functions and the event
// slot only events.
TEST_F(HandlerTest, ReadAppliesTheSerialRuleAndTypedSlots)
{
    using namespace StoredWriter;
    // Three entries with serial 1 and indexes 0 to 2. The second enumeration differs only in its
    // flags, so any difference in the sub-handles read comes from the flag.
    Enumeration sequential;
    sequential.entries = {{"A", 0x10000}, {"B", 0x10001}, {"C", 0x10002}};
    sequential.flags = cEnumeration::kFlagSequentialIds;
    Enumeration plain = sequential;
    plain.flags = 0;
    // The objects must be on the disc before a handler is read, because the handler block names
    // them only by type and id. The low id part selects the case: enumeration 1 is sequential and
    // 2 plain, object 1 is a function and 2 a constant.
    m_disc.Write(PathOf(cEnumeration::Type(), cGUID(1, 1)),
                 File(cGUID(1, 1), 0xAB, [&](ObjectFileWriter& w) { EnumerationBlock(w, sequential, "Seq"); }));
    m_disc.Write(PathOf(cEnumeration::Type(), cGUID(1, 2)),
                 File(cGUID(1, 2), 0xAB, [&](ObjectFileWriter& w) { EnumerationBlock(w, plain, "Plain"); }));
    m_disc.Write(PathOf(gcFunction::Type(), cGUID(2, 1)), File(cGUID(2, 1), 0x74, [](ObjectFileWriter& w) {
                     ScriptWriter::Event body;
                     body.count = 1;
                     body.actions = [](ObjectFileWriter& out) { ScriptWriter::Return(out, 6.0f); };
                     ScriptWriter::FunctionBlock(w, "Six", body);
                 }));
    m_disc.Write(PathOf(gcConstant::Type(), cGUID(2, 2)), File(cGUID(2, 2), 0x7B, [](ObjectFileWriter& w) {
                     ScriptWriter::NumberBlock(w, "NotAFunction", 1.0f);
                 }));

    struct Case
    {
        const char* what;
        uint32_t enumLow;
        uint32_t sub;
        uint32_t expectedSub;
        uint32_t functionLow;
        bool function;
        bool eventSlotHoldsEvent;
        bool event;
    };
    // With the sequential flag, bits 16 to 30 become 1 and the rest stay: 0x7FFF0002 gives
    // 0x00010002, and 0x80050001 gives 0x80010001. A stored 0 is left alone, since serial 1 would
    // turn "no entry" into a reference to index 0.
    const Case cases[] = {
        {"serial 1 under flag 4", 1, 0x7FFF0002, 0x00010002, 1, true, true, true},
        {"bit 31 stays", 1, 0x80050001, 0x80010001, 1, true, true, true},
        {"entry 0 stays none", 1, 0, 0, 1, true, true, true},
        {"other enumerations keep the stored value", 2, 0x7FFF0002, 0x7FFF0002, 1, true, true, true},
        {"a constant in the function slot", 2, 0x10000, 0x10000, 2, false, true, true},
        {"an action in the event slot", 2, 0x10000, 0x10000, 1, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptWriter::Handler h;
        h.enumHigh = 1;
        h.enumLow = c.enumLow;
        h.sub = c.sub;
        h.kind = 0;
        h.functionHigh = 2;
        h.functionLow = c.functionLow;
        // The stored type id matches the object on the disc, so the constant is turned away for
        // not being a function, not for a wrong id.
        h.functionTypeId = c.functionLow == 2 ? 0x7B : 0x74;
        const bool holdsEvent = c.eventSlotHoldsEvent;
        h.event = [holdsEvent](ObjectFileWriter& w) {
            if (holdsEvent)
            {
                ScriptWriter::Event e;
                e.count = 1;
                e.actions = [](ObjectFileWriter& out) { ScriptWriter::Return(out, 2.0f); };
                ScriptWriter::EventObject(w, e);
            }
            else
            {
                // A well-formed action, but not an event: it has to be read past in full and the
                // slot left empty.
                ScriptWriter::Record(w, 1);
            }
        };
        ObjectFileWriter w;
        ScriptWriter::HandlerBlock(w, h);
        w.U32(kHandlerMarker);
        auto file = Open(w);
        gcMessageHandler* handler = NewHandler();
        // A wrong type in a slot does not fail the read; only that slot ends up empty.
        ASSERT_TRUE(handler->Read(*file, &game.pool));
        EXPECT_EQ(ReadMarker(*file), kHandlerMarker);
        ASSERT_NE(handler->GetMessage().Get(), nullptr);
        EXPECT_EQ(static_cast<uint32_t>(handler->GetMessage().GetSubHandle()), c.expectedSub);
        EXPECT_EQ(handler->GetFunction().Get() != nullptr, c.function);
        ASSERT_EQ(handler->GetEvent() != nullptr, c.event);
        if (c.event)
        {
            EXPECT_EQ(handler->GetEvent()->GetOwner(), handler);
        }
        const gcEventParams params;
        const gcEventStackData data;
        // The stored kind is 0, so this runs the event, which returns 2. Switching the kind then
        // calls the function, which returns 6, so one read checks both slots, and an empty slot
        // gives 0.
        EXPECT_EQ(handler->Process(params, data), c.event ? 2.0f : 0.0f);
        handler->SetKind(gcMessageHandler::kCallFunction);
        EXPECT_EQ(handler->Process(params, data), c.function ? 6.0f : 0.0f);
        delete handler;
    }

    // Another version leaves the handler as it was.
    ScriptWriter::Handler h;
    h.version = 3;
    ObjectFileWriter w;
    ScriptWriter::HandlerBlock(w, h);
    w.U32(kHandlerMarker);
    auto file = Open(w);
    gcMessageHandler* handler = NewHandler();
    // Set before the read so that the test can tell whether the rejected block changed it.
    handler->SetKind(5);
    EXPECT_FALSE(handler->Read(*file, &game.pool));
    // A rejected block is still skipped to its end.
    EXPECT_EQ(ReadMarker(*file), kHandlerMarker);
    EXPECT_EQ(handler->GetKind(), 5);
    delete handler;
}

// A copy refers to the same message and function as its source but gets its own event, made in the
// pool that holds the copy and owned by the copy.
TEST_F(HandlerTest, CopiesCloneTheEventIntoTheirOwnPool)
{
    gcFunction* function = NewFunction({});
    cEnumeration* messages = NewEnumeration("Messages", cEnumeration::kFlagIndexed);
    messages->SetIndexedCount(3);
    gcMessageHandler* source = NewHandler();
    source->SetMessage(messages->Get(2));
    source->SetKind(gcMessageHandler::kCallFunction);
    source->SetFunction(function);
    source->SetEvent(Event(&game.pool, {Return(&game.pool, 1.5f)}));

    // Must outlive the copy, which is deleted explicitly below.
    cDynamicMemPool other("other", 256 * 1024, 0);
    gcMessageHandler* copy = static_cast<gcMessageHandler*>(source->Copy(&other, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMessage(), source->GetMessage());
    EXPECT_EQ(copy->GetKind(), gcMessageHandler::kCallFunction);
    EXPECT_EQ(copy->GetFunction(), source->GetFunction());
    ASSERT_NE(copy->GetEvent(), nullptr);
    EXPECT_NE(copy->GetEvent(), source->GetEvent());
    EXPECT_EQ(copy->GetEvent()->GetOwner(), copy);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetEvent()), &other);
    // Switches from the function to the cloned event, proving that the clone runs and returns the
    // source's 1.5.
    copy->SetKind(gcMessageHandler::kRunEvent);
    EXPECT_EQ(copy->Process(gcEventParams(), gcEventStackData()), 1.5f);

    // A source without an event empties the slot.
    source->SetEvent(nullptr);
    copy->AssignCopy(source);
    EXPECT_EQ(copy->GetEvent(), nullptr);

    // Visits report the handler, then walk the enumeration and the function
    // (stored objects) unless they carry the mark.
    int reported = 0;
    // Only the enumeration gets the mark in advance, so the walk reports it without entering it,
    // while the unmarked function is entered.
    messages->AddFlags(0x40000);
    // The callback captures nothing, so the count travels through the user pointer. The copy's
    // event was emptied above and adds no visit.
    copy->VisitReferences(0x40000, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); }, &reported, 0);
    EXPECT_EQ(reported, 4) << "the handler, the marked enumeration, the function and its body";
    EXPECT_NE(function->GetFlags() & 0x40000, 0u) << "the function was walked and marked";
    delete copy;
    delete source;
}

} // namespace
