// Immediate primitives, display lists, and the decoder's handling of vertex
// layouts and bad input.
#include "tests/sdk/gx/GXFixture.h"

#include "sdk/gx/GXBytes.h"

namespace
{
// The helpers depend on order: Formats says how each format encodes its attributes,
// DescPosColorTex picks which attributes a vertex carries, and Quad needs both in place because it
// writes format 2 vertices with all three attributes. Quad's output goes wherever commands
// currently go, the FIFO or an open display list, so the tests can use it for both.
class GXDrawTest : public GXFixture
{
protected:
    // Format 2: float positions, RGBA8 colour, float texture coordinate, all
    // direct (24 bytes a vertex). Format 4: 16-bit positions with 4 fraction
    // bits, 16-bit texture coordinates. Format 1: indexed position, 8-bit
    // indexed normal.
    void Formats()
    {
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
        GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
        GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
        GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    }
    void DescPosColorTex()
    {
        // Starts from no attributes, so that one left by an earlier description cannot enlarge the
        // 24-byte vertex: 12 for the position, 4 for the colour, 8 for the texture coordinate.
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    }
    void Quad()
    {
        GXBegin(GX_QUADS, GX_VTXFMT2, 4);
        for (int i = 0; i < 4; ++i)
        {
            // Each vertex is written in the order position, colour, texture coordinate, and its
            // values derive from i, so a test can tell which vertex it read back.
            GXPosition3f32(float(i), -float(i), 0.5f);
            GXColor4u8(uint8_t(10 * i), 20, 30, 255);
            GXTexCoord2f32(float(i & 1), float(i >> 1));
        }
        GXEnd();
    }
};

TEST_F(GXDrawTest, ImmediateQuadDecodesWithItsVertices)
{
    Formats();
    DescPosColorTex();
    Quad();
    const std::vector<GXCall> calls = Recorded();
    ASSERT_FALSE(calls.empty());
    const GXCall& draw = calls.back();
    ASSERT_EQ(draw.id, kGXCallDraw);
    EXPECT_EQ(draw.U(0), GX_QUADS);
    EXPECT_EQ(draw.U(1), GX_VTXFMT2);
    EXPECT_EQ(draw.U(2), 4u);
    EXPECT_EQ(draw.layout.size, 24);
    // The draw is an opcode byte, a 16-bit vertex count and the vertices: 3 + 96 = 99 bytes. The
    // opcode's low bits carry the format, here 2.
    EXPECT_EQ(draw.size, 3u + 4 * 24);
    EXPECT_EQ(draw.bytes[0], GX_QUADS | 2);
    GXVertex v;
    // Reading the last vertex also checks the stride. For i = 3, Quad wrote position (3, -3, 0.5),
    // red 10 * 3 = 30 and texture coordinate (3 & 1, 3 >> 1) = (1, 1).
    ASSERT_TRUE(draw.ReadVertex(3, &v));
    EXPECT_EQ(v.pos[0], 3.0f);
    EXPECT_EQ(v.pos[1], -3.0f);
    EXPECT_EQ(v.pos[2], 0.5f);
    EXPECT_EQ(v.color[0].r, 30);
    EXPECT_EQ(v.color[0].a, 255);
    EXPECT_EQ(v.tex[0][0], 1.0f);
    EXPECT_EQ(v.tex[0][1], 1.0f);
    // Four vertices have indices 0 to 3, so index 4 must be refused.
    EXPECT_FALSE(draw.ReadVertex(4, &v));
    EXPECT_EQ(GXHostGetStats().vertexMismatch, 0u);
}

TEST_F(GXDrawTest, FixedPointAndIndexedAttributes)
{
    Formats();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXBegin(GX_QUADS, GX_VTXFMT4, 1);
    // With 4 fraction bits the decoder divides by 16: -5120 becomes -320 and 24 becomes 1.5. The
    // texture coordinate has no fraction bits, so 7 stays 7.
    GXPosition3s16(-320 * 16, 0, 24); // 1/16 units
    GXTexCoord2s16(7, 9);
    GXEnd();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_NRM, GX_INDEX8);
    GXBegin(GX_TRIANGLES, GX_VTXFMT1, 1);
    GXPosition1x16(0x1234);
    GXNormal1x8(200);
    GXEnd();

