// The literal and operator values as stored: reading their blocks (the
// rules of owned operands, the Number Array's index), corrupt input, copies,
// the walk and destruction.
#include "game/value/gcValBinaryOp.h"
#include "game/value/gcValNumber.h"
#include "game/value/gcValNumberArray.h"
#include "game/value/gcValSwitchCaseRange.h"
#include "game/value/gcValTrinaryOp.h"
#include "game/value/gcValUnaryOp.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/NodeFrameFileWriter.h"

#include <string>
#include <vector>

namespace
{
constexpr uint32_t kUnknownId = 0x7E5EFFF0;

class ValueReadTest : public ValueFixture
{
protected:
    void SetUp() override
    {
        ValueFixture::SetUp();
        cTestLogValue::s_destroyed.clear();
    }
    static Body Log(int tag)
    {
        return [tag](W& w) { NodeFrameWriter::LogValue(w, tag); };
    }
    static Body None()
    {
        return [](W& w) { ActionWriter::None(w); };
    }
    static Body Elements(std::vector<Body> entries)
    {
        return [entries](W& w) {
            for (const Body& e : entries)
                e(w);
        };
    }
    // A chain of depth Negate ops around a Number 5.
    static Body Chain(int depth)
    {
        if (depth == 0)
            return Num(5);
        return [depth](W& w) { ValueWriter::UnaryOpNode(w, gcValUnaryOp::kNegate, Chain(depth - 1)); };
    }
};

// A Number's value; a Number made by New is 0.0; the constructor of old
// formats; a Number whose value block has another version fails and the
// file goes on after the Number's own block.
TEST_F(ValueReadTest, NumbersReadTheirValue)
{
    EXPECT_EQ(Read([](W& w) { ValueWriter::NumberNode(w, -2.75f); })->Evaluate(), -2.75f);
    auto* fresh = static_cast<gcValNumber*>(gcValNumber::New(&pool, nullptr));
    EXPECT_EQ(fresh->Evaluate(), 0.0f);
    gcValNumber old(fresh, 4.5f);
    EXPECT_EQ(old.Evaluate(), 4.5f);
    EXPECT_EQ(old.GetOwner(), fresh);

    EXPECT_TRUE(ReadAgain(*fresh, [](W& w) { ValueWriter::NumberNode(w, 3.0f); }));
    EXPECT_EQ(fresh->Evaluate(), 3.0f);
    EXPECT_FALSE(ReadAgain(*fresh, [](W& w) { ValueWriter::NumberNode(w, 8.0f, 1, 2); }));
    EXPECT_EQ(fresh->Evaluate(), 3.0f);
    delete fresh;
}

// Operand slots: -1 leaves the slot empty with its owner kept (a later
// read makes the child with that owner) and deletes a child it held; a
// child of the same type is read again in place; an unknown id is passed
// over; a child whose block fails is dropped and the parent reads on.
TEST_F(ValueReadTest, OperandSlotsFollowTheStoredEntries)
{
    auto* op = Read<gcValBinaryOp>([](W& w) { ValueWriter::BinaryOpNode(w, 11, Num(7), Num(0)); });
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Evaluate(), 0.0f);
    gcValue* a = op->GetA();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetOwner(), op);

    // The same type again: the child is reused.
    ASSERT_TRUE(ReadAgain(*op, [](W& w) { ValueWriter::BinaryOpNode(w, 11, Num(9), Num(3)); }));
    EXPECT_EQ(op->GetA(), a);
    EXPECT_EQ(op->Evaluate(), 3.0f);

    // -1 deletes the child; the slot still knows its owner.
    ASSERT_TRUE(ReadAgain(*op, [](W& w) { ValueWriter::BinaryOpNode(w, 8, Log(3), Num(1)); }));
    EXPECT_EQ(op->GetA()->Evaluate(), 3.0f);
    ASSERT_TRUE(ReadAgain(*op, [](W& w) { ValueWriter::BinaryOpNode(w, 8, nullptr, Num(1)); }));
    EXPECT_EQ(op->GetA(), nullptr);
    EXPECT_EQ(cTestLogValue::s_destroyed, "3");
    ASSERT_TRUE(ReadAgain(*op, [](W& w) { ValueWriter::BinaryOpNode(w, 8, Num(2), Num(1)); }));
    ASSERT_NE(op->GetA(), nullptr);
    EXPECT_EQ(op->GetA()->GetOwner(), op);

    // An unknown id and a rejected child leave their slots empty; B reads.
    const Body unknown = [](W& w) { w.TypeId(kUnknownId).BeginBlock(1).U32(7).EndBlock(); };
    const Body rejected = [](W& w) { ValueWriter::NumberNode(w, 6.0f, 1, 2); };
    for (const Body& bad : {unknown, rejected})
    {
        ASSERT_TRUE(ReadAgain(*op, [&](W& w) { ValueWriter::BinaryOpNode(w, 8, bad, Num(4)); }));
        EXPECT_EQ(op->GetA(), nullptr);
        EXPECT_EQ(op->Evaluate(), 4.0f);
    }
}

