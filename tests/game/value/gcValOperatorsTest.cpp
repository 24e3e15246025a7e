// The operator values: every operation of the three tables on numbers read
// from their stored forms, which operands each one evaluates, and the range
// test of a switch case.
#include "game/value/gcValBinaryOp.h"
#include "game/value/gcValSwitchCaseRange.h"
#include "game/value/gcValTrinaryOp.h"
#include "game/value/gcValUnaryOp.h"
#include "tests/game/value/ValueFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace gcValOperatorsTestNs
{
namespace
{
// Serves as an operand and as an expected result. It compares unequal even to itself, so the
// checks have to recognise it with isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Picks the node class to write and with it the table that an operation number belongs to: the
// same number means different operations in the three kinds.
enum class Kind
{
    kUnary,
    kBinary,
    kTrinary
};

// One operation with its operands and result. Operands that the kind does not take are left at 0
// and are not written.
struct OpCase
{
    Kind kind;
    uint32_t op;
    float a, b, c;
    float expected;
    float tolerance; // 0: the same bits (NaN: any NaN)
};

class OperatorTest : public ValueFixture
{
protected:
    // Writes the operation in its stored form and reads it back, so the operation number passes
    // through the reader, including numbers outside the tables.
    gcValue* Node(const OpCase& k)
    {
        switch (k.kind)
        {
        case Kind::kUnary:
            return Read([&](W& w) { ValueWriter::UnaryOpNode(w, k.op, Num(k.a)); });
        case Kind::kBinary:
            return Read([&](W& w) { ValueWriter::BinaryOpNode(w, k.op, Num(k.a), Num(k.b)); });
        case Kind::kTrinary:
        default:
            return Read([&](W& w) { ValueWriter::TrinaryOpNode(w, k.op, Num(k.a), Num(k.b), Num(k.c)); });
        }
    }
    // An unchecked cast, valid only for an operand written with Counting. Callers must leave other
    // operands alone.
    static cTestCountingValue* Counter(gcValue* v) { return static_cast<cTestCountingValue*>(v); }
};

// Compares the bytes because == treats 0.0 and -0.0 as equal, and some rows depend on the sign of
// zero.
bool SameBits(float x, float y)
{
    return std::memcmp(&x, &y, sizeof x) == 0;
}

constexpr Kind U = Kind::kUnary;
constexpr Kind B = Kind::kBinary;
constexpr Kind T = Kind::kTrinary;

const OpCase kOpCases[] = {
    // Binary: logic, comparisons (NaN compares false, Not equal true).
    {B, 0, 1, 2, 0, 1, 0},
    {B, 0, 0, 5, 0, 0, 0},
    {B, 0, kNaN, 1, 0, 1, 0},
    {B, 1, 0, 0, 0, 0, 0},
    {B, 1, 0, 3, 0, 1, 0},
    {B, 1, kNaN, 0, 0, 1, 0},
    {B, 2, 1, 2, 0, 1, 0},
    {B, 2, 2, 1, 0, 0, 0},
    {B, 2, kNaN, 1, 0, 0, 0},
    {B, 3, 2, 2, 0, 1, 0},
    {B, 3, 1, kNaN, 0, 0, 0},
    {B, 4, 2, 2, 0, 1, 0},
    {B, 4, kNaN, kNaN, 0, 0, 0},
    {B, 5, 1, 2, 0, 0, 0},
    {B, 5, kNaN, 1, 0, 0, 0},
    {B, 6, 3, 2, 0, 1, 0},
    {B, 6, kNaN, 2, 0, 0, 0},
    {B, 7, 2, 2, 0, 0, 0},
    {B, 7, kNaN, kNaN, 0, 1, 0},
    // Binary: arithmetic.
    {B, 8, 1.5f, 2, 0, 3.5f, 0},
    {B, 9, 1, 3, 0, -2, 0},
    {B, 10, 3, -2, 0, -6, 0},
    {B, 11, 7, 2, 0, 3.5f, 0},
    {B, 11, 7, 0, 0, 0, 0},
    {B, 11, -7, -0.0f, 0, 0, 0},
    {B, 12, 1, 2, 0, 1, 0},
    {B, 12, -0.0f, 0.0f, 0, 0.0f, 0}, // equal operands: B
    {B, 13, 3, 2, 0, 3, 0},
    {B, 13, 0.0f, -0.0f, 0, -0.0f, 0},
    {B, 14, 2, 10, 0, 1024, 0},
    {B, 14, 10, -1, 0, 0.1f, 0},
    {B, 14, -8, 1.0f / 3.0f, 0, kNaN, 0},
    {B, 15, -7, 3, 0, -1, 0},
    {B, 15, 7.5f, 2, 0, 1.5f, 0},
    {B, 15, 5, 0, 0, 0, 0},
    {B, 16, 10, 350, 0, -20, 0},
    {B, 16, 350, 10, 0, 20, 0},
    {B, 16, 0, 180, 0, 180, 0},
    {B, 16, 0, -180, 0, -180, 0},
    {B, 16, 0, 540, 0, 180, 0},
    {B, 17, 1, 2, 0, 0, 0},
    {B, 0xFFFFFFFF, 1, 2, 0, 0, 0},
    // Unary.
    {U, 0, 0, 0, 0, 1, 0},
    {U, 0, 2, 0, 0, 0, 0},
    {U, 0, kNaN, 0, 0, 0, 0},
    {U, 1, -3, 0, 0, 3, 0},
    {U, 2, -1.5f, 0, 0, -2, 0},
    {U, 3, -1.5f, 0, 0, -1, 0},
    {U, 4, 2.5f, 0, 0, 3, 0},
    {U, 4, -2.5f, 0, 0, -3, 0},
    {U, 4, 0.49f, 0, 0, 0, 0},
    {U, 4, 1e10f, 0, 0, 2147483648.0f, 0}, // saturates as the console's does
    {U, 4, -1e10f, 0, 0, -2147483648.0f, 0},
    {U, 5, 9, 0, 0, 3, 0},
    {U, 5, -1, 0, 0, kNaN, 0},
    {U, 6, 90, 0, 0, 1, 1e-6f},
    {U, 6, 30, 0, 0, 0.5f, 1e-6f},
    {U, 7, 0, 0, 0, 1, 0},
    {U, 7, 180, 0, 0, -1, 1e-6f},
    {U, 8, 1, 0, 0, 2, 0},
    {U, 9, 1, 0, 0, 0, 0},
    {U, 10, 2, 0, 0, -2, 0},
    {U, 11, 540, 0, 0, 180, 0},
    {U, 11, -190, 0, 0, 170, 0},
    {U, 11, 180, 0, 0, 180, 0},
    {U, 11, -180, 0, 0, -180, 0},
    {U, 12, 3725, 0, 0, 1, 0},
    {U, 13, 3725, 0, 0, 2, 0},
    {U, 14, 3725, 0, 0, 5, 0},
    {U, 12, -90, 0, 0, -1, 0},
    {U, 13, -90, 0, 0, -2, 0},
    {U, 14, -90, 0, 0, -30, 0},
    {U, 15, 3.9f, 0, 0, 0, 0},
    {U, 15, -4.2f, 0, 0, 1, 0},
    {U, 15, 0, 0, 0, 1, 0},
    {U, 15, -2, 0, 0, 1, 0},
    {U, 16, 1, 0, 0, 90, 1e-4f},
    {U, 16, 2, 0, 0, 90, 1e-4f}, // clamped first
    {U, 17, -5, 0, 0, 180, 1e-4f},
    {U, 17, 0.5f, 0, 0, 60, 1e-4f},
    {U, 18, -3, 0, 0, 9, 0},
    {U, 19, -2, 0, 0, -8, 0},
    {U, 20, 0, 0, 0, 1, 0},
    {U, 20, -0.0f, 0, 0, 1, 0},
    {U, 20, -0.5f, 0, 0, -1, 0},
    {U, 21, 45, 0, 0, 1, 1e-6f},
    {U, 22, 1, 0, 0, 45, 1e-4f},
    {U, 23, 5, 0, 0, 0, 0},
    {U, 0x80000000, 5, 0, 0, 0, 0},
    // Trinary.
    {T, 0, 5, 0, 10, 5, 0},
    {T, 0, -1, 0, 10, 0, 0},
    {T, 0, 11, 0, 10, 10, 0},
    {T, 0, 3, 5, 1, 5, 0}, // B above C: the lower bound is tested first
    {T, 0, 6, 5, 1, 1, 0},
    {T, 0, kNaN, 0, 10, kNaN, 0},
    {T, 1, 0.5f, 2, 4, 3, 0},
    {T, 1, 2, 0, 1, 2, 0}, // A is not clamped
    {T, 2, 1, 1, 3, 1, 0},
    {T, 2, 3, 1, 3, 1, 0},
    {T, 2, 4, 1, 3, 0, 0},
    {T, 2, kNaN, 0, 1, 0, 0},
    {T, 3, 10, 350, 20, 1, 0},
    {T, 3, 10, 350, 19, 0, 0},
    {T, 4, 11, 0, 10, 0, 0},
    {T, 4, -1, 0, 10, 10, 0},
    {T, 4, 5, 0, 10, 5, 0},
    {T, 5, 1, 2, 4, 2, 0},
    {T, 5, 0, 2, 4, 4, 0},
    {T, 5, 2, 2, 4, 2, 0},
    {T, 5, 0.25f, 4, 8, 7, 0},
    {T, 6, 5, 5, 5, 0, 0},
    {T, 6, 3, 2, 4, 0.5f, 0},
    {T, 6, 1, 2, 4, 0, 0},
    {T, 6, 5, 2, 4, 1, 0},
    {T, 7, 0, 170, -170, -170, 0},
    {T, 7, 0.5f, 170, -170, 180, 0},
    {T, 7, 1, 170, -170, 170, 0},
    {T, 8, 0, 1, 2, 2, 0},
    {T, 8, 3, 1, 2, 1, 0},
    {T, 8, kNaN, 1, 2, 1, 0},
    {T, 9, 3, 2, 2, 0, 0},
    {T, 9, 3, 2, 4, 0.5f, 0},
    {T, 9, 1, 2, 4, 0, 0},
    {T, 9, 5, 2, 4, 1, 0},
    {T, 10, 0.5f, 0, 10, 5, 0},
    {T, 10, 1, 0, 10, 10, 0},
    {T, 11, 1, 2, 3, 0, 0},
    {T, 0x7FFFFFFF, 1, 2, 3, 0, 0},
};

TEST_F(OperatorTest, EveryOperationGivesItsResult)
{
    for (const OpCase& k : kOpCases)
    {
        // The rows have no names, so the trace spells out kind, number and operands; the kind
        // shows as 0, 1 or 2 in the order of the enumeration.
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(k.kind) << " op " << k.op << " (" << k.a
                                        << ", " << k.b << ", " << k.c << ")");
        gcValue* node = Node(k);
        ASSERT_NE(node, nullptr);
        const float result = node->Evaluate();
        // Tested first, because neither a tolerance nor a comparison of bits suits an expected
        // NaN: its bits may differ between two valid results.
        if (std::isnan(k.expected))
            EXPECT_TRUE(std::isnan(result)) << result;
        else if (k.tolerance > 0)
            EXPECT_NEAR(result, k.expected, k.tolerance);
        else
            EXPECT_TRUE(SameBits(result, k.expected)) << result << " expected " << k.expected;
    }
}

// Empty operands evaluate as 0.0 in every position.
TEST_F(OperatorTest, EmptyOperandsCountAsZero)
{
    // 2 + 0 here, and 0 - 2 = -2 in the next line, so the empty operand is tried on both sides.
    // The unary row gives 1.0, its result for 0, and the trinary one stays at B = 3 because an
    // empty A moves it no way towards C.
    EXPECT_EQ(Read([](W& w) { ValueWriter::BinaryOpNode(w, 8, Num(2), nullptr); })->Evaluate(), 2.0f);
    EXPECT_EQ(Read([](W& w) { ValueWriter::BinaryOpNode(w, 9, nullptr, Num(2)); })->Evaluate(), -2.0f);
    EXPECT_EQ(Read([](W& w) { ValueWriter::UnaryOpNode(w, 0, nullptr); })->Evaluate(), 1.0f);
    EXPECT_EQ(Read([](W& w) { ValueWriter::TrinaryOpNode(w, 1, nullptr, Num(3), nullptr); })->Evaluate(), 3.0f);
    // Made without reading a block, so it still has its initial operation and three empty
    // operands.
    auto* fresh = static_cast<gcValTrinaryOp*>(gcValTrinaryOp::New(&pool, nullptr));
    EXPECT_EQ(fresh->Evaluate(), 0.0f); // Clamp of 0 to [0, 0]
    delete fresh;
}

// Which operands each operation evaluates: And and Or stop when A decides,
// an op outside the tables evaluates A (binary), X (unary) or nothing
// (trinary), Select evaluates A and the chosen operand only.
TEST_F(OperatorTest, OnlyTheOperandsThatDecideAreEvaluated)
{
    // A counting operand returns its number and counts how often it was evaluated. An empty body
    // stands for an operand the kind does not have.
    struct Case
    {
        const char* what;
        Kind kind;
        uint32_t op;
        Body a, b, c;
        float result;
        int evaluationsA, evaluationsB, evaluationsC; // -1: not a counter
    };
    // The results alone would miss some errors: in the select row with A = 0 both choices are 1,
    // and only the counts show that C was taken. With A = 1 the unchosen C is 0, so a wrong choice
    // shows in the result too. The clamp row expects one evaluation of each operand, even though
    // an operand may be both tested and returned.
    const Case cases[] = {
        {"and, A = 0", B, 0, Counting(0), Counting(1), nullptr, 0, 1, 0, -1},
        {"and, A = 1", B, 0, Counting(1), Counting(1), nullptr, 1, 1, 1, -1},
        {"or, A = 2", B, 1, Num(2), Counting(1), nullptr, 1, -1, 0, -1},
        {"or, A = 0", B, 1, Counting(0), Counting(0), nullptr, 0, 1, 1, -1},
        {"binary op 17", B, 17, Counting(1), Counting(1), nullptr, 0, 1, 0, -1},
        {"add", B, 8, Counting(1), Counting(1), nullptr, 2, 1, 1, -1},
        {"unary op 23", U, 23, Counting(1), nullptr, nullptr, 0, 1, -1, -1},
        {"trinary op 11", T, 11, Counting(1), Counting(1), Counting(1), 0, 0, 0, 0},
        {"select, A = 0", T, 8, Num(0), Counting(1), Counting(1), 1, -1, 0, 1},
        {"select, A = 1", T, 8, Counting(1), Counting(1), Counting(0), 1, 1, 1, 0},
        {"clamp", T, 0, Counting(1), Counting(1), Counting(1), 1, 1, 1, 1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        gcValue* node = nullptr;
        // Positions that the kind lacks stay null. Their expected count is -1, so they are not
        // looked at below.
        gcValue* operands[3] = {};
        // Read as the concrete class, since the operand getters belong to it: a unary operation
        // has GetX where the other two have GetA.
        if (k.kind == B)
        {
            auto* op = Read<gcValBinaryOp>([&](W& w) { ValueWriter::BinaryOpNode(w, k.op, k.a, k.b); });
            node = op;
            operands[0] = op->GetA();
            operands[1] = op->GetB();
        }
        else if (k.kind == U)
        {
            auto* op = Read<gcValUnaryOp>([&](W& w) { ValueWriter::UnaryOpNode(w, k.op, k.a); });
            node = op;
            operands[0] = op->GetX();
        }
        else
        {
            auto* op = Read<gcValTrinaryOp>([&](W& w) { ValueWriter::TrinaryOpNode(w, k.op, k.a, k.b, k.c); });
            node = op;
            operands[0] = op->GetA();
            operands[1] = op->GetB();
            operands[2] = op->GetC();
        }
        ASSERT_NE(node, nullptr);
        // The node's one evaluation in this test. The counters add up, so a second call would
        // spoil the counts checked next.
        EXPECT_TRUE(SameBits(node->Evaluate(), k.result));
        const int expected[3] = {k.evaluationsA, k.evaluationsB, k.evaluationsC};
        for (int i = 0; i < 3; ++i)
        {
            // Operands marked -1 are plain numbers or absent, and the cast in Counter would be
            // wrong for them.
            if (expected[i] >= 0)
            {
                EXPECT_EQ(Counter(operands[i])->evaluations, expected[i]) << "operand " << i;
            }
        }
    }
}

// The range test: both bounds included; below the lower bound the upper one
// is not evaluated; NaN matches nothing; as a number the range is 0.0.
TEST_F(OperatorTest, CaseRangeTestsItsBoundsInOrder)
{
    // Two overloads are used here: Evaluate with an argument tests that number against the range
    // from 1 to 3, and Evaluate without one gives the range's own value as a number.
    auto* range = Read<gcValSwitchCaseRange>([](W& w) { ValueWriter::CaseRangeNode(w, Num(1), Num(3)); });
    ASSERT_NE(range, nullptr);
    EXPECT_TRUE(range->Evaluate(1.0f));
    EXPECT_TRUE(range->Evaluate(3.0f));
    EXPECT_TRUE(range->Evaluate(2.0f));
    EXPECT_FALSE(range->Evaluate(0.999f));
    EXPECT_FALSE(range->Evaluate(3.001f));
    // NaN fails every ordered comparison, so this holds only if the test asks for the number to
    // lie inside the bounds; asking whether it lies outside would let NaN through.
    EXPECT_FALSE(range->Evaluate(kNaN));
    EXPECT_EQ(range->Evaluate(), 0.0f);

    auto* counted = Read<gcValSwitchCaseRange>([](W& w) { ValueWriter::CaseRangeNode(w, Counting(1), Counting(1)); });
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->Evaluate(), 0.0f);
    // Still 0 after the call above: the number form gives 0.0 without touching the bounds.
    EXPECT_EQ(Counter(counted->GetLower())->evaluations, 0);
    EXPECT_FALSE(counted->Evaluate(0.5f)); // below the lower bound of 1
    // The counts run on from one call to the next, so this 1 comes from the test of 0.5 alone. The
    // upper bound stays at 0, as the lower one had already decided.
    EXPECT_EQ(Counter(counted->GetLower())->evaluations, 1);
    EXPECT_EQ(Counter(counted->GetUpper())->evaluations, 0);

    // Empty bounds count as 0.0; a range made in code has both empty.
    gcValSwitchCaseRange empty(nullptr);
    EXPECT_TRUE(empty.Evaluate(0.0f));
    EXPECT_FALSE(empty.Evaluate(0.5f));
}
} // namespace

} // namespace gcValOperatorsTestNs
