// The node frame: how a described node reads its class block, drops nodes
// that could not be read, copies, walks and frees its members.
#include "game/action/gcDoComment.h"
#include "game/value/gcValConsoleInfo.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/NodeFrameFileWriter.h"
#include "tests/support/TestNodeFrame.h"
#include "tests/support/TestObjects.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using NodeFrameWriter::FrameAction;
using W = ObjectFileWriter;

constexpr uint32_t kNodeFrameMarker = 0x600DF00D;
constexpr uint32_t kUnknownId = 0x7E5EFFF0;

class NodeFrameTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        cTestLogValue::s_destroyed.clear();
    }

    template <class T>
    T* Make(cMemPool& in)
    {
        return static_cast<T*>(T::New(&in, nullptr));
    }
    static cTestLogValue* Log(cMemPool& in, int tag)
    {
        auto* value = static_cast<cTestLogValue*>(cTestLogValue::New(&in, nullptr));
        value->tag = tag;
        return value;
    }
    static int Tag(const cBase* node) { return node ? static_cast<const cTestLogValue*>(node)->tag : -1; }
    // The tags of a list's or an array's elements (-1 for an empty slot).
    template <class Array>
    static std::string Tags(const Array& array)
    {
        std::string text;
        for (int i = 0; i < array.GetSize(); ++i)
        {
            const cBase* node = array[i];
            int tag = -1;
            if (node && node->IsA(cTestLogValue::Type()))
                tag = Tag(node);
            else if (node && node->IsA(cTestFrameAction::Type()))
                tag = static_cast<const cTestFrameAction*>(node)->op;
            if (!text.empty())
                text += ' ';
            text += std::to_string(tag);
        }
        return text;
    }
    // A file of what write writes, then the marker.
    std::unique_ptr<cFile> File(const std::function<void(W&)>& write)
    {
        W w;
        write(w);
        w.U32(kNodeFrameMarker);
        return Open(w);
    }
    size_t Allocated() { return pool.GetAllocator()->GetAllocatedSize(); }
    // A holder whose owned word has read the polymorphic entry that entry
    // writes (the entry's end is checked with the marker after it).
    cTestFrameAction* ReadEntry(const std::function<void(W&)>& entry)
    {
        W w;
        w.BeginBlock(1);
        entry(w);
        w.U32(kNodeFrameMarker).EndBlock();
        auto file = Open(w);
        auto* holder = Make<cTestFrameAction>(pool);
        cReadBlock scope(*file, 0, false);
        EXPECT_TRUE(holder->owned.ReadElement(scope));
        EXPECT_EQ(ReadMarker(*file), kNodeFrameMarker);
        scope.Skip();
        return holder;
    }
};

