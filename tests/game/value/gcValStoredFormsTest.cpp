// The stored forms of the values that read variables, event slots,
// triggers, the state timer, curves, enumeration entries, tables and
// strings: broken input fails and leaves nothing behind, and wrong versions
// leave the value as it was.
#include "game/ref/gcDesiredEntity.h"
#include "game/value/gcValBinaryOp.h"
#include "game/value/gcValConsoleInfo.h"
#include "game/value/gcValControllerState.h"
#include "game/value/gcValEventVar.h"
#include "game/value/gcValNumber.h"
#include "game/value/gcValStringCompare.h"
#include "game/value/gcValTableInfo.h"
#include "game/value/gcValVariable.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"

#include <string>
#include <vector>

namespace
{
// Writes value nodes to bytes in memory, reads them back and checks what the nodes hold
// afterwards. The small builders return deferred bodies that write one part of a node, and the
// tests hand these to the node writers, which place them inside the class block. One test reads
// each stored form whole and then cut short, counting allocations against a baseline. Another
// feeds refused blocks to nodes that already hold known fields. The last compares new nodes, nodes
// read from bytes and copies of them, using a walk that spells the visited members as a short
// string.
class StoredValueFormsTest : public ValueFixture
{
protected:
    static Body Reference(uint32_t version = 1)
    {
        // The version is captured by value because the body runs later, when a node writer calls
        // it, after this function's parameter is gone.
        return [version](W& w) {
            RefWriter::Common reference;
            reference.version = version;
            RefWriter::CommonBlock(w, reference);
        };
    }
    // Operands left out stay empty bodies, so one builder covers forms with no, two or three
    // operands. The parameters follow the order in which the members are walked: numbers 1, 2 and
    // 3 passed here come back from the walk as "N123".
    static ValueWriter::ConsoleInfo Info(uint32_t version, uint32_t selector, const Body& valueA = {}, const Body& operand = {},
                                  const Body& valueB = {})
    {
        ValueWriter::ConsoleInfo info;
        info.version = version;
        info.selector = selector;
        info.valueA = valueA;
        info.operand = operand;
        info.valueB = valueB;
        return info;
    }
    // Supplies a default handle for the forms that store a handle. In the table rows below,
    // version 1 takes this body where version 2 takes a reference block, so the two are not
    // interchangeable.
    static Body NoHandle()
    {
        return [](W& w) { RefWriter::Handle(w, {}); };
    }
};

// Every class and accepted version, cut at every byte of its class block.
TEST_F(StoredValueFormsTest, CutBlocksFailAndLeaveNothingBehind)
{
    // One row of the cut test. The id picks the class that is created and the entry writes the
    // bytes it reads, so the two must name the same class; the label appears in failure messages.
    struct Stored
    {
        const char* what;
        uint32_t id;
        Body entry;
    };
    // A class with several accepted versions needs a row for each, since each layout has its own
    // places to be cut. A newly accepted version is not covered until it gets a row here.
    const Stored stored[] = {
        {"random", 0x11A, [](W& w) { ValueWriter::RandomNumberNode(w, 1, true, Num(1), Num(6)); }},
        {"point", 0x208, [](W& w) { ValueWriter::PointValueNode(w, 0, 3, Reference()); }},
        {"variable", 0x9D, [](W& w) { ValueWriter::VariableNode(w, NoHandle()); }},
        {"external variable", 0x166, [](W& w) { ValueWriter::ExternalVariableNode(w, NoHandle()); }},
        {"event variable", 0x9F, [](W& w) { ValueWriter::EventVarNode(w, 0, 2); }},
        {"trigger variable", 0x98DF14D4, [](W& w) { ValueWriter::TriggerVariableNode(w, Reference(2), 0); }},
        {"state timer", 0x117, [](W& w) { ValueWriter::StateTimerNode(w); }},
        {"evaluate graph", 0xA344, [](W& w) { ValueWriter::EvaluateGraphNode(w, Reference(), Num(0.5f)); }},
        {"enumeration entry", 0x155,
         [](W& w) {
             RefWriter::Entry entry;
             entry.source = 1;
             // With an offset set, the entry carries a nested number, so that some cuts can fall
             // inside an operand held within another block.
             entry.offset = Num(1);
             ValueWriter::EnumerationEntryNode(w, [&](W& out) { RefWriter::EntryBlock(out, entry); });
         }},
        {"table info v1", 0x248, [](W& w) { ValueWriter::TableInfoNode(w, NoHandle(), 2, Num(1), 1); }},
        {"table info v2", 0x248, [](W& w) { ValueWriter::TableInfoNode(w, Reference(), 2, Num(1), 2); }},
        {"table entry v1", 0x218, [](W& w) { ValueWriter::TableEntryNode(w, NoHandle(), Num(1), Num(0), 1); }},
        {"table entry v2", 0x218, [](W& w) { ValueWriter::TableEntryNode(w, Reference(), Num(1), Num(0), 2); }},
        {"string index v1", 0x20F,
         [](W& w) { ValueWriter::StringIndexNode(w, [](W& out) { StringWriter::Entry(out, {}, 3); }, 1); }},
        {"string index v2", 0x20F,
         [](W& w) {
             ValueWriter::StringIndexNode(w, [](W& out) { StringWriter::DesiredBlock(out, StringWriter::Desired{}); }, 2);
         }},
        {"string compare v1", 0x1EC,
         [](W& w) {
             ValueWriter::StringCompareNode(w, [](W& out) { StringWriter::FixedObject(out, true, "a"); }, nullptr, true,
                                            true, 1);
         }},
        {"string compare v2", 0x1EC,
         [](W& w) {
             ValueWriter::StringCompareNode(w, nullptr, [](W& out) { StringWriter::FixedObject(out, true, "b"); },
                                            false, false, 2);
         }},
        {"console info v1", 0x1E0, [](W& w) { ValueWriter::ConsoleInfoNode(w, Info(1, 3)); }},
        {"console info v2", 0x1E0,
         [](W& w) { ValueWriter::ConsoleInfoNode(w, Info(2, 12, Num(1), Num(2))); }},
        {"console info v4", 0x1E0,
         [](W& w) {
             // The version 4 row fills all three operands, where the version 2 row fills two and
             // the version 1 row none. Cuts late in the block therefore test the release of
             // operands that were already read.
             ValueWriter::ConsoleInfoNode(w, Info(4, 3, Num(1), Num(2), Num(3)));
         }},
        {"user status", 0x289, [](W& w) { ValueWriter::UserStatusNode(w, 8, Num(1)); }},
        {"game setting v3", 0x1B4,
         [](W& w) {
             ValueWriter::GameSettingNode(w, Num(0), 8, [](W& out) { RefWriter::EntryBlock(out, {}); }, 3);
         }},
        {"game setting v4", 0x1B4,
         [](W& w) {
             RefWriter::Entry entry;
             entry.source = 1;
             // Gives this row a nested operand, which the version 3 row, with its default entry,
             // does not set.
             entry.offset = Num(1);
             ValueWriter::GameSettingNode(w, Num(0), 0, [&](W& out) { RefWriter::EntryBlock(out, entry); }, 4);
         }},
        {"mem card status", 0x1C1, [](W& w) { ValueWriter::MemCardStatusNode(w, 0, 4); }},
        {"save game", 0x1B6, [](W& w) { ValueWriter::SaveGameNode(w, 19, Num(1), Num(0), Num(2)); }},
        {"loading", 0x190, [](W& w) { ValueWriter::MapLoadingNode(w, 2, true); }},
        {"network state v2", 0x14A, [](W& w) { ValueWriter::NetworkStateNode(w, 6, nullptr, 2, {7, 8}); }},
        {"network state v3", 0x14A, [](W& w) { ValueWriter::NetworkStateNode(w, 6, nullptr, 3); }},
        {"network state v4", 0x14A, [](W& w) { ValueWriter::NetworkStateNode(w, 15, Num(1), 4); }},
        {"network user info", 0xA051D7D2, [](W& w) { ValueWriter::NetworkUserInfoNode(w, 1, Num(0), Num(1)); }},
        {"session info v1", 0x547A35F6,
         [](W& w) {
             ValueWriter::SessionInfo v;
             v.version = 1;
             v.source = 0;
             v.session = Num(2);
             v.query = 3;
             ValueWriter::SessionInfoNode(w, v);
         }},
        {"session info v2", 0x547A35F6,
         [](W& w) {
             // The version is left at the struct's default, unlike the row above, which sets 1. If
             // that default changed, this row would no longer write the version its label names.
             ValueWriter::SessionInfo v;
             v.source = 1;
             v.query = 13;
             v.asyncCode = 4;
             ValueWriter::SessionInfoNode(w, v);
         }},
        {"lobby info v1", 0xA4BBA5D5, [](W& w) { ValueWriter::LobbyInfoNode(w, 0, 2, 0, 1); }},
        {"lobby info v2", 0xA4BBA5D5, [](W& w) { ValueWriter::LobbyInfoNode(w, 1, 1, 5, 2); }},
        {"scoreboard status", 0xE8C0DECF, [](W& w) { ValueWriter::ScoreboardStatusNode(w, 3); }},
        {"scoreboard info", 0xDDE6C00C, [](W& w) { ValueWriter::ScoreboardInfoNode(w, Reference(), 5, Num(1)); }},
        {"headset v1", 0x1FE, [](W& w) { ValueWriter::HeadsetNode(w, 1, Num(0), Num(1), Num(300), 1); }},
        {"headset v2", 0x1FE, [](W& w) { ValueWriter::HeadsetNode(w, 2, nullptr, nullptr, nullptr, 2); }},
        {"entity net client id", 0x4E2FFFCE,
         [](W& w) {
             ValueWriter::EntityNetClientIdNode(w, [](W& out) { RefWriter::EntityBlock(out, RefWriter::Entity{}); });
         }},
    };
    // The baseline is taken before any node exists, and every cut is compared with this same
    // figure, so even a small leak shows at once.
    const size_t empty = Allocated();
    for (const Stored& s : stored)
    {
        const cType* type = cType::GetTypeFromId(s.id);
        ASSERT_NE(type, nullptr) << s.what;
        W w;
        // A new writer already holds the file header, so its size must be taken before the entry
        // is written. The first cut, at start itself, leaves the header and the id but no byte of
        // the class block.
        const size_t start = w.Size() + 4; // the file header and the type id
        s.entry(w);
        const std::vector<uint8_t> bytes = w.Bytes();
        {
            // Whole, it reads.
            auto file = Open(bytes);
            ReadMarker(*file);
            cBase* node = type->New(&pool, nullptr);
            // Shows that the uncut bytes are good; without this, the failures below could come
            // from a badly written row and prove nothing about the cuts. The baseline check at the
            // first cut also catches anything this read leaves allocated.
            EXPECT_TRUE(node->Read(*file, &pool)) << s.what;
            delete node;
        }
        // The last cut drops a single byte. For a block of 10 bytes the loop runs 10 times,
        // keeping 0 to 9 of them.
        for (size_t cut = start; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE(testing::Message() << s.what << " cut at " << cut);
            auto file = Open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            ReadMarker(*file); // the type id
            // A new node for each cut keeps members read at one length from hiding a fault at the
            // next.
            cBase* node = type->New(&pool, nullptr);
            EXPECT_FALSE(node->Read(*file, &pool));
            delete node;
            // The count is checked after the delete, so the node may hold partly read members
            // until then, but must release them all. A mismatch ends the test, because every later
            // comparison with the baseline would fail too.
            ASSERT_EQ(Allocated(), empty);
        }
    }
}

// A class block of a version the class does not read is passed over whole:
// false, the fields as they were, and the file goes on after it.
TEST_F(StoredValueFormsTest, UnreadVersionsLeaveTheValueAsItWas)
{
    auto* slot = Read<gcValEventVar>([](W& w) { ValueWriter::EventVarNode(w, 0, 4); });
    auto* info = Read<gcValTableInfo>([](W& w) { ValueWriter::TableInfoNode(w, NoHandle(), 1, nullptr, 1); });
    auto* compare = Read<gcValStringCompare>(
        [](W& w) { ValueWriter::StringCompareNode(w, nullptr, nullptr, false, false, 2); });
    // The nodes are dereferenced from here on, so a failed read has to stop the test.
    ASSERT_TRUE(slot && info && compare);
    // Versions 0 and 2 lie on either side of the accepted 1. The block carries 1 and 7 against the
    // stored 0 and 4, so a field that was overwritten would show.
    for (uint32_t version : {0u, 2u})
        EXPECT_FALSE(ReadAgain(*slot, [&](W& w) {
            ValueWriter::Node(w, 0x9F, version, true, [](W& out) { out.S32(1).S32(7); });
        }));
    EXPECT_EQ(slot->GetKind(), 0);
    EXPECT_EQ(slot->GetIndex(), 4);
    // These two classes accept versions 1 and 2, so 0 and 3 are the nearest refused ones. The
    // blocks again differ from what is held: 0 against 1 for the table info, true against false
    // for both compare flags.
    for (uint32_t version : {0u, 3u})
    {
        EXPECT_FALSE(ReadAgain(*info, [&](W& w) { ValueWriter::TableInfoNode(w, Reference(), 0, nullptr, version); }));
        EXPECT_FALSE(ReadAgain(*compare, [&](W& w) {
            ValueWriter::StringCompareNode(w, nullptr, nullptr, true, true, version);
        }));
    }
    EXPECT_EQ(info->GetInfo(), 1);
    EXPECT_FALSE(compare->IgnoresCase());
    EXPECT_FALSE(compare->TestsEquality());
    // A settable value needs its settable part.
    EXPECT_FALSE(ReadAgain(*slot, [](W& w) { ValueWriter::Node(w, 0x9F, 1, false, [](W& out) { out.S32(1).S32(7); }); }));
    // That last block had the accepted version 1, so the missing part alone made it fail, and its
    // 7 must not have replaced the 4.
    EXPECT_EQ(slot->GetIndex(), 4);
}

// The controller-state, console-info and binary-operator values: the
// defaults New gives, and the copy and the walk of their members in
// declaration order (operands told apart by their numbers).
TEST_F(StoredValueFormsTest, ControllerConsoleAndOperatorMembersDefaultCopyAndWalkInOrder)
{
    auto* state = static_cast<gcValControllerState*>(gcValControllerState::New(&pool, nullptr));
    EXPECT_EQ(state->GetSource(), 1);
    EXPECT_EQ(state->GetState(), 0);
    EXPECT_EQ(state->GetButton(), 14);
    EXPECT_EQ(state->GetIndex().GetValue(), nullptr);
    auto* console = static_cast<gcValConsoleInfo*>(gcValConsoleInfo::New(&pool, nullptr));
    EXPECT_EQ(console->GetSelector(), 0);
    EXPECT_EQ(console->GetSecond(), 0);
    EXPECT_EQ(console->GetValueA().GetValue(), nullptr);
    EXPECT_EQ(console->GetOperand(), nullptr);
    EXPECT_EQ(console->GetValueB().GetValue(), nullptr);
    auto* binary = static_cast<gcValBinaryOp*>(gcValBinaryOp::New(&pool, nullptr));
    EXPECT_EQ(binary->GetOp(), 0u);
    EXPECT_EQ(binary->GetA(), nullptr);
    EXPECT_EQ(binary->GetB(), nullptr);
    // Gathers the nodes made directly with New, which this test deletes at its end. Those returned
    // by Read are not deleted here.
    const std::vector<cBase*> fresh = {state, console, binary};

    // Read with numbered operands, then copied into fresh nodes.
    ValueWriter::ControllerState stored;
    stored.source = 3;
    stored.state = 2;
    stored.button = 5;
    stored.entity = [](W& w) { RefWriter::EntityBlock(w, RefWriter::Entity{}); };
    stored.index = Num(1.0f);
    auto* readState = Read<gcValControllerState>([&](W& w) { ValueWriter::ControllerStateNode(w, stored); });
    auto* readConsole = Read<gcValConsoleInfo>(
        [](W& w) { ValueWriter::ConsoleInfoNode(w, Info(4, 13, Num(1.0f), Num(2.0f), Num(3.0f))); });
    auto* readBinary = Read<gcValBinaryOp>([](W& w) { ValueWriter::BinaryOpNode(w, 3, Num(1.0f), Num(2.0f)); });
    ASSERT_TRUE(readState && readConsole && readBinary);
    state->AssignCopy(readState);
    console->AssignCopy(readConsole);
    binary->AssignCopy(readBinary);
    EXPECT_EQ(state->GetSource(), 3);
    EXPECT_EQ(state->GetState(), 2);
    EXPECT_EQ(state->GetButton(), 5);
    EXPECT_EQ(console->GetSelector(), 13);
    EXPECT_EQ(binary->GetOp(), 3u);
    // Compares addresses; that the copied operands hold the same numbers in the same order is
    // shown by the walks below.
    EXPECT_NE(binary->GetA(), readBinary->GetA()) << "operands are copied, not shared";

    // What each walk meets: the node, an entity reference ('R') and the
    // numbered operands, in order.
    auto walk = [](cBase* node) {
        // The visitor captures nothing, so the node and the growing string reach it through the
        // user pointer.
        struct Seen
        {
            cBase* node;
            std::string order;
        } seen{node, ""};
        // Objects of other kinds add no letter, so an unexpected one passes unnoticed. A number
        // becomes one digit by adding it to '0', 2.0 giving '2', which works for 0 to 9 only; keep
        // test operands in that range and distinct.
        node->VisitReferences(
            0, nullptr,
            [](cBase*, cBase* visited, void* user) {
                auto& s = *static_cast<Seen*>(user);
                if (visited == s.node)
                    s.order += 'N';
                else if (dynamic_cast<gcDesiredEntity*>(visited))
                    s.order += 'R';
                else if (auto* number = dynamic_cast<gcValNumber*>(visited))
                    s.order += static_cast<char>('0' + static_cast<int>(number->Evaluate()));
            },
            &seen, 0);
        return seen.order;
    };
    for (cBase* node : {static_cast<cBase*>(readState), static_cast<cBase*>(state)})
        EXPECT_EQ(walk(node), "NR1");
    for (cBase* node : {static_cast<cBase*>(readConsole), static_cast<cBase*>(console)})
        EXPECT_EQ(walk(node), "N123");
    // Walking the operands in the wrong order would give "N21", and a copy that lost its second
    // operand "N1".
    for (cBase* node : {static_cast<cBase*>(readBinary), static_cast<cBase*>(binary)})
        EXPECT_EQ(walk(node), "N12");
    for (cBase* node : fresh)
        delete node;
}
} // namespace
