// Per-frame display lists and vertex chunks: block sizes, chunk sizes and
// the block's end, vertex-count limits, the components word, reuse after two
// flips, and chunks as the graphics processor decodes them.
#include "engine/platform/wii/eVertChunk.h"

#include "core/cEndian.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eVideo.h"
#include "sdk/os/OSCache.h"
#include "tests/engine/platform/wii/GXRecording.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Chunk = eVertChunk;

// Exercises the two per-frame memory blocks of eDisplayList and the eVertChunk writer that carves
// vertex chunks out of them. Start picks a vertex budget and allocates the blocks; Begin then
// reserves a chunk, the Add calls fill it, End finishes it and Draw calls it as a display list.
// The recorded GX calls are decoded to see what the graphics processor would read. The blocks, the
// current list and the configuration are static state, so TearDown releases them and puts back the
// fixed timing values.
class VertChunkTest : public GXRecordingTest
{
protected:
    // Blocks for a budget of n vertices (none: no configuration).
    void Start(std::optional<int32_t> n)
    {
        // The old configuration goes before a new one is made, and the budget is set before
        // Initialize because the block size is worked out there.
        m_config.reset();
        if (n)
        {
            m_config.emplace();
            m_config->m_nDisplayListSize = *n;
        }
        ASSERT_TRUE(eDisplayList::Initialize());
    }

    void TearDown() override
    {
        eDisplayList::Uninitialize();
        m_config.reset();
        // These statics outlive m_config, so they are set back by hand for the tests that follow.
        eConfigBase::s_updateTime = cTimeValue(20);
        eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
        GXRecordingTest::TearDown();
    }

    // Bytes handed out so far from the current block, including the padding that rounds each chunk
    // up to 32.
    static uint32_t Used()
    {
        const eDisplayList* list = eDisplayList::s_pCurDisplayList;
        return static_cast<uint32_t>(list->m_pCurrent - list->m_pBase);
    }

    std::optional<eConfigWii> m_config;
};

TEST_F(VertChunkTest, BlocksAreSizedFromTheVertexBudget)
{
    struct Row
    {
        std::optional<int32_t> budget;
        uint32_t block;
    };
    // A vertex takes 24 bytes and each block has 512 to spare, rounded up to 32: 10 vertices give
    // 240 + 512 = 752, so 768. Budgets of zero or less leave just the 512, and without a
    // configuration the budget is 0x6000 vertices.
    const Row rows[] = {{10, 768}, {0, 512}, {-5, 512}, {1000, 24512}, {std::nullopt, 0x6000 * 24 + 512}};
    for (const Row& r : rows)
    {
        Start(r.budget);
        for (const eDisplayList& list : eDisplayList::s_displayList)
        {
            EXPECT_EQ(list.m_nSize, r.block) << r.budget.value_or(-1);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(list.m_pBase) % 32, 0u);
            EXPECT_EQ(list.m_pCurrent, list.m_pBase);
        }
        EXPECT_NE(eDisplayList::s_displayList[0].m_pBase, eDisplayList::s_displayList[1].m_pBase);
        EXPECT_EQ(eDisplayList::s_pCurDisplayList, &eDisplayList::s_displayList[0]);
    }
    eDisplayList::Uninitialize();
    for (const eDisplayList& list : eDisplayList::s_displayList)
        EXPECT_EQ(list.m_pBase, nullptr);
    // With the blocks released, Begin has to answer false and not write through a null base.
    Chunk chunk;
    EXPECT_FALSE(chunk.Begin(Chunk::kQuads, 1, 0, 7, 0)) << "no blocks, no chunks";
}

