// Texture-coordinate generators: channel waves and looped graphs, the
// transform and flip-book matrices, the stored block, copies and
// references.
#include "engine/material/eTexCoordGen.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "math/mVec2.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestDataGraph.h"
#include "tests/engine/material/MaterialFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Gen = eTexCoordGen;

// (u, v, 0, 1) times the matrix.
mVec2 Map(const mMatrix4& m, float u, float v)
{
    // The fourth component is 1, so row 3 is added whole, and the third is 0, so row 2 drops out.
    // Row 2 of a generated matrix therefore has to be checked element by element, not through this
    // helper.
    return mVec2(u * m[0][0] + v * m[1][0] + m[3][0], u * m[0][1] + v * m[1][1] + m[3][1]);
}

class TexCoordGenTest : public ObjectFileFixture
{
protected:
    // A registered data graph with keys at xs and values ys, linear.
    eDataGraphObject* MakeGraph(std::vector<float> xs, std::vector<float> ys)
    {
        eDataGraphObject* object = NewLinearDataGraph(&m_pool, xs, ys);
        // Registered before the pointer is handed out, because the tests build handles from it and
        // expect them to resolve to this object.
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }

    void TearDown() override
    {
        // Runs while m_pool still exists: the fixture's members are destroyed only after TearDown,
        // so the graphs go back before their pool does.
        for (eDataGraphObject* o : m_objects)
            delete o;
    }

    cDynamicMemPool m_pool{"generator test", 64 * 1024, 0};
    std::vector<eDataGraphObject*> m_objects;
};

TEST_F(TexCoordGenTest, ChannelsFollowTheirWaves)
{
    const Gen gen;
    const cHandleT<eDataGraphObject> none;
    struct Row
    {
        // Kept as a plain number and cast at the call, so that a row can also hold values that
        // name no wave.
        uint32_t wave;
        float value;
        float time;
        float expected;
    };
    // The sawtooth expectations are the fractional part of value times time, with the sign kept:
    // 0.25 * 5 = 1.25 gives 0.25, 0.25 * 4 = 1 gives 0, and -0.25 * 3 gives -0.75. These products
    // are exact in binary, so the rows can be compared with EXPECT_EQ. The last two rows show that
    // an unknown wave gives 0, not the value.
    const Row rows[] = {
        {Gen::kWaveConstant, 0.3f, 5.0f, 0.3f},
        {Gen::kWaveSawtooth, 0.25f, 2.0f, 0.5f},
        {Gen::kWaveSawtooth, 0.25f, 4.0f, 0.0f},
        {Gen::kWaveSawtooth, 0.25f, 5.0f, 0.25f},
        {Gen::kWaveSawtooth, -0.25f, 3.0f, -0.75f},
        {Gen::kWaveGraph, 0.7f, 1.0f, 0.7f}, // no graph: the value
        {3, 0.7f, 1.0f, 0.0f},
        {0xFFFFFFFFu, 0.7f, 1.0f, 0.0f},
    };
    for (const Row& r : rows)
        EXPECT_EQ(gen.Evaluate(r.time, static_cast<Gen::eWaveGen>(r.wave), r.value, none), r.expected)
            << "wave " << r.wave << " value " << r.value << " at " << r.time;
}

