// Random numbers drawn from the synchronized generator (one draw per
// evaluation in modes 1 and 2, none otherwise; far-apart integer bounds) and
// the components of points and event transforms.
#include "core/cRandom.h"
#include "engine/world/ePoint.h"
#include "game/value/gcValPointValue.h"
#include "game/value/gcValRandomNumber.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/value/ValueFixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace
{
// Checks random-number values against a second computation of the same formula, and point values
// against known frames and event transforms. The random tests store nodes through the writer, read
// them back and evaluate them; Expected turns a number peeked from the generator into the exact
// result to compare. The generator's seed and counter are global, so the fixture saves them before
// each test and restores them after. The point tests store a reference to a point, or an empty
// one, and evaluate components both inside and outside an event frame.
class RandomPointTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    cMemPool* NodePool() override { return Pool(); }
    void SetUp() override
    {
        ValueFixtureT::SetUp();
        cGetRandomSeed(&m_seed, &m_counter);
    }
    void TearDown() override
    {
        // Puts the saved state back so that the draws of one test do not shift the sequence seen
        // by whatever runs next.
        cSetRandomSeed(m_seed, m_counter);
        ValueFixtureT::TearDown();
    }

    static Body Random(int32_t mode, bool integer, float a, float b)
    {
        // Captures by value, because the body runs only when the node is written, after this call
        // has returned.
        return [=](W& w) { ValueWriter::RandomNumberNode(w, mode, integer, Num(a), Num(b)); };
    }
    // Every distinct result of n evaluations.
    static std::set<float> Draws(const gcValue& value, int n)
    {
        // The set drops repeats and keeps its results sorted, so callers can compare it whole or
        // take its first and last as minimum and maximum.
        std::set<float> seen;
        for (int i = 0; i < n; ++i)
            seen.insert(value.Evaluate());
        return seen;
    }

private:
    unsigned m_seed = 0;
    unsigned m_counter = 0;
};

// The random number for the generator's next number r, written out from the
// definition (64-bit integer sums, truncation toward zero, the cap, half
// away from zero at the end when integer).
float Expected(int32_t mode, bool integer, float A, float B, uint32_t r)
{
    // The scale is given by its bits because results are compared for exact equality, where a
    // rounded decimal literal could differ in the last place. r is rounded to float before the
    // product.
    const float u = std::bit_cast<float>(0x2F7FFFFDu) * static_cast<float>(r);
    double result = 0.0;
    if (mode == 1 && !integer)
        result = A + (B - A) * u;
    if (mode == 2 && !integer)
        result = A + B * (1.0f - 2.0f * u);
    if (mode == 1 && integer)
    {
        // Bounds are truncated before the width is taken: 2.9 and 4.9 become 2 and 4, the width is
        // 3, and trunc(3 * u) adds 0, 1 or 2.
        const int64_t a = static_cast<int64_t>(std::trunc(A)), b = static_cast<int64_t>(std::trunc(B));
        const int64_t n = a + static_cast<int64_t>(std::trunc((1.0f + static_cast<float>(b - a)) * u));
        // The cap holds n at b when float rounding of a large width carries it past. It also
        // settles reversed bounds: 6 and 1 give a factor of -4, so n is between 3 and 6 and the
        // minimum is 1 every time.
        result = static_cast<double>(std::min(n, b));
    }
    if (mode == 2 && integer)
    {
        // Centre 10 and spread 2 start at 8 and add trunc(5 * u), giving 8 to 12. Centre and
        // spread are truncated separately, so -5.5 and 3.9 become -5 and 3, giving -8 to -2.
        const int64_t a = static_cast<int64_t>(std::trunc(A)), s = static_cast<int64_t>(std::trunc(B));
        const int64_t n = a - s + static_cast<int64_t>(std::trunc(static_cast<float>(2 * s + 1) * u));
        result = static_cast<double>(std::min(n, a + s));
    }
    if (integer)
        result = std::round(result);
    // Modes other than 1 and 2 arrive here with the initial 0.0, whatever r was.
    return static_cast<float>(result);
}