// Trinary Op blocks of versions 1 (with the old leading word) and 2 read
// the same node; version 3 is rejected.
TEST_F(ValueReadTest, TrinaryOpVersionsAgree)
{
    auto* v1 = Read([](W& w) { ValueWriter::TrinaryOpNode(w, 1, Num(0.25f), Num(4), Num(8), 1, 0xDEADBEEF); });
    auto* v2 = Read([](W& w) { ValueWriter::TrinaryOpNode(w, 1, Num(0.25f), Num(4), Num(8), 2); });
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v1->Evaluate(), 5.0f);
    EXPECT_EQ(v2->Evaluate(), 5.0f);
    EXPECT_EQ(static_cast<gcValTrinaryOp*>(v1)->GetOp(), 1u);
    EXPECT_FALSE(ReadAgain(*v2, [](W& w) { ValueWriter::TrinaryOpNode(w, 2, Num(1), Num(2), Num(3), 3); }));
    EXPECT_EQ(v2->Evaluate(), 5.0f);
}

TEST_F(ValueReadTest, NumberArrayPicksTheIndexedElement)
{
    struct Case
    {
        const char* what;
        Body index;
        uint32_t count;
        Body elements;
        float expected;
    };
    const Body three = Elements({Num(10), Num(20), None()});
    const Case cases[] = {
        {"1.9", Num(1.9f), 3, three, 20},
        {"-0.5 truncates to 0", Num(-0.5f), 3, three, 10},
        {"-1", Num(-1), 3, three, 0},
        {"past the end", Num(3), 3, three, 0},
        {"1e10", Num(1e10f), 3, three, 0},
        {"empty index", nullptr, 3, three, 10},
        {"no elements", Num(0), 0, nullptr, 0},
        {"null element", Num(2), 3, three, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        auto* array = Read<gcValNumberArray>([&](W& w) { ValueWriter::NumberArrayNode(w, k.index, k.count, k.elements); });
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetElements().GetSize(), static_cast<int>(k.count));
        EXPECT_EQ(array->Evaluate(), k.expected);
    }
    // Only the chosen element is evaluated.
    auto* counted = Read<gcValNumberArray>(
        [&](W& w) { ValueWriter::NumberArrayNode(w, Num(1), 2, Elements({Counting(1), Counting(1)})); });
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->Evaluate(), 1.0f);
    EXPECT_EQ(static_cast<cTestCountingValue*>(counted->GetElements()[0])->evaluations, 0);
    EXPECT_EQ(static_cast<cTestCountingValue*>(counted->GetElements()[1])->evaluations, 1);
}