// Class-block versions, the base blocks and the commented-out byte: a
// rejected block is skipped to its end (the marker follows), the read is
// false, the flag untouched, and a field read before keeps its new value.
TEST_F(NodeFrameTest, ClassAndBaseBlocksAreReadOrSkippedWhole)
{
    struct Case
    {
        const char* what;
        FrameAction stored;
        bool reads;
        bool flag;
        int op;
    };
    const auto with = [](auto change) {
        FrameAction a;
        a.op = 7;
        change(a);
        return a;
    };
    const Case cases[] = {
        {"version 2", with([](FrameAction&) {}), true, false, 7},
        {"version 1", with([](FrameAction& a) { a.version = 1; }), true, false, 7},
        {"class version 3", with([](FrameAction& a) { a.version = 3; }), false, true, 99},
        {"class version 0", with([](FrameAction& a) { a.version = 0; }), false, true, 99},
        {"base version 2", with([](FrameAction& a) { a.baseVersion = 2; }), false, true, 99},
        {"base version 4", with([](FrameAction& a) { a.baseVersion = 4; }), false, true, 99},
        {"expression version 2", with([](FrameAction& a) { a.expressionVersion = 2; }), false, true, 99},
        {"commented out 0x02", with([](FrameAction& a) { a.commentedOut = 2; }), true, true, 7},
        {"commented out 0x01", with([](FrameAction& a) { a.commentedOut = 1; }), true, true, 7},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        auto* action = Make<cTestFrameAction>(pool);
        action->CommentOut(true);
        action->op = 99;
        auto file = File([&](W& w) { NodeFrameWriter::FrameActionBlock(w, k.stored); });
        EXPECT_EQ(action->Read(*file, &pool), k.reads);
        EXPECT_EQ(ReadMarker(*file), kNodeFrameMarker);
        EXPECT_EQ(action->op, k.op);
        if (k.reads)
        {
            // The flag is what the block holds.
            auto* fresh = Make<cTestFrameAction>(pool);
            auto again = File([&](W& w) { NodeFrameWriter::FrameActionBlock(w, k.stored); });
            EXPECT_TRUE(fresh->Read(*again, &pool));
            EXPECT_EQ(fresh->IsCommentedOut(), k.flag);
            delete fresh;
        }
        else
        {
            EXPECT_TRUE(action->IsCommentedOut()) << "the flag is not read from a rejected block";
        }
        delete action;
    }

    // A version-1 block does not hold the value holder: what the action held
    // stays.
    auto* action = Make<cTestFrameAction>(pool);
    action->value.SetValue(Log(pool, 5));
    auto file = File([&](W& w) { NodeFrameWriter::FrameActionBlock(w, with([](FrameAction& a) { a.version = 1; })); });
    EXPECT_TRUE(action->Read(*file, &pool));
    EXPECT_EQ(Tag(action->value.GetValue()), 5);

    // A field cut off ends the read with false; the fields before keep their
    // new values.
    const std::vector<uint8_t> whole = [&] {
        W w;
        NodeFrameWriter::FrameActionBlock(w, with([](FrameAction& a) { a.text = "a comment"; }));
        return w.Bytes();
    }();
    std::vector<uint8_t> cut = whole;
    // The text's length now claims more than its block holds.
    const size_t lengthAt = whole.size() - 4 - 12 - 4; // trailer word, "a comment" padded to 12
    cut[lengthAt + 3] = 40;
    auto cutFile = Open(cut);
    action->op = 99;
    EXPECT_FALSE(action->Read(*cutFile, &pool));
    EXPECT_EQ(action->op, 7);
    EXPECT_EQ(action->text.Get(), nullptr);
    delete action;

    // Settable values: the settable-value block around the value block,
    // each accepted only at version 1.
    const std::pair<uint32_t, uint32_t> settable[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    for (const std::pair<uint32_t, uint32_t>& versions : settable)
    {
        const uint32_t outer = versions.first;
        const uint32_t inner = versions.second;
        SCOPED_TRACE(std::to_string(outer) + "/" + std::to_string(inner));
        auto* value = Make<cTestFrameLValue>(pool);
        value->stored = -1.0f;
        auto f = File([&](W& w) { NodeFrameWriter::FrameLValueBlock(w, 2.5f, outer, inner); });
        const bool accepted = outer == 1 && inner == 1;
        EXPECT_EQ(value->Read(*f, &pool), accepted);
        EXPECT_EQ(ReadMarker(*f), kNodeFrameMarker);
        EXPECT_EQ(value->stored, accepted ? 2.5f : -1.0f);
        delete value;
    }
}

// Owned words: none deletes what was held, an unknown type is passed over,
// an object of the stored type is read in place, and a node whose own block
// is rejected is deleted, never kept with the fields it had.
TEST_F(NodeFrameTest, OwnedWordsHoldOnlyNodesThatWereRead)
{
    struct Case
    {
        const char* what;
        std::function<void(W&)> entry;
        int tag; // of the held log value afterwards; -1 none
        const char* destroyed;
        bool reusesHeld;
    };
    const Case cases[] = {
        {"none", ActionWriter::None, -1, "1", false},
        {"unknown id with a body",
         [](W& w) {
             w.TypeId(kUnknownId).BeginBlock(1).U32(0xDEAD).EndBlock();
         },
         -1, "1", false},
        {"same type", [](W& w) { NodeFrameWriter::LogValue(w, 8); }, 8, "", true},
        {"same type, rejected block", [](W& w) { NodeFrameWriter::LogValue(w, 8, 2); }, -1, "1", false},
        {"same type, rejected value block", [](W& w) { NodeFrameWriter::LogValue(w, 8, 1, 2); }, -1, "1", false},
        {"other type", [](W& w) { NodeFrameWriter::FrameActionNode(w, FrameAction{}); }, -1, "1", false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        cTestLogValue::s_destroyed.clear();
        auto* action = Make<cTestFrameAction>(pool);
        cTestLogValue* held = Log(pool, 1);
        held->SetOwner(action);
        action->owned.Set(held);
        FrameAction stored;
        stored.op = 3;
        stored.owned = k.entry;
        stored.text = "after";
        auto file = File([&](W& w) { NodeFrameWriter::FrameActionBlock(w, stored); });
        EXPECT_TRUE(action->Read(*file, &pool)) << "the action's own block was accepted";
        EXPECT_EQ(ReadMarker(*file), kNodeFrameMarker);
        EXPECT_EQ(cTestLogValue::s_destroyed, k.destroyed);
        const cBase* now = action->owned.Get();
        EXPECT_EQ(now && now->IsA(cTestLogValue::Type()) ? Tag(now) : -1, k.tag);
        if (k.reusesHeld)
        {
            EXPECT_EQ(now, held);
        }
        EXPECT_EQ(now ? now->GetOwner() : action->owned.GetOwner(), action) << "an empty word keeps its owner";
        EXPECT_STREQ(action->text.Get(), "after") << "the fields after it read normally";
        delete action;
    }

    // Value holders follow the same rule.
    auto* action = Make<cTestFrameAction>(pool);
    action->value.SetValue(Log(pool, 2));
    FrameAction stored;
    stored.value = [](W& w) { NodeFrameWriter::LogValue(w, 9, 5); };
    auto file = File([&](W& w) { NodeFrameWriter::FrameActionBlock(w, stored); });
    EXPECT_TRUE(action->Read(*file, &pool));
    EXPECT_EQ(action->value.GetValue(), nullptr);
    EXPECT_EQ(action->value.GetOwner(), action);
    delete action;
}

// A nested list keeps only the actions that exist and were read, in file
// order; an action whose own operand was rejected is kept without it.
TEST_F(NodeFrameTest, AListKeepsTheActionsThatWereReadInFileOrder)
{
    FrameAction outer;
    outer.listCount = 6;
    outer.list = [](W& w) {
        FrameAction good;
        good.op = 1;
        NodeFrameWriter::FrameActionNode(w, good);
        ActionWriter::None(w);
        w.TypeId(kUnknownId).BeginBlock(4).U32(1).U32(2).EndBlock();
        FrameAction operandRejected;
        operandRejected.op = 4;
        operandRejected.owned = [](W& out) { NodeFrameWriter::LogValue(out, 40, 7); };
        NodeFrameWriter::FrameActionNode(w, operandRejected);
        FrameAction rejected;
        rejected.op = 5;
        rejected.version = 9;
        NodeFrameWriter::FrameActionNode(w, rejected);
        FrameAction last;
        last.op = 6;
        NodeFrameWriter::FrameActionNode(w, last);
    };
    const size_t before = Allocated();
    auto* action = Make<cTestFrameAction>(pool);
    auto file = File([&](W& w) { NodeFrameWriter::FrameActionBlock(w, outer); });
    // The pool handed to the read is not where anything goes: what a node
    // reads lives in the pool that holds the node.
    cDynamicMemPool elsewhere{"read pool", 64 * 1024, 0};
    const size_t elsewhereBefore = elsewhere.GetAllocator()->GetAllocatedSize();
    EXPECT_TRUE(action->Read(*file, &elsewhere));
    EXPECT_EQ(ReadMarker(*file), kNodeFrameMarker);
    EXPECT_EQ(elsewhere.GetAllocator()->GetAllocatedSize(), elsewhereBefore);
    ASSERT_EQ(Tags(action->list), "1 4 6");
    EXPECT_EQ(static_cast<cTestFrameAction*>(action->list[1])->owned.Get(), nullptr);
    for (int i = 0; i < action->list.GetSize(); ++i)
    {
        EXPECT_EQ(action->list[i]->GetOwner(), action);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(action->list[i]), &pool);
    }
    delete action;
    EXPECT_EQ(Allocated(), before) << "everything read is freed with the action";
}

// Destruction frees the members last field first (array elements before
// the words declared ahead of the array) and leaves empty words alone.
TEST_F(NodeFrameTest, DestructionFreesLastFieldFirst)
{
    const size_t before = Allocated();
    auto* action = Make<cTestFrameAction>(pool);
    action->owned.Set(Log(pool, 1));
    action->value.SetValue(Log(pool, 2));
    auto* nested = Make<cTestFrameAction>(pool);
    nested->owned.Set(Log(pool, 3));
    action->list.Insert(0, nested);
    action->array.SetSize(3);
    action->array.Set(0, Log(pool, 4));
    action->array.Set(2, Log(pool, 5));
    action->text.Set("text");
    delete action;
    EXPECT_EQ(cTestLogValue::s_destroyed, "4 5 3 2 1");
    EXPECT_EQ(Allocated(), before);

    cTestLogValue::s_destroyed.clear();
    delete Make<cTestFrameAction>(pool);
    EXPECT_EQ(cTestLogValue::s_destroyed, "");
    EXPECT_EQ(Allocated(), before);
}

// Copies: into the pool that holds the copy, element by element, with the
// copy as owner; copying an empty word deletes the target's object and
// keeps its owner tag; copying onto itself changes nothing.
TEST_F(NodeFrameTest, CopiesGoIntoTheTargetsPool)
{
    cDynamicMemPool other{"copy target", 256 * 1024, 0};
    const size_t otherBefore = other.GetAllocator()->GetAllocatedSize();
    auto* source = Make<cTestFrameAction>(pool);
    source->CommentOut(true);
    source->op = 12;
    source->owned.Set(Log(pool, 1));
    source->value.SetValue(Log(pool, 2));
    auto* nested = Make<cTestFrameAction>(pool);
    nested->op = 3;
    source->list.Insert(0, nested);
    source->array.SetSize(2);
    source->array.Set(1, Log(pool, 4));
    source->text.Set("copied text");

    auto* copy = static_cast<cTestFrameAction*>(source->Copy(&other, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsCommentedOut());
    EXPECT_EQ(copy->op, 12);
    EXPECT_EQ(Tag(copy->owned.Get()), 1);
    EXPECT_EQ(Tag(copy->value.GetValue()), 2);
    EXPECT_EQ(Tags(copy->list), "3");
    EXPECT_EQ(Tags(copy->array), "-1 4");
    EXPECT_STREQ(copy->text.Get(), "copied text");
    EXPECT_NE(copy->text.Get(), source->text.Get());
    for (const void* p : {static_cast<const void*>(copy), static_cast<const void*>(copy->owned.Get()),
                          static_cast<const void*>(copy->value.GetValue()), static_cast<const void*>(copy->list[0]),
                          static_cast<const void*>(copy->array[1]), static_cast<const void*>(copy->text.Get())})
        EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &other);
    EXPECT_EQ(copy->owned->GetOwner(), copy);
    EXPECT_EQ(copy->list[0]->GetOwner(), copy);
    EXPECT_EQ(copy->array[1]->GetOwner(), copy);

    // Onto itself: nothing changes, nothing is freed.
    cTestLogValue::s_destroyed.clear();
    copy->AssignCopy(copy);
    EXPECT_EQ(cTestLogValue::s_destroyed, "");
    EXPECT_EQ(Tag(copy->owned.Get()), 1);

    // From empty words.
    auto* empty = Make<cTestFrameAction>(pool);
    copy->AssignCopy(empty);
    EXPECT_EQ(cTestLogValue::s_destroyed, "1 2 4");
    EXPECT_EQ(copy->owned.Get(), nullptr);
    EXPECT_EQ(copy->owned.GetOwner(), copy);
    EXPECT_EQ(copy->value.GetOwner(), copy);
    EXPECT_EQ(copy->list.GetSize(), 0);
    EXPECT_EQ(copy->text.Get(), nullptr);
    delete copy;
    delete empty;
    delete source;
    EXPECT_EQ(other.GetAllocator()->GetAllocatedSize(), otherBefore);
}

// The walk: the node first, then its members in order; a live handle's
// stored object that carries the walk's mark is reported, not entered, and
// a stale handle is passed over.
TEST_F(NodeFrameTest, TheWalkVisitsMembersInOrderAndStopsAtMarkedObjects)
{
    cTestFactory factory;
    cTestThing* thing = factory.Make<cTestThing>({0x10, 0x20});
    ASSERT_NE(thing, nullptr);
    auto* action = Make<cTestFrameAction>(pool);
    action->owned.Set(Log(pool, 1));
    action->value.SetValue(Log(pool, 2));
    auto* nested = Make<cTestFrameAction>(pool);
    nested->op = 3;
    action->list.Insert(0, nested);
    action->array.SetSize(2);
    action->array.Set(1, Log(pool, 4));
    action->handle = cHandleT<cObject>(thing);

    struct Visit
    {
        std::vector<std::pair<const cBase*, const cBase*>> calls;
    } visits;
    const auto record = [](cBase* from, cBase* to, void* user) {
        static_cast<Visit*>(user)->calls.emplace_back(from, to);
    };
    constexpr unsigned kMark = 0x00040000;
    thing->SetFlags(thing->GetFlags() | kMark);
    action->VisitReferences(kMark, nullptr, record, &visits, 0);
    const std::vector<std::pair<const cBase*, const cBase*>> expected = {
        {nullptr, action},
        {action, action->owned.Get()},
        {action, action->value.GetValue()},
        {action, nested},
        {action, action->array[1]},
        {action, thing}, // marked: reported, not entered
    };
    EXPECT_EQ(visits.calls, expected);

    // Another mark enters the stored object; a stale handle is not visited.
    visits.calls.clear();
    thing->SetFlags(thing->GetFlags() & ~cObject::kMarkMask);
    action->VisitReferences(kMark, nullptr, record, &visits, 0);
    EXPECT_EQ(thing->WasReferenceVisited(kMark), true) << "the stored object was entered and marked";
    visits.calls.clear();
    action->handle = cHandleT<cObject>(cHandle::FromValue(thing->GetHandle().GetValue() ^ 0x10000u));
    action->VisitReferences(kMark, nullptr, record, &visits, 0);
    EXPECT_EQ(visits.calls.size(), 5u);
    delete action;
}

// Corrupt stored nodes: counts and lengths beyond what the block holds, and
// a node cut off anywhere. The read fails, nothing is left behind.
TEST_F(NodeFrameTest, CorruptNodesFailAndLeaveNothingBehind)
{
    FrameAction full;
    full.op = 1;
    full.owned = [](W& w) { NodeFrameWriter::LogValue(w, 1); };
    full.value = [](W& w) { NodeFrameWriter::LogValue(w, 2); };
    full.listCount = 1;
    full.list = [](W& w) { NodeFrameWriter::FrameActionNode(w, FrameAction{}); };
    full.arrayCount = 2;
    full.array = [](W& w) {
        NodeFrameWriter::LogValue(w, 3);
        ActionWriter::None(w);
    };
    full.text = "some text";
    const std::vector<uint8_t> whole = [&] {
        W w = W::Raw();
        NodeFrameWriter::FrameActionNode(w, full);
        return w.Bytes();
    }();


    struct Case
    {
        const char* what;
        std::function<void(FrameAction&)> change;
    };
    const Case cases[] = {
        {"huge list count", [](FrameAction& a) { a.listCount = 0x7FFFFFFF; }},
        {"list count past the block", [](FrameAction& a) { a.listCount = 40; }},
        {"huge array count", [](FrameAction& a) { a.arrayCount = 0xFFFFFFFF; }},
        {"array count past the block", [](FrameAction& a) { a.arrayCount = 1000; }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        FrameAction a = full;
        k.change(a);
        const size_t before = Allocated();
        auto* action = Make<cTestFrameAction>(pool);
        auto file = File([&](W& w) { NodeFrameWriter::FrameActionBlock(w, a); });
        EXPECT_FALSE(action->Read(*file, &pool));
        EXPECT_EQ(ReadMarker(*file), kNodeFrameMarker);
        delete action;
        EXPECT_EQ(Allocated(), before);
    }

    // Text lengths: past the block, and a length that wraps when the
    // terminator is added.
    for (const uint32_t length : {10u, 4096u, 0x3FFFFFFFu, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(length);
        W w;
        w.BeginBlock(1).U32(length).Bytes("abcd", 4).EndBlock();
        w.U32(kNodeFrameMarker);
        auto file = Open(w);
        const size_t before = Allocated();
        auto* action = Make<cTestFrameAction>(pool);
        {
            cReadBlock block(*file, 1, false);
            EXPECT_FALSE(action->text.Read(block));
            block.Skip();
        }
        EXPECT_EQ(action->text.Get(), nullptr);
        delete action;
        EXPECT_EQ(Allocated(), before);
    }

    // Cut off anywhere: inside a list the node is dropped, whatever part of
    // it was made is freed.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        // The array's block ends where the node is cut off.
        W w;
        w.BeginBlock(1).U32(1).Bytes(whole.data(), cut).EndBlock();
        const size_t before = Allocated();
        {
            auto* holder = Make<cTestFrameAction>(pool);
            auto file = Open(w);
            cReadBlock block(*file, 1, false);
            holder->array.Read(block);
            for (int i = 0; i < holder->array.GetSize(); ++i)
                EXPECT_EQ(holder->array[i], nullptr);
            delete holder;
        }
        EXPECT_EQ(Allocated(), before);
    }
}

// The described classes read their stored forms: a comment's old log level
// marks its text and the rest of a version-1 block is passed over; console
// info keeps one selector where old blocks stored three.
TEST_F(NodeFrameTest, DescribedClassesReadTheirStoredForms)
{
    struct Comment
    {
        uint32_t version;
        int32_t level;
        const char* text;
    };
    const Comment comments[] = {
        {2, 0, "note"},
        {1, 0, "note"},
        {1, 1, "note {Old} LogInfo"},
        {1, 7, "note {Old} LogAlert"},
    };
    for (const Comment& k : comments)
    {
        SCOPED_TRACE(k.text);
        // What else a version-1 block holds is passed over.
        const auto rest = [](W& out) { out.U32(0xBAD).U32(0xBAD); };
        cTestFrameAction* holder = ReadEntry([&](W& w) {
            ActionWriter::Comment(w, "note", k.version, k.level, k.version == 1 ? ScriptWriter::Body(rest) : nullptr);
        });
        auto* comment = dynamic_cast<gcDoComment*>(holder->owned.Get());
        ASSERT_NE(comment, nullptr);
        EXPECT_STREQ(comment->GetString(), k.text);
        EXPECT_TRUE(comment->IsCommentedOut());
        EXPECT_EQ(cMemPool::GetPoolFromPtr(comment->GetString()), &pool);
        delete holder;
    }

    struct Info
    {
        uint32_t version;
        uint32_t selector;
        uint32_t kept;
    };
    const Info infos[] = {{1, 11, 10}, {2, 12, 10}, {2, 13, 13}, {3, 11, 11}, {4, 12, 12}};
    for (const Info& k : infos)
    {
        SCOPED_TRACE(k.version);
        ValueWriter::ConsoleInfo stored;
        stored.version = k.version;
        stored.selector = k.selector;
        stored.second = 6;
        stored.valueA = [](W& w) { NodeFrameWriter::LogValue(w, 1); };
        stored.operand = [](W& w) { NodeFrameWriter::LogValue(w, 2); };
        stored.valueB = [](W& w) { NodeFrameWriter::LogValue(w, 3); };
        cTestFrameAction* holder = ReadEntry([&](W& w) { ValueWriter::ConsoleInfoNode(w, stored); });
        auto* info = dynamic_cast<gcValConsoleInfo*>(holder->owned.Get());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetSelector(), k.kept);
        EXPECT_EQ(info->GetSecond(), k.version >= 2 ? 6u : 0u);
        EXPECT_EQ(Tag(info->GetValueA().GetValue()), k.version >= 2 ? 1 : -1);
        EXPECT_EQ(Tag(info->GetOperand()), k.version >= 2 ? 2 : -1);
        EXPECT_EQ(Tag(info->GetValueB().GetValue()), k.version >= 4 ? 3 : -1);
        delete holder;
    }
}

} // namespace