TEST_F(RandomPointTest, EachEvaluationDrawsOnceInModesOneAndTwoAndFollowsTheFormula)
{
    struct Case
    {
        int32_t mode;
        bool integer;
        float a, b;
    };
    const Case cases[] = {
        {1, false, 0.0f, 10.0f}, {1, false, 5.0f, -5.0f}, {1, true, 1.0f, 6.0f},  {1, true, 2.9f, 4.9f},
        {1, true, 3.0f, 3.0f},   {1, true, 6.0f, 1.0f},   {1, true, -7.5f, 2.5f}, {1, true, 0.0f, 1.0f},
        {2, false, 0.0f, 1.0f},  {2, false, 10.0f, 2.5f}, {2, true, 10.0f, 2.0f}, {2, true, -5.5f, 3.9f},
        {0, false, 1.0f, 6.0f},  {3, true, 1.0f, 6.0f},   {-1, false, 2.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " integer " << c.integer << " " << c.a << ".."
                                          << c.b);
        auto* value = Read(Random(c.mode, c.integer, c.a, c.b));
        ASSERT_NE(value, nullptr);
        // The remaining modes must leave the counter alone, since an extra draw would shift every
        // later number of the synchronized sequence.
        const bool draws = c.mode == 1 || c.mode == 2;
        for (int i = 0; i < 200; ++i)
        {
            unsigned seed = 0, counter = 0;
            // Peeks at the next number: save the state, draw, restore. Evaluate then starts from
            // the same state and must consume that same r. Without the restore it would draw the
            // number after it.
            cGetRandomSeed(&seed, &counter);
            const uint32_t r = cRand();
            cSetRandomSeed(seed, counter);
            const float got = value->Evaluate();
            unsigned seedAfter = 0, counterAfter = 0;
            cGetRandomSeed(&seedAfter, &counterAfter);
            EXPECT_EQ(seedAfter, seed);
            ASSERT_EQ(counterAfter, counter + (draws ? 1u : 0u));
            ASSERT_EQ(got, Expected(c.mode, c.integer, c.a, c.b, r)) << "r " << r;
        }
    }
}

TEST_F(RandomPointTest, DrawsCoverTheRangeTheBoundsName)
{
    struct Case
    {
        int32_t mode;
        float a, b;
        std::set<float> results;
    };
    const Case cases[] = {
        {1, 1.0f, 6.0f, {1, 2, 3, 4, 5, 6}},
        {1, 2.9f, 4.9f, {2, 3, 4}},
        {1, 3.0f, 3.0f, {3}},
        {1, 6.0f, 1.0f, {1}}, // reversed bounds: always the upper one
        {2, 10.0f, 2.0f, {8, 9, 10, 11, 12}},
        {2, 7.0f, 0.0f, {7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " " << c.a << ", " << c.b);
        // Equality tests both directions: nothing outside the range appears, and each value in it
        // turns up. 60000 draws make missing one of at most six values practically impossible.
        EXPECT_EQ(Draws(*Read(Random(c.mode, true, c.a, c.b)), 60000), c.results);
    }
    // Real draws around a centre stay in (centre - spread, centre + spread].
    for (float x : Draws(*Read(Random(2, false, 0.0f, 1.0f)), 20000))
    {
        // The limits differ because u can be 0 but stays below 1: 1 - 2 * u reaches 1 and only
        // approaches -1.
        EXPECT_GT(x, -1.0f);
        EXPECT_LE(x, 1.0f);
    }
}

// Integer bounds far apart overflow 32-bit sums: computed in 64 bits, the
// draws stay within the bounds and spread over both signs.
TEST_F(RandomPointTest, FarApartIntegerBoundsStayWithinThem)
{
    // Beyond the signed 32-bit maximum of 2147483647, and the distance from -kFar to kFar, 6e9,
    // does not fit in 32 unsigned bits either.
    const float kFar = 3e9f;
    struct Case
    {
        int32_t mode;
        float a, b;
    };
    const Case cases[] = {{1, -kFar, kFar}, {2, 0.0f, kFar}, {2, 10.0f, kFar}, {2, -kFar, kFar}, {1, kFar, -kFar}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " " << c.a << ", " << c.b);
        const std::set<float> seen = Draws(*Read(Random(c.mode, true, c.a, c.b)), 2000);
        // The limits checked are those of a signed 32-bit integer, tighter than kFar. The upper
        // one is written as 2^31 because float cannot hold 2^31 - 1 and rounds it up.
        EXPECT_GE(*seen.begin(), -2147483648.0f);
        EXPECT_LE(*seen.rbegin(), 2147483648.0f);
        // Only ascending bounds in mode 1 are checked for spread; reversed bounds collapse to a
        // single value and would fail it.
        if (c.a < c.b && c.mode == 1)
        {
            EXPECT_LT(*seen.begin(), -1e9f);
            EXPECT_GT(*seen.rbegin(), 1e9f);
        }
    }
}

TEST_F(RandomPointTest, EmptyOperandsCountAsZero)
{
    auto* both = Read([](W& w) { ValueWriter::RandomNumberNode(w, 1, false, nullptr, nullptr); });
    // With a spread of 0 the integer formula is 4 - 0 + trunc(1 * u), which stays 4 for each draw.
    auto* centreOnly = Read([](W& w) { ValueWriter::RandomNumberNode(w, 2, true, Num(4.0f), nullptr); });
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(both->Evaluate(), 0.0f);
        EXPECT_EQ(centreOnly->Evaluate(), 4.0f);
    }
    // Defaults of a fresh value: mode 1, real, both bounds empty.
    auto* fresh = static_cast<gcValRandomNumber*>(gcValRandomNumber::New(&pool, nullptr));
    EXPECT_EQ(fresh->GetMode(), 1);
    EXPECT_FALSE(fresh->IsInteger());
    EXPECT_EQ(fresh->Evaluate(), 0.0f);
    delete fresh;
}