// A graph channel loops over the time of its last key; the value plays no
// part once the graph resolves.
TEST_F(TexCoordGenTest, GraphChannelsLoopOverTheirLastKey)
{
    const Gen gen;
    // The slope is 10 up to time 1 and 20 after it, so a lookup in the wrong segment shows in the
    // result. The last key at 2 sets the loop length.
    const cHandleT<eDataGraphObject> ramp = MakeGraph({0.0f, 1.0f, 2.0f}, {0.0f, 10.0f, 30.0f});
    // This handle resolves to a graph, unlike an empty handle, so the channel does not fall back
    // on its value: 0 is expected and not 99.
    const cHandleT<eDataGraphObject> empty = MakeGraph({}, {});
    // The only key is at time 0, which gives a loop of no length; the key's value 4 is expected at
    // time 3.
    const cHandleT<eDataGraphObject> single = MakeGraph({0.0f}, {4.0f});
    struct Row
    {
        const char* name;
        const cHandleT<eDataGraphObject>* graph;
        float time;
        float expected;
    };
    // Time 5.5 less two loops of 2 is 1.5, and 10 + 0.5 * 20 = 20. Time -0.5 is not wrapped round
    // to 1.5, which would give 20 as well; it gives the first key's 0.
    const Row rows[] = {
        {"inside", &ramp, 0.5f, 5.0f},
        {"second segment", &ramp, 1.5f, 20.0f},
        {"looped", &ramp, 2.5f, 5.0f},
        {"looped twice", &ramp, 5.5f, 20.0f},
        {"before the start", &ramp, -0.5f, 0.0f},
        {"no keys: the lookup fails", &empty, 1.0f, 0.0f},
        {"a graph ending at 0", &single, 3.0f, 4.0f},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(gen.Evaluate(r.time, Gen::kWaveGraph, 99.0f, *r.graph), r.expected) << r.name;
}

TEST_F(TexCoordGenTest, TransformTurnsAndScalesAboutTheCentreThenOffsets)
{
    Gen gen;
    mMatrix4 m;
    gen.GetTextureMatrix(3.0f, &m);
    // The defaults: the identity but for an empty row 2 and (0, 0, 1, 1).
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m[i][j], identity[i][j]) << i << "," << j;

    struct Row
    {
        const char* name;
        // The rotation is in whole turns, so 0.25 stands for 90 degrees.
        float offsetU, offsetV, scaleU, scaleV, turns;
        float u, v, expectedU, expectedV;
    };
    // In the last row (1, 0.5) lies (0.5, 0) from the centre. Scaling u by 2 gives (1, 0), the
    // half turn (-1, 0), and adding the centre (-0.5, 0.5); the offset (0.25, -0.5) then gives
    // (-0.25, 0). Applying the offset before the turn would end elsewhere. The first row fixes the
    // direction: a quarter turn takes +u to +v.
    const Row rows[] = {
        {"a quarter turn", 0, 0, 1, 1, 0.25f, 1.0f, 0.5f, 0.5f, 1.0f},
        {"the centre stays", 0, 0, 1, 1, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f},
        {"scales about the centre", 0, 0, 2, 3, 0, 1.0f, 0.0f, 1.5f, -1.0f},
        {"offsets come last", 0.25f, -0.5f, 2, 1, 0.5f, 1.0f, 0.5f, -0.25f, 0.0f},
    };
    for (const Row& r : rows)
    {
        // The values stand in channel index order: offsets, scales, rotation. A change to that
        // order has to be repeated here.
        const float values[Gen::kNumChannels] = {r.offsetU, r.offsetV, r.scaleU, r.scaleV, r.turns};
        // Every channel is written for each row, so nothing carries over from the row before
        // although the generator is reused.
        for (int c = 0; c < Gen::kNumChannels; ++c)
            gen.m_channels[c].m_fValue = values[c];
        gen.GetTextureMatrix(0.0f, &m);
        const mVec2 out = Map(m, r.u, r.v);
        EXPECT_NEAR(out.x, r.expectedU, 1e-6f) << r.name;
        EXPECT_NEAR(out.y, r.expectedV, 1e-6f) << r.name;
    }

    // Channels are evaluated at the time: a scrolling offset.
    Gen scroll;
    scroll.m_channels[Gen::kOffsetU] = {Gen::kWaveSawtooth, 0.25f, {}};
    scroll.GetTextureMatrix(3.0f, &m);
    // With the default scales and no turn the origin moves by the offset alone, 0.25 * 3 = 0.75.
    EXPECT_FLOAT_EQ(Map(m, 0.0f, 0.0f).x, 0.75f);
}

