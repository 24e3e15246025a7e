// Curves: mapping x onto keys through looping and loop regions, the weight
// of each curve type, key editing, values and slopes, and graphs whose
// stored arrays do not hold together.
#include "engine/graph/eGraph.h"

#include "engine/graph/eColorGraph.h"
#include "engine/graph/eDataGraph.h"
#include "engine/graph/eDataGraphObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{
using Region = eGraph::eLoopRegion;

template <class T>
void Set(cArray<T>& array, std::initializer_list<T> values)
{
    array.SetSize(static_cast<int>(values.size()));
    int i = 0;
    for (const T& v : values)
        array[i++] = v;
}

template <class T>
std::vector<T> Get(const cArray<T>& array)
{
    return std::vector<T>(array.GetData(), array.GetData() + array.GetSize());
}

std::vector<int> Types(const eGraph& g)
{
    std::vector<int> out;
    for (int i = 0; i < g.m_curveTypes.GetSize(); ++i)
        out.push_back(g.m_curveTypes[i]);
    return out;
}

void MakeGraph(eDataGraph& g, std::initializer_list<float> keys, std::initializer_list<float> values,
               std::initializer_list<Region> regions, bool looping, unsigned char type = eGraph::kCurveLinear)
{
    Set(g.m_xValues, keys);
    Set(g.m_values, values);
    g.m_curveTypes.SetSize(static_cast<int>(keys.size()) - 1, type);
    Set(g.m_loopRegions, regions);
    g.m_bLooping = looping;
}

TEST(GraphTest, KeyLookupThroughRegionsAndLooping)
{
    eDataGraph straight; // keys 0, 1, 2
    MakeGraph(straight, {0, 1, 2}, {0, 10, 20}, {}, false);
    eDataGraph looping; // keys 0 and 4, looping
    MakeGraph(looping, {0, 4}, {0, 40}, {}, true);
    eDataGraph region; // keys 0, 1, 5; keys 0-1 play three times
    MakeGraph(region, {0, 1, 5}, {0, 10, 50}, {{0, 1, 3}}, false);
    eDataGraph loopingRegion; // the same, looping: one loop is 7 long
    MakeGraph(loopingRegion, {0, 1, 5}, {0, 10, 50}, {{0, 1, 3}}, true);

    struct Case
    {
        const eDataGraph* graph;
        float x;
        float mappedX;
        int i0, i1;
        float x0, x1;
        float value;
    };
    const Case cases[] = {
        {&straight, -1.0f, -1.0f, 0, 0, 0, 0, 0},
        {&straight, 0.5f, 0.5f, 0, 1, 0, 1, 5},
        {&straight, 2.0f, 2.0f, 2, 2, 2, 2, 20},
        {&straight, 5.0f, 5.0f, 2, 2, 2, 2, 20},
        {&looping, 9.0f, 1.0f, 0, 1, 0, 4, 10},
        {&looping, 8.0f, 4.0f, 1, 1, 4, 4, 40}, // a whole number of loops is the last key, not the first
        {&looping, 0.0f, 0.0f, 0, 1, 0, 4, 0},
        {&region, 2.25f, 0.25f, 0, 1, 0, 1, 2.5f},
        {&region, 2.0f, 1.0f, 0, 1, 0, 1, 10},
        {&region, 3.5f, 3.5f, 1, 2, 3, 5, 20}, // the segment leaving the region starts at its end, 3
        {&region, 6.0f, 6.0f, 2, 2, 5, 5, 50},
        {&loopingRegion, 9.25f, 0.25f, 0, 1, 0, 1, 2.5f}, // wraps to 2.25: the region's third pass
        {&loopingRegion, 10.5f, 3.5f, 1, 2, 3, 5, 20},    // wraps to 3.5: the stretched leaving segment
        {&loopingRegion, 13.0f, 6.0f, 2, 2, 5, 5, 50},
        {&loopingRegion, 14.0f, 7.0f, 2, 2, 5, 5, 50},    // whole loops end on the last key
    };
    for (const Case& c : cases)
    {
        float x = c.x;
        float x0 = -99;
        float x1 = -99;
        int i0 = -9;
        int i1 = -9;
        ASSERT_TRUE(c.graph->FindLerpPoints(x, &x0, &x1, &i0, &i1)) << c.x;
        EXPECT_FLOAT_EQ(x, c.mappedX) << c.x;
        EXPECT_EQ(i0, c.i0) << c.x;
        EXPECT_EQ(i1, c.i1) << c.x;
        EXPECT_FLOAT_EQ(x0, c.x0) << c.x;
        EXPECT_FLOAT_EQ(x1, c.x1) << c.x;
        EXPECT_FLOAT_EQ(c.graph->Evaluate(c.x), c.value) << c.x;
    }
    EXPECT_FLOAT_EQ(region.GetMaxXLooped(), 7.0f);
    EXPECT_FLOAT_EQ(loopingRegion.GetMaxXLooped(), 7.0f);
    EXPECT_EQ(region.FindLoopRegion(2.9f), 0);
    EXPECT_EQ(region.FindLoopRegion(3.0f), -1);
    EXPECT_EQ(region.FindLoopRegion(1), 0);
    EXPECT_EQ(region.FindLoopRegion(2), -1);
    EXPECT_EQ(region.FindPoint(2.5f, false, false), 1) << "without regions the plain keys";

    eDataGraph empty;
    float x = 1;
    float x0, x1;
    int i0, i1;
    EXPECT_FALSE(empty.FindLerpPoints(x, &x0, &x1, &i0, &i1));
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.FindPoint(1.0f, true, true), -1);
}