// A quad takes 4 + 96 bytes rounded up to 128; a chunk that would end
// exactly at the block's end is refused.
TEST_F(VertChunkTest, ChunksFillTheBlockUpToBeforeItsEnd)
{
    Start(10); // 768-byte blocks
    Chunk chunk;
    ASSERT_TRUE(chunk.Begin(Chunk::kQuads, 1, 0, 7, 0));
    EXPECT_EQ(chunk.GetVertexCount(), 4);
    EXPECT_EQ(Used(), 128u);
    EXPECT_EQ(chunk.GetChunk(), eDisplayList::s_pCurDisplayList->m_pBase);
    // Four more quads bring the total to 5 x 128 = 640 bytes, so a sixth would end at 768, exactly
    // the block size.
    for (int i = 1; i < 5; ++i)
        ASSERT_TRUE(chunk.Begin(Chunk::kQuads, 1, 0, 7, 0)) << i;
    EXPECT_EQ(Used(), 640u);
    EXPECT_FALSE(chunk.Begin(Chunk::kQuads, 1, 0, 7, 0)) << "would end at 768";
    EXPECT_FALSE(chunk.IsValid());
    // A refused Begin leaves the write position alone, so a smaller chunk can still use the rest.
    EXPECT_EQ(Used(), 640u);
    // Three vertices take 4 + 72 = 76 bytes, rounded up to 96, which ends at 736 and so stays
    // below 768.
    ASSERT_TRUE(chunk.Begin(Chunk::kTriangles, 1, 0, 7, 0)) << "96 bytes still fit";
    EXPECT_EQ(Used(), 736u);

    // Vertex counts by kind.
    Start(100);
    // Counts are primitives, not vertices: strips and fans need two more vertices than triangles,
    // so a strip of 0 still reserves 2.
    const struct
    {
        Chunk::eVertChunkType type;
        int count;
        int vertices;
    } kinds[] = {{Chunk::kQuads, 3, 12}, {Chunk::kTriangleStrip, 3, 5}, {Chunk::kTriangleFan, 1, 3},
                 {Chunk::kTriangles, 2, 6}, {Chunk::kLines, 4, 8}, {Chunk::kTriangleStrip, 0, 2}};
    for (const auto& k : kinds)
    {
        const uint32_t before = Used();
        ASSERT_TRUE(chunk.Begin(k.type, k.count, 0, 7, 0)) << k.type;
        EXPECT_EQ(chunk.GetVertexCount(), k.vertices) << k.type;
        EXPECT_EQ(Used() - before, eDisplayList::GetChunkSize(k.vertices)) << k.type;
        EXPECT_EQ(eDisplayList::GetChunkSize(k.vertices) % 32, 0u);
    }
}

// The draw command counts vertices in 16 bits.
TEST_F(VertChunkTest, VertexCountsAboveSixteenBitsAreRefused)
{
    // A chunk of 65,535 vertices takes 1,572,864 bytes, and two of them fit in this block. The
    // refusals below therefore come from the count and not from lack of room.
    Start(140000); // room for two chunks of 65,535 vertices
    struct Row
    {
        int count;
        bool accepted;
    };
    for (const Row& r : {Row{65537, false}, Row{65536, false}, Row{-1, false}, Row{65535, true}})
    {
        // Starting from a non-null value shows that a refusal sets the chunk pointer to null as
        // well as returning null.
        uint8_t* chunk = reinterpret_cast<uint8_t*>(1);
        uint8_t* first = eDisplayList::AllocateVertices(GX_QUADS, GX_VTXFMT2, r.count, &chunk);
        EXPECT_EQ(first != nullptr, r.accepted) << r.count;
        EXPECT_EQ(chunk != nullptr, r.accepted) << r.count;
        if (r.accepted)
        {
            // Primitive and vertex format share byte 1, the big-endian count fills bytes 2 and 3,
            // and the vertices start at byte 4.
            EXPECT_EQ(chunk[1], int{GX_QUADS} | int{GX_VTXFMT2});
            EXPECT_EQ(cLoadBE16(chunk + 2), r.count);
            EXPECT_EQ(first, chunk + 4);
        }
    }
    Chunk chunk;
    // The limit applies to vertices after conversion: 16,384 quads make 65,536, one too many,
    // while a strip of 65,533 makes exactly 65,535.
    EXPECT_FALSE(chunk.Begin(Chunk::kQuads, 16384, 0, 7, 0)) << "65,536 vertices";
    EXPECT_TRUE(chunk.Begin(Chunk::kTriangleStrip, 65533, 0, 7, 0)) << "65,535 vertices";
    // Four times 0x40000000 is 2 to the 32nd, which wraps to 0 in 32 bits and would pass a check
    // made after the multiplication.
    EXPECT_FALSE(chunk.Begin(Chunk::kQuads, 0x40000000, 0, 7, 0)) << "a count whose vertices overflow";
}