// Both operands are evaluated whatever the mode.
TEST_F(RandomPointTest, BothOperandsAreEvaluatedInEveryMode)
{
    // Modes 0 and 3 ignore the operands' results but must still evaluate them: an operand may
    // itself draw random numbers, and skipping it would change the sequence.
    for (int32_t mode : {0, 1, 2, 3})
    {
        auto* value = Read([mode](W& w) { ValueWriter::RandomNumberNode(w, mode, false, Counting(10), Counting(10)); });
        value->Evaluate();
        EXPECT_EQ(Evaluations(value), 2) << "mode " << mode;
    }
}

// Builds point values for a given source and component. Source 0 reads the referenced point and
// source 1 the running event's transform; a null point stores an empty reference.
class PointValueTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    cMemPool* NodePool() override { return Pool(); }
    gcValue* PointValue(int32_t source, int32_t component, const ePoint* point)
    {
        const RefWriter::Explicit stored = point ? Stored(point) : RefWriter::Explicit{};
        RefWriter::Common reference;
        reference.object = stored;
        return Read([=](W& w) {
            ValueWriter::PointValueNode(w, source, component, [&](W& out) { RefWriter::CommonBlock(out, reference); });
        });
    }
    ePoint* MakePoint(const mBasis& basis, const mVec3& position)
    {
        ePoint* point = Make<ePoint>();
        point->m_frame.Set(position, basis);
        return point;
    }
};

TEST_F(PointValueTest, ComponentsOfAPoint)
{
    const float c30 = std::cos(30.0f * 3.14159265f / 180.0f), s30 = 0.5f;
    mBasis hpr;
    hpr.SetHPR(30.0f, 20.0f, 10.0f);
    struct Case
    {
        const char* name;
        mBasis basis;
        float heading, pitch, roll;
    };
    // Basis vectors are given as right, forward, up. Heading is measured from +Y and grows toward
    // -X, which is why facing +X reads -90.
    const Case cases[] = {
        {"facing +Y", mBasis::Identity(), 0.0f, 0.0f, 0.0f},
        {"facing -Y", mBasis({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), 180.0f, 0.0f, 0.0f},
        {"facing +X", mBasis({0, -1, 0}, {1, 0, 0}, {0, 0, 1}), -90.0f, 0.0f, 0.0f},
        {"turned, pitched, rolled", hpr, 30.0f, 20.0f, 10.0f},
        // Straight up the roll comes from the second formula: atan2(U.x, R.x).
        {"pitched straight up", mBasis({c30, s30, 0}, {0, 0, 1}, {s30, -c30, 0}), 0.0f, 90.0f, 30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ePoint* point = MakePoint(c.basis, mVec3(1.0f, -2.0f, 3.5f));
        // Angles in degrees first, then the position; the last two entries belong to components 6
        // and -1, which are out of range and read 0. A failure prints the index i, so "component
        // 7" there means component -1.
        const float expected[] = {c.heading, c.pitch, c.roll, 1.0f, -2.0f, 3.5f, 0.0f, 0.0f};
        const int32_t components[] = {0, 1, 2, 3, 4, 5, 6, -1};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(PointValue(0, components[i], point)->Evaluate(), expected[i], 1e-3f) << "component " << i;
    }
    // Facing -Y is exactly 180, never -180.
    EXPECT_EQ(PointValue(0, 0, MakePoint(mBasis({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), {}))->Evaluate(), 180.0f);
}

TEST_F(PointValueTest, TheRunningEventsTransform)
{
    mOCS transform = mOCS::Identity();
    transform.position = mVec3(1.0f, 2.0f, 3.0f);
    // The nodes are made once, before any frame exists, and evaluated in different contexts,
    // showing that the transform is looked up at each evaluation and not kept.
    gcValue* x = PointValue(1, 3, nullptr);
    gcValue* y = PointValue(1, 4, nullptr);
    gcValue* z = PointValue(1, 5, nullptr);
    gcEventStackData data;
    InFrame(gcEventParams(nullptr, nullptr, &transform), data, [&] {
        EXPECT_EQ(x->Evaluate(), 1.0f);
        EXPECT_EQ(y->Evaluate(), 2.0f);
        EXPECT_EQ(z->Evaluate(), 3.0f);
        EXPECT_EQ(PointValue(2, 3, nullptr)->Evaluate(), 0.0f); // unknown source
    });
    InFrame(gcEventParams(), data, [&] { EXPECT_EQ(x->Evaluate(), 0.0f); }); // no transform
    EXPECT_EQ(x->Evaluate(), 0.0f);                                          // no event
}

TEST_F(PointValueTest, NoPointGivesZero)
{
    EXPECT_EQ(PointValue(0, 3, nullptr)->Evaluate(), 0.0f);
    ePoint* point = MakePoint(mBasis::Identity(), mVec3(5.0f, 5.0f, 5.0f));
    // The same node reads 5 while the point lives and 0 once it is deleted, so the reference
    // neither keeps the point alive nor returns its old position.
    gcValue* value = PointValue(0, 3, point);
    EXPECT_EQ(value->Evaluate(), 5.0f);
    Forget(point);
    delete point;
    EXPECT_EQ(value->Evaluate(), 0.0f);
}
} // namespace