TEST(GraphTest, WeightOfEachCurveType)
{
    struct Case
    {
        int type;
        float x, x0, x1;
        float w;
    };
    const Case cases[] = {
        {eGraph::kCurveConstant, 0.5f, 0, 1, 0.0f},
        {eGraph::kCurveLinear, 0.25f, 0, 1, 0.25f},
        {eGraph::kCurveLinear, 3.0f, 2, 6, 0.25f},
        {eGraph::kCurveSmoothStep, 0.5f, 0, 1, 0.5f},
        {eGraph::kCurveSmoothStep, 0.25f, 0, 1, 0.15625f},
        {eGraph::kCurveSmoothStep, -1.0f, 0, 1, 0.0f},
        {eGraph::kCurveSmoothStep, 2.0f, 0, 1, 1.0f},
        {eGraph::kCurveSmoothStep, 1.0f, 1, 1, 0.0f},
        {eGraph::kCurveSCurve, 0.25f, 0, 1, 0.34375f},
        {eGraph::kCurveSCurve, 0.5f, 0, 1, 0.5f},
        {eGraph::kCurveSCurve, 0.75f, 0, 1, 0.65625f},
        {eGraph::kCurveEaseIn, 1.0f, 0, 1, 1.0f},
        {eGraph::kCurveEaseIn, 0.5f, 0, 1, 0.3125f},
        {eGraph::kCurveEaseOut, 0.5f, 0, 1, 0.6875f},
        {eGraph::kCurveEaseOut, 1.0f, 0, 1, 1.0f},
        {6, 0.5f, 0, 1, 0.0f},
        {255, 0.5f, 0, 1, 0.0f},
        // A segment of no length weighs 0 whatever its shape.
        {eGraph::kCurveLinear, 1.0f, 1, 1, 0.0f},
        {eGraph::kCurveSCurve, 1.0f, 1, 1, 0.0f},
        {eGraph::kCurveEaseOut, 1.0f, 1, 1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(eGraph::Evaluate(c.x, c.x0, c.x1, c.type), c.w) << "type " << c.type << " at " << c.x;
}

TEST(GraphTest, ValuesAndSlopes)
{
    struct Case
    {
        unsigned char type;
        float x;
        float value;
        float slope;
    };
    // Keys at 0 and 2 with values 10 and 30.
    const Case cases[] = {
        {eGraph::kCurveLinear, 0.5f, 15, 10},
        {eGraph::kCurveLinear, 1.5f, 25, 10},
        {eGraph::kCurveSmoothStep, 1.0f, 20, 30}, // per unit of t, not of x
        {eGraph::kCurveSCurve, 0.5f, 10 + 20 * 0.34375f, 6 * 0.75f * 0.25f * 20},
        {eGraph::kCurveEaseIn, 1.0f, 10 + 20 * 0.3125f, 12 * 0.25f * 0.75f * 20},
        {eGraph::kCurveEaseOut, 1.0f, 10 + 20 * 0.6875f, 12 * 0.75f * 0.25f * 20},
        {eGraph::kCurveConstant, 1.0f, 10, 0},
    };
    for (const Case& c : cases)
    {
        eDataGraph g;
        MakeGraph(g, {0, 2}, {10, 30}, {}, false, c.type);
        EXPECT_FLOAT_EQ(g.Evaluate(c.x), c.value) << int{c.type};
        EXPECT_FLOAT_EQ(g.EvaluateDeriv(c.x), c.slope) << int{c.type};
    }
    eDataGraph one;
    MakeGraph(one, {3}, {7}, {}, false);
    for (float x : {-5.0f, 3.0f, 100.0f})
    {
        EXPECT_EQ(one.Evaluate(x), 7.0f);
        EXPECT_EQ(one.EvaluateDeriv(x), 0.0f);
    }

    eColorGraph colors;
    Set(colors.m_xValues, {0.0f, 1.0f});
    Set(colors.m_colors, {eColor(0xFF000000u), eColor(0xFFFFFFFFu)});
    Set(colors.m_curveTypes, {static_cast<unsigned char>(eGraph::kCurveLinear)});
    EXPECT_EQ(colors.Evaluate(0.5f), eColor(255, 127, 127, 127));
    EXPECT_EQ(colors.Evaluate(2.0f), eColor(0xFFFFFFFFu));
    eColorGraph none;
    EXPECT_EQ(none.Evaluate(0.5f), eColor(0u));
    // Channels blend separately and never wrap.
    EXPECT_EQ(eColorGraph::Blend(eColor(0x00FF8010u), eColor(0xFF0080F0u), 0.5f), eColor(0x7F7F8080u));
    EXPECT_EQ(eColorGraph::Blend(eColor(0x00000000u), eColor(0xFFFFFFFFu), 2.0f), eColor(0xFFFFFFFFu));
    EXPECT_EQ(eColorGraph::Blend(eColor(0x10101010u), eColor(0xFFFFFFFFu), -1.0f), eColor(0x00000000u));
}

TEST(GraphTest, AddPointKeepsTypesAndRegionsInStep)
{
    eDataGraph g;
    EXPECT_EQ(g.AddPoint(1.0f), 0);
    EXPECT_TRUE(Types(g).empty());
    EXPECT_EQ(g.AddPoint(3.0f), 1);
    EXPECT_EQ(Types(g), (std::vector<int>{eGraph::kCurveLinear}));

    // Splitting an ease-in segment gives both halves the ease-in shape.
    g.m_curveTypes[0] = eGraph::kCurveEaseIn;
    EXPECT_EQ(g.AddPoint(2.0f), 1);
    EXPECT_EQ(Get(g.m_xValues), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Types(g), (std::vector<int>{eGraph::kCurveEaseIn, eGraph::kCurveEaseIn}));

    // Before the first key: linear at 0, every region index moves up.
    Set(g.m_loopRegions, {Region{1, 2, 3}});
    EXPECT_EQ(g.AddPoint(0.0f), 0);
    EXPECT_EQ(Types(g), (std::vector<int>{eGraph::kCurveLinear, eGraph::kCurveEaseIn, eGraph::kCurveEaseIn}));
    EXPECT_EQ(g.m_loopRegions[0].m_nFirstKey, 2);
    EXPECT_EQ(g.m_loopRegions[0].m_nLastKey, 3);

    // Keys 0, 1, 2, 3 with keys 2-3 playing three times (up to x 5): x 4.5
    // lies in the third pass and lands at 2.5 in the first.
    EXPECT_EQ(g.AddPoint(4.5f), 3);
    EXPECT_EQ(Get(g.m_xValues), (std::vector<float>{0, 1, 2, 2.5f, 3}));
    EXPECT_EQ(g.m_loopRegions[0].m_nFirstKey, 2);
    EXPECT_EQ(g.m_loopRegions[0].m_nLastKey, 4);

    // After the last key: a linear type at the end.
    EXPECT_EQ(g.AddPoint(10.0f), 5);
    EXPECT_EQ(Types(g).back(), eGraph::kCurveLinear);
    EXPECT_EQ(g.m_curveTypes.GetSize(), 5);
}

// A file's region may name keys past the largest index: it names no key
// before a key is made nor after, and making one never overflows it.
TEST(GraphTest, AddPointLeavesARegionPastEveryIndexPastThem)
{
    eDataGraph g;
    MakeGraph(g, {0, 1, 2}, {0, 1, 2}, {{1, INT32_MAX, 2}, {INT32_MAX, INT32_MAX, 1}}, false);
    EXPECT_EQ(g.AddPoint(0.5f), 1);
    EXPECT_EQ(Get(g.m_xValues), (std::vector<float>{0, 0.5f, 1, 2}));
    ASSERT_EQ(g.m_loopRegions.GetSize(), 2);
    EXPECT_EQ(g.m_loopRegions[0].m_nFirstKey, 2);
    EXPECT_EQ(g.m_loopRegions[0].m_nLastKey, INT32_MAX);
    EXPECT_EQ(g.m_loopRegions[1].m_nFirstKey, INT32_MAX);
    EXPECT_EQ(g.m_loopRegions[1].m_nLastKey, INT32_MAX);
    EXPECT_EQ(g.FindLoopRegion(1.5f), -1);
}

TEST(GraphTest, RemovePointDropsItsTypeAndRegions)
{
    eDataGraph g;
    MakeGraph(g, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {{1, 2, 2}, {3, 4, 2}}, false);
    g.m_curveTypes[3] = eGraph::kCurveEaseOut;
    g.RemovePoint(4); // the last key of 5 with 4 types: the last type goes
    EXPECT_EQ(Get(g.m_xValues), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(Types(g), (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(g.m_loopRegions.GetSize(), 1) << "the region ending at key 4 went with it";
    g.RemovePoint(0);
    EXPECT_EQ(Get(g.m_xValues), (std::vector<float>{1, 2, 3}));
    ASSERT_EQ(g.m_loopRegions.GetSize(), 1);
    EXPECT_EQ(g.m_loopRegions[0].m_nFirstKey, 0);
    EXPECT_EQ(g.m_loopRegions[0].m_nLastKey, 1);
    g.RemovePoint(7); // not a key
    g.RemovePoint(-1);
    EXPECT_EQ(g.GetNumKeys(), 3);

    // Regions sharing a key all go when it goes.
    eDataGraph shared;
    MakeGraph(shared, {0, 1, 2, 3}, {0, 1, 2, 3}, {{0, 1, 2}, {1, 2, 2}, {2, 3, 2}}, false);
    shared.RemovePoint(1);
    ASSERT_EQ(shared.m_loopRegions.GetSize(), 1);
    EXPECT_EQ(shared.m_loopRegions[0].m_nFirstKey, 1);
    EXPECT_EQ(shared.m_loopRegions[0].m_nLastKey, 2);

    eDataGraph single;
    MakeGraph(single, {5}, {1}, {}, false);
    single.RemovePoint(0);
    EXPECT_EQ(single.GetNumKeys(), 0);
}

// Stored graphs are not checked when read; whatever their arrays hold,
// lookups stay inside them (the sanitizers watch).
TEST(GraphTest, InconsistentStoredGraphsStayInsideTheirArrays)
{
    struct Case
    {
        std::initializer_list<float> keys;
        std::initializer_list<Region> regions;
        int types;
        bool looping;
    };
    const Case cases[] = {
        {{0, 1, 2}, {{0, 9, 3}}, 2, false},      // region past the keys
        {{0, 1, 2}, {{-4, 1, 3}}, 2, true},      // negative index
        {{0, 1, 2}, {{2, 0, 3}}, 2, false},      // starts after it ends
        {{0, 1, 2}, {{1, 1, 5}}, 2, true},       // no length
        {{2, 1, 0}, {{0, 2, 3}}, 2, true},       // keys out of order
        {{0, 1, 2, 3}, {}, 0, false},            // no curve types
        {{0, 1, 2}, {{0, 1, 1000000}}, 2, true}, // a huge repeat count
        {{0, 1, 2}, {{0, 1, INT32_MIN}}, 2, true}, // repeat counts below 1
        {{0, 1, 2}, {{0, 1, 0}}, 2, true},
        {{0, 0, 0}, {}, 2, false},               // all keys at one place
    };
    for (const Case& c : cases)
    {
        eDataGraph g;
        Set(g.m_xValues, c.keys);
        g.m_values.SetSize(g.m_xValues.GetSize(), 1.0f);
        g.m_curveTypes.SetSize(c.types, static_cast<unsigned char>(eGraph::kCurveSCurve));
        Set(g.m_loopRegions, c.regions);
        g.m_bLooping = c.looping;
        for (float x : {-1.0f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 7.25f, 1e9f, NAN, INFINITY})
        {
            const float v = g.Evaluate(x);
            EXPECT_TRUE(!std::isfinite(x) || v == 1.0f) << x;
            g.EvaluateDeriv(x);
        }
        g.AddPoint(1.25f);
        g.AddPoint(1e9f);
        g.RemovePoint(1);
    }
    // A region that plays fewer than once is no region.
    for (int32_t repeats : {0, -1, INT32_MIN})
    {
        eDataGraph g;
        MakeGraph(g, {0, 1, 5}, {0, 10, 50}, {{0, 1, repeats}}, true);
        EXPECT_EQ(g.GetMaxXLooped(), 5.0f) << repeats;
        EXPECT_EQ(g.FindLoopRegion(0.5f), -1) << repeats;
        EXPECT_EQ(g.FindLoopRegion(0), -1) << repeats;
        EXPECT_FLOAT_EQ(g.Evaluate(8.0f), 30.0f) << repeats; // 3 on the plain keys
    }
        // Fewer values than keys: the value of a missing key is never read.
    eDataGraph shortValues;
    MakeGraph(shortValues, {0, 1, 2}, {5}, {}, false);
    EXPECT_EQ(shortValues.Evaluate(0.0f), 5.0f);
    EXPECT_EQ(shortValues.Evaluate(0.5f), 5.0f);
    EXPECT_EQ(shortValues.Evaluate(2.0f), 0.0f);
}

TEST(GraphTest, NameCopyAndTypes)
{
    char name[64];
    eDataGraph alone;
    alone.GetName(name);
    EXPECT_STREQ(name, "Data Graph");
    eColorGraph color;
    color.GetName(name);
    EXPECT_STREQ(name, "Color Graph");
    eDataGraphObject object;
    object.SetName("Flicker");
    object.m_graph.GetName(name);
    EXPECT_STREQ(name, "Flicker") << "an owned curve is named by its owner";

    eDataGraph source;
    MakeGraph(source, {0, 1}, {3, 4}, {{0, 1, 2}}, true, eGraph::kCurveEaseIn);
    eDataGraph copy;
    copy.AssignCopy(&source);
    EXPECT_EQ(Get(copy.m_xValues), Get(source.m_xValues));
    EXPECT_EQ(Get(copy.m_values), Get(source.m_values));
    EXPECT_EQ(Types(copy), Types(source));
    EXPECT_TRUE(copy.m_bLooping);
    EXPECT_NE(copy.m_values.GetData(), source.m_values.GetData());
    eColorGraph other;
    other.AssignCopy(&source);
    EXPECT_EQ(other.GetNumKeys(), 0) << "another curve kind is not copied";

    struct Expected
    {
        const cType* type;
        unsigned id;
        const char* display;
        const cType* parent;
    };
    const Expected types[] = {{eGraph::Type(), 0x173F005E, "Graph", cBase::Type()},
                              {eDataGraph::Type(), 0x4EB3AE7D, "Data Graph", eGraph::Type()},
                              {eColorGraph::Type(), 0xE4F242B6, "Color Graph", eGraph::Type()}};
    for (const Expected& e : types)
    {
        EXPECT_EQ(cType::GetTypeFromId(e.id), e.type);
        EXPECT_STREQ(e.type->GetDisplayName(), e.display);
        EXPECT_EQ(e.type->GetParent(), e.parent);
        EXPECT_EQ(e.type->GetDataDirectory(), nullptr);
    }
}
} // namespace