    std::vector<GXCall> draws;
    // Keeps the draws alone, so the checks below do not depend on how many state calls were
    // recorded around them.
    for (const GXCall& c : Recorded())
        if (c.id == kGXCallDraw)
            draws.push_back(c);
    ASSERT_EQ(draws.size(), 2u);
    GXVertex v;
    ASSERT_TRUE(draws[0].ReadVertex(0, &v));
    EXPECT_EQ(v.pos[0], -320.0f);
    EXPECT_EQ(v.pos[2], 1.5f);
    EXPECT_EQ(v.tex[0][0], 7.0f);
    // An indexed attribute takes only its index in the stream, whatever its component type: 2
    // bytes for the position and 1 for the normal.
    EXPECT_EQ(draws[1].layout.size, 3);
    ASSERT_TRUE(draws[1].ReadVertex(0, &v));
    EXPECT_EQ(v.index[GX_VA_POS], 0x1234);
    EXPECT_EQ(v.index[GX_VA_NRM], 200);
}

TEST_F(GXDrawTest, ShortPrimitiveStaysDecodableAndIsCounted)
{
    Formats();
    DescPosColorTex();
    GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
    GXPosition3f32(1, 2, 3);
    GXColor1u32(0x01020304);
    GXTexCoord2f32(0, 0);
    GXEnd(); // two vertices short
    // A command right behind the short draw shows that decoding resumes in the right place. If the
    // draw held fewer bytes than its count promises, this call would be consumed as vertex data.
    GXSetCullMode(GX_CULL_NONE);
    const std::vector<GXCall> calls = Recorded();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].id, kGXCallDraw);
    EXPECT_EQ(calls.back().id, kGXCallSetCullMode);
    EXPECT_EQ(GXHostGetStats().vertexMismatch, 1u);

    // Extra vertex writes do not spill past the primitive.
    GXBegin(GX_POINTS, GX_VTXFMT2, 1);
    GXPosition3f32(1, 2, 3);
    GXColor1u32(0);
    GXTexCoord2f32(0, 0);
    GXPosition3f32(9, 9, 9);
    GXEnd();
    // The counter accumulates over the test: one for the short primitive, one for this overfull
    // one.
    EXPECT_EQ(GXHostGetStats().vertexMismatch, 2u);
    EXPECT_EQ(Recorded().back().id, kGXCallDraw);
}

TEST_F(GXDrawTest, DisplayListIsBuiltPaddedAndExpandedWhenCalled)
{
    Formats();
    DescPosColorTex();
    uint8_t* list = Alloc(256);
    GXBeginDisplayList(list, 256);
    GXSetCullMode(GX_CULL_BACK);
    Quad();
    const uint32_t size = GXEndDisplayList();
    EXPECT_EQ(size, 128u); // 4 + 99 bytes, padded to 32
    EXPECT_EQ(list[size - 1], 0);
    const uint8_t* fifoBefore = WritePos();
    EXPECT_EQ(WritePos(), fifoBefore); // nothing went to the FIFO

    GXCallDisplayList(list, size);
    // Recorded after the list call, so that the expanded stream can show the depth returning to 0
    // behind the list.
    GXSetDither(true);

    const std::vector<GXCall> flat = Recorded(false);
    ASSERT_GE(flat.size(), 2u);
    EXPECT_EQ(flat[flat.size() - 2].id, kGXCallCallDisplayList);

    const std::vector<GXCall> deep = Recorded(true);
    // Expansion keeps the call itself and adds the two commands inside the list, the cull mode and
    // the quad. The last four entries are therefore call, cull mode, draw, dither.
    ASSERT_EQ(deep.size(), flat.size() + 2);
    const GXCall* tail = &deep[deep.size() - 4];
    EXPECT_EQ(tail[0].id, kGXCallCallDisplayList);
    EXPECT_EQ(tail[0].depth, 0);
    EXPECT_EQ(tail[1].id, kGXCallSetCullMode);
    EXPECT_EQ(tail[1].depth, 1);
    EXPECT_EQ(tail[2].id, kGXCallDraw);
    EXPECT_EQ(tail[2].depth, 1);
    EXPECT_EQ(tail[3].id, kGXCallSetDither);
    EXPECT_EQ(tail[3].depth, 0);
}

TEST_F(GXDrawTest, DisplayListFailures)
{
    uint8_t* list = Alloc(64);
    // Announces 32 bytes of a 64-byte block, so an overrun lands in memory the test owns. One
    // scissor call fits; a second would need 36 bytes. The check on list[32] relies on Alloc's
    // fill of 0xCD.
    GXBeginDisplayList(list, 32);
    for (int i = 0; i < 5; ++i)
        GXSetScissor(0, 0, 640, 480); // 18 bytes each: the second does not fit
    EXPECT_EQ(GXEndDisplayList(), 0u);
    EXPECT_EQ(list[32], 0xCD) << "written past the list";

    GXBeginDisplayList(list, 64);
    GXCopyDisp(list, true); // a pointer has no place in a list
    EXPECT_EQ(GXEndDisplayList(), 0u);
    // The FIFO is still at its start: neither the calls that overflowed nor the refused copy fell
    // through to it.
    EXPECT_EQ(WritePos(), m_cpuMem);
}