// The position is required; colour and texture coordinate are kept;
// normals, tangents and binormals are dropped; custom attributes refuse.
// The flags argument refuses nothing.
TEST_F(VertChunkTest, ComponentsWordNeedsAPositionAndNoCustomAttribute)
{
    Start(100);
    struct Row
    {
        unsigned components;
        unsigned flags;
        int type;
        int count;
        bool accepted;
    };
    // Bit 0 is the position, so 6 and 0 are refused. 0x3F adds the dropped bits 3 to 5 and passes,
    // while bit 6 in 0x47 or bit 31 in 0x80000007 refuses. The last rows have a kind outside the
    // enumeration or a negative count.
    const Row rows[] = {
        {7, 0, 0, 1, true},      {3, 0, 0, 1, true},     {1, 0, 0, 1, true},      {5, 0, 0, 1, true},
        {0x3F, 0, 0, 1, true},   {7, 1, 0, 1, true},     {7, 0xFFFF, 0, 1, true}, {6, 0, 0, 1, false},
        {0, 0, 0, 1, false},     {0x47, 0, 0, 1, false}, {0xFC7, 1, 0, 1, false}, {0x3FF9, 0, 0, 1, false},
        {0x80000007u, 0, 0, 1, false}, {7, 0, 5, 1, false}, {7, 0, -1, 1, false}, {7, 0, 0, -1, false},
    };
    for (const Row& r : rows)
    {
        const uint32_t before = Used();
        Chunk chunk;
        EXPECT_EQ(chunk.Begin(static_cast<Chunk::eVertChunkType>(r.type), r.count, 0, r.components, r.flags), r.accepted)
            << std::hex << r.components << " flags " << r.flags << " type " << r.type << " count " << r.count;
        if (!r.accepted)
        {
            EXPECT_EQ(Used(), before) << "nothing reserved";
        }
    }
}

TEST_F(VertChunkTest, ABlockIsReusedTwoFlipsLater)
{
    Start(100);
    Chunk chunk;
    ASSERT_TRUE(chunk.Begin(Chunk::kQuads, 1, 0, 7, 0));
    const uint8_t* first = chunk.GetChunk();
    // The flip moves to the other block, so the data written for the previous frame is not
    // overwritten yet.
    eEngine::FlipAll();
    ASSERT_TRUE(chunk.Begin(Chunk::kQuads, 1, 0, 7, 0));
    const uint8_t* second = chunk.GetChunk();
    EXPECT_NE(second, first);
    EXPECT_EQ(second, eDisplayList::s_displayList[1].m_pBase);
    eEngine::FlipAll();
    ASSERT_TRUE(chunk.Begin(Chunk::kQuads, 1, 0, 7, 0));
    EXPECT_EQ(chunk.GetChunk(), first) << "the first block again, from its base";
}

