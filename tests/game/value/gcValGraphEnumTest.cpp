// Curves read at a value's result, and enumeration entries as indices (-1.0
// for every failure).
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "game/value/gcValEnumerationEntry.h"
#include "game/value/gcValEvaluateGraph.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/value/ValueFixture.h"

#include <initializer_list>
#include <optional>

namespace
{
// Builds float curves and enumerations in memory, writes a value node that refers to one of them
// in its stored form, reads the node back and checks what Evaluate returns. Graph and Entry do the
// writing and reading, and Curve supplies the graph objects. The tests are mostly tables that pair
// an input with an expected result. The referenced object has to exist before the node is written,
// since its stored reference is taken from the object itself.
class GraphEnumValuesTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    cMemPool* NodePool() override { return Pool(); }

    // Keys and values are paired by position, so both lists need the same length. Two empty lists
    // give a curve without keys.
    eDataGraphObject* Curve(std::initializer_list<float> keys, std::initializer_list<float> values)
    {
        eDataGraphObject* curve = Make<eDataGraphObject>();
        eDataGraph& g = curve->m_graph;
        g.m_xValues.SetSize(static_cast<int>(keys.size()));
        g.m_values.SetSize(static_cast<int>(values.size()));
        int i = 0;
        for (float k : keys)
            g.m_xValues[i++] = k;
        i = 0;
        for (float v : values)
            g.m_values[i++] = v;
        // A curve type belongs to the stretch between two keys, so n keys need n - 1 of them. With
        // no keys the size would come out as -1, which is why short curves skip this.
        if (keys.size() > 1)
            g.m_curveTypes.SetSize(static_cast<int>(keys.size()) - 1, eGraph::kCurveLinear);
        return curve;
    }
    // Evaluate Graph on object (none when null) at input (an empty slot when
    // not given).
    gcValue* Graph(const cObject* object, std::optional<float> input)
    {
        RefWriter::Common reference;
        if (object)
            reference.object = Stored(object);
        // A missing input is written as an empty slot, which is not the same as writing the number
        // 0.
        const Body in = input ? Num(*input) : Body();
        return Read([=](W& w) {
            ValueWriter::EvaluateGraphNode(w, [&](W& out) { RefWriter::CommonBlock(out, reference); }, in);
        });
    }
    // Enumeration Entry with the explicit value (source 1) or none (source 0),
    // moved by the index expression when one is given.
    gcValue* Entry(const cEnumeration* enumeration, int index, std::optional<float> offset, uint8_t source = 1)
    {
        RefWriter::Entry entry;
        entry.source = source;
        if (enumeration)
        {
            entry.enumeration = enumeration->GetGUID();
            // The sub-handle picks the entry inside the enumeration. The index is used only here,
            // so it has no effect when the enumeration is null.
            entry.sub = static_cast<uint32_t>(Value(enumeration, index).GetSubHandle());
        }
        if (offset)
            entry.offset = Num(*offset);
        return Read([=](W& w) { ValueWriter::EnumerationEntryNode(w, [&](W& out) { RefWriter::EntryBlock(out, entry); }); });
    }
};

TEST_F(GraphEnumValuesTest, CurvesGiveTheirValueAtTheInput)
{
    // Between its keys the line gives 10 + 0.25 * 10 = 12.5 at 0.25. Outside them it holds the end
    // values, 10 at -5 and 20 at 5.
    const eDataGraphObject* line = Curve({0.0f, 1.0f}, {10.0f, 20.0f});
    const eDataGraphObject* single = Curve({3.0f}, {7.0f});
    const eDataGraphObject* empty = Curve({}, {});
    struct Case
    {
        const cObject* curve;
        std::optional<float> input;
        float result;
    };
    const Case cases[] = {
        {line, 0.25f, 12.5f}, {line, -5.0f, 10.0f}, {line, 5.0f, 20.0f},   {line, 1.0f, 20.0f},
        {line, {}, 10.0f},    {single, -9.0f, 7.0f}, {single, 9.0f, 7.0f}, {single, {}, 7.0f},
        {empty, 0.5f, 0.0f},  {nullptr, 0.5f, 0.0f},
    };
    // The -999 only labels a case without an input in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(Graph(c.curve, c.input)->Evaluate(), c.result) << (c.input ? *c.input : -999.0f);
    // A looping curve wraps the input as the curve's own evaluation does.
    eDataGraphObject* looping = Curve({0.0f, 4.0f}, {0.0f, 40.0f});
    // The keys span 4, so input 5 wraps to 1 and gives 40 / 4 * 1 = 10. Without the loop flag it
    // would hold the end value 40.
    looping->m_graph.m_bLooping = true;
    EXPECT_EQ(Graph(looping, 5.0f)->Evaluate(), looping->m_graph.Evaluate(5.0f));
    EXPECT_EQ(Graph(looping, 5.0f)->Evaluate(), 10.0f);
    // A graph of another kind is not a float curve.
    EXPECT_EQ(Graph(Make<eColorGraphObject>(), 0.5f)->Evaluate(), 0.0f);
}

TEST_F(GraphEnumValuesTest, EntriesGiveTheirIndexAndMinusOneForEveryFailure)
{
    const cEnumeration* five = MakeEnumeration("Five", {"a", "b", "c", "d", "e"});
    const cEnumeration* three = MakeEnumeration("Three", {"a", "b", "c"});
    struct Case
    {
        const char* what;
        const cEnumeration* enumeration;
        int index;
        std::optional<float> offset;
        uint8_t source;
        float result;
    };
    // An offset loses its fraction: entry 1 moved by 2.9 is 3, not 4. Three entries have indices 0
    // to 2, so 1 + 2 is already outside. In the last case the offset must not turn the failure
    // value -1 into a valid index 0.
    const Case cases[] = {
        {"first entry", five, 0, {}, 1, 0.0f},
        {"fifth entry", five, 4, {}, 1, 4.0f},
        {"entry 1 moved by 2", five, 1, 2.0f, 1, 3.0f},
        {"entry 1 moved by 2.9", five, 1, 2.9f, 1, 3.0f},
        {"entry 1 moved by -1", five, 1, -1.0f, 1, 0.0f},
        {"moved past the end", three, 1, 2.0f, 1, -1.0f},
        {"moved before the start", three, 1, -2.0f, 1, -1.0f},
        {"no source", five, 2, {}, 0, -1.0f},
        {"no enumeration", nullptr, 0, {}, 1, -1.0f},
        {"no entry, moved", nullptr, 0, 1.0f, 1, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entry(c.enumeration, c.index, c.offset, c.source)->Evaluate(), c.result) << c.what;

    // An enumeration deleted after the read, and an entry removed from it.
    cEnumeration* gone = MakeEnumeration("Gone", {"a", "b"});
    // The node is evaluated once while the enumeration lives, so the later -1 can come only from
    // its removal.
    gcValue* stale = Entry(gone, 1, {});
    EXPECT_EQ(stale->Evaluate(), 1.0f);
    Forget(gone);
    delete gone;
    EXPECT_EQ(stale->Evaluate(), -1.0f);
}
} // namespace