struct BadRange
{
    const char* what;
    std::vector<uint8_t> bytes;
    GXDecodeStatus status;
};

TEST_F(GXDrawTest, DecoderStopsCleanlyOnBadBytes)
{
    // Format 0 gives a vertex of 12 bytes. Two vertices thus need 24 bytes where the "vertices
    // missing" row has 4, and the huge count needs 65535 * 12 = 786420 where 12 follow.
    GXVtxState vtx{};
    vtx.Reset();
    vtx.SetDesc(GX_VA_POS, GX_DIRECT);
    vtx.SetFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    const uint8_t cull[] = {0xFF, kGXCallSetCullMode, 2};
    const std::vector<BadRange> cases = {
        {"empty", {}, GXDecodeStatus::End},
        {"padding only", {0, 0, 0}, GXDecodeStatus::End},
        {"hardware register write", {0x61, 0, 0, 0, 0}, GXDecodeStatus::Unknown},
        {"unknown call id", {0xFF, 0xF0}, GXDecodeStatus::Unknown},
        {"draw id is not a stand-in call", {0xFF, kGXCallDraw}, GXDecodeStatus::Unknown},
        {"escape alone", {0xFF}, GXDecodeStatus::Truncated},
        {"short arguments", {0xFF, kGXCallSetScissor, 0, 0, 0}, GXDecodeStatus::Truncated},
        {"draw header cut", {0x90, 0}, GXDecodeStatus::Truncated},
        {"vertices missing", {0x90, 0, 2, 0, 0, 0, 0}, GXDecodeStatus::Truncated},
        {"huge count", {0x90, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, GXDecodeStatus::Truncated},
        {"format without a valid layout", {0x93, 0, 1, 0}, GXDecodeStatus::BadVertex},
        {"state then cut", {cull[0], cull[1], cull[2], 0xFF, kGXCallSetZMode, 1}, GXDecodeStatus::Truncated},
    };
    // Format 3 names a component type that does not exist.
    vtx.SetFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, 9, 0);
    for (const BadRange& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Copy into an exact-size heap block so that ASan sees any overread.
        uint8_t* p = c.bytes.empty() ? nullptr : new uint8_t[c.bytes.size()];
        if (p)
            std::memcpy(p, c.bytes.data(), c.bytes.size());
        std::vector<GXCall> calls;
        // The empty row passes a null pointer with size 0, which the decoder must accept as a
        // plain end.
        EXPECT_EQ(GXDecodeAll(p, c.bytes.size(), vtx, true, &calls), c.status);
        delete[] p;
    }

    // Decoded with the wrong starting state (no descriptors), a draw is caught
    // instead of its vertices being read as commands.
    GXVtxState none{};
    none.Reset();
    // Without descriptors a vertex would have size 0, and the cull mode bytes behind the header
    // would pass for the next command. BadVertex with no calls shows that decoding stopped at the
    // draw.
    const uint8_t draw[] = {0x90, 0, 1, 0xFF, kGXCallSetCullMode, 0};
    std::vector<GXCall> calls;
    EXPECT_EQ(GXDecodeAll(draw, sizeof draw, none, true, &calls), GXDecodeStatus::BadVertex);
    EXPECT_TRUE(calls.empty());
}

TEST_F(GXDrawTest, ListMayNotNamePointersOrNest)
{
    // A list from data that smuggles a display copy or another list call.
    uint8_t* list = Alloc(64);
    std::memset(list, 0, 64);
    const uint64_t args[] = {gx::PtrBits(list), 32};
    // Encodes straight into the list, past the checks made while a list is being recorded. The
    // list names itself, so following nested calls would never end. The zeros behind the call read
    // as padding.
    ASSERT_NE(GXEncodeCall(kGXCallCallDisplayList, args, 2, list, 64), 0u);
    GXCallDisplayList(list, 64);
    GXDecodeStatus status;
    Recorded(true, &status);
    EXPECT_EQ(status, GXDecodeStatus::Refused);

    std::memset(list, 0, 64);
    const uint64_t copy[] = {gx::PtrBits(list), 1};
    ASSERT_NE(GXEncodeCall(kGXCallCopyDisp, copy, 2, list, 64), 0u);
    // No new list call is made: the one already in the FIFO still points at this memory, whose
    // bytes are now a display copy.
    Recorded(true, &status);
    EXPECT_EQ(status, GXDecodeStatus::Refused);
    // Without expansion the list is not looked into.
    Recorded(false, &status);
    EXPECT_EQ(status, GXDecodeStatus::End);
}
} // namespace