// Corrupt blocks of every class: the read is false, and once the node is
// freed the pool holds what it held before (nothing read is left behind).
TEST_F(ValueReadTest, CorruptBlocksFailAndLeaveNothingBehind)
{
    struct Stored
    {
        const char* what;
        const cType* type;
        Body entry;
    };
    const Stored stored[] = {
        {"number", gcValNumber::Type(), Num(1.5f)},
        {"number array", gcValNumberArray::Type(),
         [](W& w) { ValueWriter::NumberArrayNode(w, Num(1), 2, Elements({Num(3), Num(4)})); }},
        {"binary", gcValBinaryOp::Type(), [](W& w) { ValueWriter::BinaryOpNode(w, 8, Num(1), Num(2)); }},
        {"unary", gcValUnaryOp::Type(), [](W& w) { ValueWriter::UnaryOpNode(w, 10, Num(1)); }},
        {"trinary v1", gcValTrinaryOp::Type(),
         [](W& w) { ValueWriter::TrinaryOpNode(w, 1, Num(1), Num(2), Num(3), 1); }},
        {"trinary v2", gcValTrinaryOp::Type(),
         [](W& w) { ValueWriter::TrinaryOpNode(w, 1, Num(1), Num(2), Num(3), 2); }},
        {"case range", gcValSwitchCaseRange::Type(), [](W& w) { ValueWriter::CaseRangeNode(w, Num(1), Num(2)); }},
    };
    const size_t empty = Allocated();
    for (const Stored& s : stored)
    {
        W w;
        const size_t start = w.Size() + 4; // the file header and the type id
        s.entry(w);
        const std::vector<uint8_t> bytes = w.Bytes();
        // Cut at every byte of the class block: every field and block
        // header is reached.
        for (size_t cut = start; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE(testing::Message() << s.what << " cut at " << cut);
            auto file = Open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            ReadMarker(*file); // the type id
            cBase* node = s.type->New(&pool, nullptr);
            EXPECT_FALSE(node->Read(*file, &pool));
            delete node;
            ASSERT_EQ(Allocated(), empty);
        }
    }

    // Wrong versions at the class, the value and the expression block.
    struct Versions
    {
        uint32_t classVersion, valueVersion, expressionVersion;
    };
    for (const Versions& v : {Versions{2, 1, 1}, Versions{0, 1, 1}, Versions{1, 2, 1}, Versions{1, 0, 1},
                              Versions{1, 1, 2}})
    {
        SCOPED_TRACE(testing::Message() << v.classVersion << " " << v.valueVersion << " " << v.expressionVersion);
        auto* number = static_cast<gcValNumber*>(gcValNumber::New(&pool, nullptr));
        EXPECT_FALSE(ReadAgain(*number, [&](W& w) {
            ValueWriter::NumberNode(w, 9.0f, v.classVersion, v.valueVersion, v.expressionVersion);
        }));
        EXPECT_EQ(number->Evaluate(), 0.0f);
        delete number;
    }
    ASSERT_EQ(Allocated(), empty);
}