TEST_F(TexCoordGenTest, FlipBookShowsOneCellOfTheGrid)
{
    struct Row
    {
        const char* name;
        uint8_t columns, rows, first, last, rate;
        float time;
        float cellU, cellV; // row 3
        float sizeU, sizeV; // the diagonal
    };
    // The frame is time * rate with the fraction cut off; its column is the remainder by the
    // columns and its row the quotient. So 0.55 * 10 = 5.5 is frame 5, column 1 of 4 and row 1 of
    // 2, at (0.25, 0.5). With frames 2 to 7 the range is six long and 8 comes back to 2. A frame
    // below the range is not raised to it: 1 stays 1 with a range of 3 to 5. Time -1.5 is cut to
    // -1, not lowered to -2, hence -0.25.
    const Row table[] = {
        {"frame 3", 4, 2, 0, 7, 10, 0.35f, 0.75f, 0.0f, 0.25f, 0.5f},
        {"frame 9 wraps to 1", 4, 2, 0, 7, 10, 0.95f, 0.25f, 0.0f, 0.25f, 0.5f},
        {"frame 5 on the second row", 4, 2, 0, 7, 10, 0.55f, 0.25f, 0.5f, 0.25f, 0.5f},
        {"first and last either way round: 8 wraps to 2", 4, 2, 7, 2, 1, 8.0f, 0.5f, 0.0f, 0.25f, 0.5f},
        {"the last frame", 4, 2, 7, 2, 1, 7.0f, 0.75f, 0.5f, 0.25f, 0.5f},
        {"below the range", 4, 2, 3, 5, 1, 1.5f, 0.25f, 0.0f, 0.25f, 0.5f},
        {"before the start", 4, 2, 0, 7, 1, -1.5f, -0.25f, 0.0f, 0.25f, 0.5f},
        {"no columns or rows count as one", 0, 0, 0, 3, 1, 2.0f, 0.0f, 2.0f, 1.0f, 1.0f},
    };
    for (const Row& r : table)
    {
        Gen gen;
        gen.m_eMode = Gen::kModeFlipBook;
        gen.m_nColumns = r.columns;
        gen.m_nRows = r.rows;
        gen.m_nFirstFrame = r.first;
        gen.m_nLastFrame = r.last;
        gen.m_nFrameRate = r.rate;
        mMatrix4 m;
        gen.GetTextureMatrix(r.time, &m);
        // Cell corners and sizes here are multiples of a quarter, exact in binary, so no tolerance
        // is needed.
        EXPECT_EQ(m[3][0], r.cellU) << r.name;
        EXPECT_EQ(m[3][1], r.cellV) << r.name;
        EXPECT_EQ(m[0][0], r.sizeU) << r.name;
        EXPECT_EQ(m[1][1], r.sizeV) << r.name;
        EXPECT_EQ(m[2][2], 0.0f) << r.name;
        EXPECT_EQ(m[3][2], 1.0f) << r.name;
        EXPECT_EQ(m[3][3], 1.0f) << r.name;
    }
}

TEST_F(TexCoordGenTest, OtherModesLeaveTheMatrixAsItWas)
{
    Gen gen;
    // The first number past the two known modes, and one with the top bit set, which would be
    // negative if it were compared as a signed number.
    for (uint32_t mode : {2u, 0x80000000u})
    {
        gen.m_eMode = static_cast<Gen::eMode>(mode);
        mMatrix4 m;
        // Neither known mode would fill a matrix with 7, so any element that is written shows up.
        for (mVec4& row : m.row)
            row = mVec4(7.0f);
        gen.GetTextureMatrix(1.0f, &m);
        for (const mVec4& row : m.row)
            EXPECT_EQ(row, mVec4(7.0f)) << mode;
    }
}