// A quad of positions and texture coordinates only: four white vertices of
// format 2 in a display list the pipe calls.
TEST_F(VertChunkTest, APositionAndCoordinateQuadDecodesAsFourWhiteVertices)
{
    Start(100);
    // More than 16 bits on purpose: the handle keeps only the low half, 0x2345.
    eVideo::s_nCurFrame = 0x12345;
    Chunk chunk;
    ASSERT_TRUE(chunk.Begin(Chunk::kQuads, 1, 0, Chunk::kPosition | Chunk::kTexCoord, 0));
    const float corners[4][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}};
    for (const auto& c : corners)
    {
        chunk.AddPosition(mVec3(c[0], 0.5f, c[1]));
        chunk.AddTexCoord(mVec2(c[0] / 2, c[1] / 3));
        // Neither component was declared in Begin, so these calls must not write anything or shift
        // the vertex data; the decoded vertices below would show it.
        chunk.AddNormal(mVec3(9, 9, 9));
        chunk.AddCustom(0, mVec4(9.0f));
    }
    Chunk::eChunkHandle handle{};
    chunk.End(&handle);
    // End has to store the chunk from the data cache to memory, where the graphics processor reads
    // it. Four vertices take 100 bytes, and the whole padded 128 are stored.
    EXPECT_EQ(OSHostGetCacheStats().lastStore, chunk.GetChunk());
    EXPECT_EQ(OSHostGetCacheStats().lastStoreBytes, 128u);
    EXPECT_EQ(handle.m_nOffset, 0u);
    EXPECT_EQ(handle.m_nPrimitive, GX_QUADS);
    EXPECT_EQ(handle.m_nVertexCount, 4);
    EXPECT_EQ(handle.m_nFrame, 0x2345);

    Mark();
    chunk.Draw(m_dc);
    chunk.Draw(m_dc);
    const std::vector<GXCall> calls = Since(true);
    ASSERT_EQ(Count(calls, kGXCallCallDisplayList), 2) << "drawn as often as asked";
    ASSERT_EQ(Count(calls, kGXCallSetVtxDesc), 3) << "format 2 selected once";
    const GXCall* call = Last(calls, kGXCallCallDisplayList);
    EXPECT_EQ(call->P(0), chunk.GetChunk());
    EXPECT_EQ(call->U(1), 128u);
    const GXCall* draw = Last(calls, kGXCallDraw);
    ASSERT_NE(draw, nullptr);
    // Depth 1 means the draw was decoded inside the called display list and not sent directly.
    EXPECT_EQ(draw->depth, 1);
    EXPECT_EQ(draw->U(0), GX_QUADS);
    EXPECT_EQ(draw->U(1), GX_VTXFMT2);
    ASSERT_EQ(draw->U(2), 4u);
    for (int i = 0; i < 4; ++i)
    {
        GXVertex v{};
        ASSERT_TRUE(draw->ReadVertex(i, &v));
        EXPECT_EQ(v.pos[0], corners[i][0]);
        EXPECT_EQ(v.pos[1], 0.5f);
        EXPECT_EQ(v.pos[2], corners[i][1]);
        // No colour was declared or added, yet the vertex layout always has one, so the chunk
        // itself must supply opaque white.
        EXPECT_EQ(v.color[0].r, 255);
        EXPECT_EQ(v.color[0].g, 255);
        EXPECT_EQ(v.color[0].b, 255);
        EXPECT_EQ(v.color[0].a, 255);
        EXPECT_EQ(v.tex[0][0], corners[i][0] / 2);
        EXPECT_EQ(v.tex[0][1], corners[i][1] / 3);
    }
    // The frame counter is static and would otherwise stay at the odd value.
    eVideo::s_nCurFrame = 1;
}

// Colours are stored red first; a chunk without texture coordinates reads
// (0, 0); writes past the declared vertices go nowhere.
TEST_F(VertChunkTest, ColoursGoRedFirstAndStreamsStopAtTheDeclaredVertices)
{
    Start(100);
    Chunk chunk;
    ASSERT_TRUE(chunk.Begin(Chunk::kTriangles, 1, 0, Chunk::kPosition | Chunk::kColor, 0));
    // Kept so that the bytes behind the declared vertices can be read after End.
    uint8_t* const bytes = const_cast<uint8_t*>(chunk.GetChunk());
    // Five vertices go into a chunk declared for three; the last two must be dropped in both
    // streams.
    for (int i = 0; i < 5; ++i)
    {
        chunk.AddPosition(mVec3(float(i), 1, 2));
        // The eColor value has alpha 0x80 on top, then red 0x10, green 0x20 and blue 0x30, which
        // the decoded vertices must give back.
        chunk.AddColor(eColor(0x80102030u).GetABGR());
    }
    chunk.End();
    // Header, three vertices (76 bytes), then zeros to 96.
    for (int i = 76; i < 96; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    Chunk next;
    ASSERT_TRUE(next.Begin(Chunk::kLines, 1, 0, 7, 0));
    // The next chunk begins right behind the padding, so an overrun of more than 20 bytes would
    // have damaged it.
    EXPECT_EQ(next.GetChunk(), bytes + 96);

    Mark();
    chunk.Draw(m_dc);
    const std::vector<GXCall> calls = Since(true);
    const GXCall* draw = Last(calls, kGXCallDraw);
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->U(2), 3u);
    for (int i = 0; i < 3; ++i)
    {
        GXVertex v{};
        ASSERT_TRUE(draw->ReadVertex(i, &v));
        EXPECT_EQ(v.pos[0], float(i));
        EXPECT_EQ(v.color[0].r, 0x10);
        EXPECT_EQ(v.color[0].g, 0x20);
        EXPECT_EQ(v.color[0].b, 0x30);
        EXPECT_EQ(v.color[0].a, 0x80);
        EXPECT_EQ(v.tex[0][0], 0.0f) << "not given";
        EXPECT_EQ(v.tex[0][1], 0.0f);
    }
}
} // namespace