// The element count is checked against the bytes left before anything is
// made: a count the block cannot hold, 2^31 included, fails the read and
// leaves the array as it was.
TEST_F(ValueReadTest, NumberArrayCountsBeyondTheBlockFail)
{
    auto* array = Read<gcValNumberArray>(
        [](W& w) { ValueWriter::NumberArrayNode(w, Num(1), 2, Elements({Num(3), Num(4)})); });
    ASSERT_NE(array, nullptr);
    const size_t before = Allocated();
    for (uint32_t count : {1000u, 0x3FFFFFFFu, 0x40000000u, 0x80000000u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(count);
        EXPECT_FALSE(ReadAgain(*array, [&](W& w) {
            ValueWriter::NumberArrayNode(w, Num(1), count, Elements({Num(5), Num(6)}));
        }));
        EXPECT_EQ(array->GetElements().GetSize(), 2);
        EXPECT_EQ(array->Evaluate(), 4.0f);
        EXPECT_EQ(Allocated(), before);
    }
}

// Trees nest as deep as the block reader lets them: a chain within the cap
// reads, evaluates, copies and frees; of a deeper one the nodes past the cap
// are dropped (their blocks are broken to the reader), so what is kept, and
// so what evaluation, copy and destruction recurse into, is never deeper.
TEST_F(ValueReadTest, TreesDeeperThanTheNestingCapAreCut)
{
    const size_t empty = Allocated();
    const auto depth = [](const gcValue* node) {
        int n = 0;
        for (; node && node->IsA(gcValUnaryOp::Type()); node = static_cast<const gcValUnaryOp*>(node)->GetX())
            ++n;
        return n;
    };
    {
        auto* shallow = Read([](W& w) { Chain(200)(w); });
        ASSERT_NE(shallow, nullptr);
        EXPECT_EQ(depth(shallow), 200);
        EXPECT_EQ(shallow->Evaluate(), 5.0f);
        cBase* copy = shallow->Copy(&pool, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(static_cast<gcValue*>(copy)->Evaluate(), 5.0f);
        delete copy;
    }
    W w;
    Chain(300)(w);
    auto file = Open(w);
    ReadMarker(*file); // the type id
    auto* deep = static_cast<gcValUnaryOp*>(gcValUnaryOp::New(&pool, nullptr));
    deep->Read(*file, &pool);
    EXPECT_LT(depth(deep), 256);
    EXPECT_EQ(deep->Evaluate(), 0.0f); // the innermost kept operand is empty
    cBase* copy = deep->Copy(&pool, nullptr);
    delete copy;
    delete deep;
    TearDown();
    EXPECT_EQ(Allocated(), empty);
}

// A copy lives in the pool that holds it, with its own children owned by
// it, and keeps working after its source is gone; a copy onto itself
// changes nothing.
TEST_F(ValueReadTest, CopiesOwnTheirOperands)
{
    cDynamicMemPool other{"value copies", 64 * 1024, 0};
    const size_t otherEmpty = other.GetAllocator()->GetUsedSize();
    cTestFrameAction* holder =
        Holder([](W& w) { ValueWriter::TrinaryOpNode(w, 7, Num(0.5f), Num(170), Num(-170)); });
    auto* source = dynamic_cast<gcValTrinaryOp*>(holder->owned.Get());
    ASSERT_NE(source, nullptr);
    gcValue* a = source->GetA();
    source->AssignCopy(source);
    EXPECT_EQ(source->GetA(), a);
    EXPECT_EQ(source->Evaluate(), 180.0f);

    auto* copy = static_cast<gcValTrinaryOp*>(source->Copy(&other, nullptr));
    ASSERT_NE(copy, nullptr);
    holder->owned.Set(nullptr); // the source and its operands are gone
    for (gcValue* operand : {copy->GetA(), copy->GetB(), copy->GetC()})
    {
        ASSERT_NE(operand, nullptr);
        EXPECT_EQ(operand->GetOwner(), copy);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(operand), &other);
    }
    EXPECT_EQ(copy->Evaluate(), 180.0f);
    EXPECT_EQ(copy->GetOp(), 7u);
    delete copy;
    EXPECT_EQ(other.GetAllocator()->GetUsedSize(), otherEmpty);
}

// The walk reports the node, then its operands in field order.
TEST_F(ValueReadTest, TheWalkVisitsTheNodeThenItsOperands)
{
    auto* op = Read<gcValTrinaryOp>([](W& w) { ValueWriter::TrinaryOpNode(w, 0, Num(1), Num(2), Num(3)); });
    ASSERT_NE(op, nullptr);
    std::vector<std::pair<cBase*, cBase*>> visits;
    op->VisitReferences(0, nullptr,
                        [](cBase* from, cBase* to, void* user) {
                            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->push_back({from, to});
                        },
                        &visits, 0);
    const std::vector<std::pair<cBase*, cBase*>> expected = {
        {nullptr, op}, {op, op->GetA()}, {op, op->GetB()}, {op, op->GetC()}};
    EXPECT_EQ(visits, expected);
}

// A Number Array frees its elements before its index; an operator frees
// its last operand first.
TEST_F(ValueReadTest, DestructionFreesTheLastMemberFirst)
{
    cTestFrameAction* holder = Holder([](W& w) {
        ValueWriter::NumberArrayNode(w, Log(1), 2, Elements({Log(2), Log(3)}));
    });
    holder->owned.Set(nullptr);
    const std::string arrayOrder = cTestLogValue::s_destroyed;
    EXPECT_EQ(arrayOrder.substr(arrayOrder.size() - 1), "1") << arrayOrder;
    EXPECT_NE(arrayOrder.find('2'), std::string::npos);
    EXPECT_NE(arrayOrder.find('3'), std::string::npos);

    cTestLogValue::s_destroyed.clear();
    Holder([](W& w) { ValueWriter::TrinaryOpNode(w, 0, Log(4), Log(5), Log(6)); })->owned.Set(nullptr);
    EXPECT_EQ(cTestLogValue::s_destroyed, "6 5 4");
}
} // namespace