TEST_F(TexCoordGenTest, ReadsItsBlockAndRejectsOthersWhole)
{
    StoredTexCoordGen stored;
    stored.mode = 1;
    // In stored order: columns, rows, first frame, last frame, frame rate. All five differ, so two
    // swapped fields would fail.
    const uint8_t bytes[5] = {4, 2, 1, 6, 12};
    std::copy(bytes, bytes + 5, stored.bytes);
    // The waves run 0, 1, 2, 0, 1 and the values 0.5 to 4.5, so channels read in the wrong order
    // are noticed.
    for (int c = 0; c < 5; ++c)
        stored.channels[c] = {static_cast<uint32_t>(c % 3), 0.5f + static_cast<float>(c)};
    // Written directly behind each block. Reading it back proves that Read left the file just
    // after the block, whether it succeeded or not.
    constexpr uint32_t kMarker = 0x600DF00D;

    {
        ObjectFileWriter w;
        WriteTexCoordGenBlock(w, stored).U32(kMarker);
        Gen gen;
        auto file = Open(w);
        ASSERT_TRUE(gen.Read(*file, &m_pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(gen.m_eMode, Gen::kModeFlipBook);
        EXPECT_EQ(gen.m_nColumns, 4);
        EXPECT_EQ(gen.m_nRows, 2);
        EXPECT_EQ(gen.m_nFirstFrame, 1);
        EXPECT_EQ(gen.m_nLastFrame, 6);
        EXPECT_EQ(gen.m_nFrameRate, 12);
        for (int c = 0; c < Gen::kNumChannels; ++c)
        {
            EXPECT_EQ(gen.m_channels[c].m_eWave, static_cast<uint32_t>(c % 3)) << c;
            EXPECT_EQ(gen.m_channels[c].m_fValue, 0.5f + static_cast<float>(c)) << c;
            EXPECT_TRUE(gen.m_channels[c].m_graph.IsEmpty()) << c;
        }
    }

    // Another version, and a block cut short, leave the defaults.
    ObjectFileWriter newer;
    WriteTexCoordGenBlock(newer, stored, 2).U32(kMarker);
    ObjectFileWriter cut;
    // The block ends after the mode, the columns and the rows. Those could be read, yet none of
    // them may reach the generator.
    cut.BeginBlock(1).U32(1).U8(4).U8(2).EndBlock().U32(kMarker);
    for (const ObjectFileWriter* w : {&newer, &cut})
    {
        Gen gen;
        auto file = Open(*w);
        EXPECT_FALSE(gen.Read(*file, &m_pool));
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the block is passed over";
        // The blocks hold mode 1 and four columns, so finding the defaults shows that a failed
        // read assigns nothing, not even the fields it got through.
        EXPECT_EQ(gen.m_eMode, Gen::kModeTransform);
        EXPECT_EQ(gen.m_nColumns, 1);
        EXPECT_EQ(gen.m_channels[Gen::kScaleU].m_fValue, 1.0f);
    }
}

TEST_F(TexCoordGenTest, CopiesTakeEveryFieldAndReferencesAreTheGraphs)
{
    eDataGraphObject* a = MakeGraph({0.0f, 1.0f}, {0.0f, 1.0f});
    eDataGraphObject* b = MakeGraph({0.0f, 1.0f}, {1.0f, 0.0f});
    Gen gen;
    gen.m_eMode = Gen::kModeFlipBook;
    gen.m_nColumns = 8;
    gen.m_nFrameRate = 30;
    // Graph a is used by two channels and b by one, so the walk below meets a twice.
    gen.m_channels[Gen::kOffsetU] = {Gen::kWaveGraph, 0.0f, a};
    gen.m_channels[Gen::kScaleV] = {Gen::kWaveGraph, 2.0f, a};
    gen.m_channels[Gen::kRotation] = {Gen::kWaveGraph, 0.0f, b};

    Gen copy;
    copy.AssignCopy(&gen);
    EXPECT_EQ(copy.m_eMode, Gen::kModeFlipBook);
    EXPECT_EQ(copy.m_nColumns, 8);
    EXPECT_EQ(copy.m_nFrameRate, 30);
    EXPECT_EQ(copy.m_channels[Gen::kScaleV].m_fValue, 2.0f);
    // The copy's handle resolves to the same object: graphs are shared between copies, not
    // duplicated.
    EXPECT_EQ(copy.m_channels[Gen::kRotation].m_graph.Get(), b);

    // Each graph that resolves is walked once, in channel order, and
    // reported again when met again.
    struct Visits
    {
        const Gen* gen;
        std::vector<cBase*> fromGen;
    } visits{&gen, {}};
    const cVisitCallback record = [](cBase* from, cBase* to, void* user) {
        auto* v = static_cast<Visits*>(user);
        // The callback can also be told of references that start at a graph; only those that start
        // at the generator are kept.
        if (from == v->gen)
            v->fromGen.push_back(to);
    };
    constexpr unsigned kMark = 0x40000;
    gen.VisitReferences(kMark, nullptr, record, &visits, 0);
    EXPECT_EQ(visits.fromGen, (std::vector<cBase*>{a, a, b}));
    // The mark stays on a graph after the walk, which lets the second meeting with a be reported
    // without walking it again.
    EXPECT_TRUE(a->WasReferenceVisited(kMark));
    EXPECT_TRUE(b->WasReferenceVisited(kMark));
}
} // namespace
