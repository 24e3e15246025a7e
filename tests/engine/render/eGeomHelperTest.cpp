// Debug-draw helpers as the graphics processor decodes them, and their
// queue: bounded, shared by threads, drawn and emptied by a debug display.
#include "engine/render/eGeomHelper.h"

#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/render/eCamera.h"
#include "tests/engine/platform/wii/GXRecording.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace eGeomHelperTestNs
{
// MakeIdentity fills the frame in place. With it, helper coordinates and the recorded positions
// can be compared directly.
mOCS Identity()
{
    mOCS frame;
    frame.MakeIdentity();
    return frame;
}

// Puts a working display list and an empty helper queue around each test. The queue is static and
// outlives a test, so it is cleared on both sides.
class GeomHelperTest : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        // Has to be in place before the display list is initialized on the next line.
        m_config.m_nDisplayListSize = 1000;
        ASSERT_TRUE(eDisplayList::Initialize());
        eGeomHelper::ClearQueued();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: queued helpers go first, then the display list, and the
        // recording base last.
        eGeomHelper::ClearQueued();
        eDisplayList::Uninitialize();
        GXRecordingTest::TearDown();
    }

    // The vertices of every draw since the mark.
    std::vector<std::vector<GXVertex>> Draws()
    {
        std::vector<std::vector<GXVertex>> out;
        // Other recorded calls are skipped. For a draw, argument 0 is the primitive and argument 2
        // the vertex count; the vector gets its full size first and each vertex is then decoded
        // into its slot.
        for (const GXCall& c : Since(true))
        {
            if (c.id != kGXCallDraw)
                continue;
            out.emplace_back(c.U(2));
            for (uint32_t i = 0; i < c.U(2); ++i)
                EXPECT_TRUE(c.ReadVertex(static_cast<int>(i), &out.back()[i]));
            // Gains one entry per draw and is not cleared here. A test that looks at index 0
            // clears it beforehand, and others read the last entry.
            m_primitives.push_back(c.U(0));
        }
        return out;
    }

    eConfigWii m_config;
    eCamera m_camera;
    std::vector<uint32_t> m_primitives;
};

TEST_F(GeomHelperTest, RaysDrawAShaftAndAFourLineHead)
{
    struct Row
    {
        float length;
        float end;  // along +Y
        float head; // back from the end
    };
    // The head is a tenth of the drawn length: 20 gives 2. A negative length stands for a very
    // long ray, drawn to 1000000 with a head of 100000, and zero collapses all ten vertices into
    // one point.
    for (const Row& r : {Row{-1.0f, 1000000.0f, 100000.0f}, Row{0.0f, 0.0f, 0.0f}, Row{20.0f, 20.0f, 2.0f}})
    {
        eRayHelper ray(Identity(), 0xFF0000FFu, 0);
        ray.m_origin = mVec3(0.0f, 0.0f, 0.0f);
        ray.m_direction = mVec3(0.0f, 1.0f, 0.0f);
        ray.m_fLength = r.length;
        // The top byte is alpha and the next one red, so the end must decode to red 255 with alpha
        // 0x80, while the helper's own 0xFF0000FF decodes to opaque blue.
        ray.m_nEndColor = 0x80FF0000u;
        Mark();
        m_primitives.clear();
        ray.DrawHelper(m_dc, m_camera);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << r.length;
        EXPECT_EQ(m_primitives[0], GX_LINES);
        const std::vector<GXVertex>& v = draws[0];
        // Two vertices for the shaft and two for each of the four head lines.
        ASSERT_EQ(v.size(), 10u);
        EXPECT_EQ(v[0].pos[1], 0.0f);
        EXPECT_EQ(v[0].color[0].b, 255) << "the start in the helper's colour";
        EXPECT_EQ(v[1].pos[1], r.end) << r.length;
        EXPECT_EQ(v[1].color[0].r, 255) << "the end in the end colour";
        EXPECT_EQ(v[1].color[0].a, 0x80);
        for (int line = 1; line < 5; ++line)
        {
            const GXVertex& from = v[static_cast<size_t>(line * 2)];
            const GXVertex& to = v[static_cast<size_t>(line * 2 + 1)];
            EXPECT_FLOAT_EQ(to.pos[1], r.end);
            EXPECT_FLOAT_EQ(from.pos[1], r.end - r.head) << r.length << " line " << line;
            // Adding both sideways distances gives the same result whichever of the two axes a
            // head line is offset along. At length 20 the line starts at height 18 and 1 unit to
            // the side.
            const float side = std::abs(from.pos[0]) + std::abs(from.pos[2]);
            EXPECT_FLOAT_EQ(side, 0.5f * r.head) << r.length << " line " << line;
        }
    }
}

TEST_F(GeomHelperTest, BoxesDrawTwelveLinesOrTwelveTriangles)
{
    // Shaded normals may change what a vertex carries, but must leave the primitive and the vertex
    // count of the plain solid box as they are.
    for (uint32_t flags : {eGeomHelper::kFlagWireframe, 0u, eGeomHelper::kFlagShadedNormals})
    {
        eBoxHelper box(Identity(), 0xFFFFFFFFu, flags);
        box.m_box.min = mVec3(-1.0f, -2.0f, -3.0f);
        box.m_box.max = mVec3(1.0f, 2.0f, 3.0f);
        Mark();
        m_primitives.clear();
        box.DrawHelper(m_dc, m_camera);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << flags;
        const bool wire = flags & eGeomHelper::kFlagWireframe;
        EXPECT_EQ(m_primitives[0], wire ? GX_LINES : GX_TRIANGLES) << flags;
        // Twelve edges of two vertices make 24, and six faces of two triangles make 36.
        EXPECT_EQ(draws[0].size(), wire ? 24u : 36u) << flags;
        for (const GXVertex& v : draws[0])
        {
            EXPECT_EQ(std::abs(v.pos[0]), 1.0f);
            EXPECT_EQ(std::abs(v.pos[2]), 3.0f);
        }
    }
    // The first solid face is corners 0 4 5 1: triangles (0, 4, 1), (5, 1, 4).
    eBoxHelper box(Identity(), 0xFFFFFFFFu, 0);
    // With a unit box each corner coordinate is 0 or 1. The expected rows then show that corner 4
    // lies along X from corner 0, corner 1 along Z, and corner 5 along both.
    box.m_box.min = mVec3(0.0f, 0.0f, 0.0f);
    box.m_box.max = mVec3(1.0f, 1.0f, 1.0f);
    Mark();
    box.DrawSolid(m_dc);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const float expected[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(draws[0][static_cast<size_t>(i)].pos[k], expected[i][k]) << i;
}

// Lines and plain triangles draw; custom attributes are refused by the
// vertex chunk and nothing is drawn.
TEST_F(GeomHelperTest, TriangleListsDrawTheirRecordsAndCustomAttributesDrawNothing)
{
    eTriangleListHelper list(Identity(), 0, 0);
    Mark();
    list.DrawHelper(m_dc, m_camera);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u) << "an empty list still begins its chunk";
    // Reads the last entry because this test does not clear the list of primitives between its
    // draws.
    EXPECT_EQ(m_primitives.back(), GX_TRIANGLES);
    EXPECT_TRUE(draws[0].empty());

    eTriangleListHelper::eTriangle t{};
    t.corners[0] = mVec3(0, 0, 0);
    t.corners[1] = mVec3(1, 0, 0);
    t.corners[2] = mVec3(0, 0, 1);
    t.color = 0xFF00FF00u;
    ASSERT_TRUE(list.m_triangles.Append(t));
    // The same record twice gives two triangles, hence six vertices; duplicates are not merged.
    ASSERT_TRUE(list.m_triangles.Append(t));
    Mark();
    list.DrawHelper(m_dc, m_camera);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].size(), 6u);
    EXPECT_EQ(draws[0][1].pos[0], 1.0f);
    EXPECT_EQ(draws[0][1].color[0].g, 255);
    EXPECT_EQ(draws[0][1].color[0].r, 0);

    // The list keeps its two triangles, so if it now draws nothing the flag is the cause and not
    // an empty list.
    list.m_nFlags = eGeomHelper::kFlagCustomAttributes;
    eBoxHelper box(Identity(), 0xFFFFFFFFu, eGeomHelper::kFlagCustomAttributes);
    eBoxHelper wire(Identity(), 0xFFFFFFFFu, eGeomHelper::kFlagCustomAttributes | eGeomHelper::kFlagWireframe);
    Mark();
    list.DrawHelper(m_dc, m_camera);
    box.DrawHelper(m_dc, m_camera);
    wire.DrawHelper(m_dc, m_camera);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u) << "only the wireframe (lines carry no custom attributes)";
    EXPECT_EQ(draws[0].size(), 24u);
}

TEST_F(GeomHelperTest, TheQueueIsSharedByThreadsBoundedAndDrainedByTheDisplay)
{
    // The counter is not reset by this test, so only its increase is compared.
    const unsigned refusedBefore = eGeomHelper::GetNumRefused();
    std::vector<std::thread> threads;
    // Four threads with 200 adds each make 800, which stays below the limit, so every add must
    // succeed however the threads interleave. A lost update would show in the count after the
    // joins.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            eRayHelper ray(Identity(), 0xFFFFFFFFu, 0);
            ray.m_fLength = 1.0f;
            for (int i = 0; i < 200; ++i)
                EXPECT_TRUE(ray.Add());
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(eGeomHelper::GetNumQueued(), 800);

    eTriangleListHelper list(Identity(), 0x12345678u, 0);
    eTriangleListHelper::eTriangle t{};
    t.color = 0xFFFFFFFFu;
    ASSERT_TRUE(list.m_triangles.Append(t));
    // Fills the remaining places, 800 to 1023, so that the next add is the first one over the
    // limit. A refused add leaves the queue length alone and raises the refusal count by one.
    for (int i = 800; i < eGeomHelper::kMaxQueued; ++i)
        ASSERT_TRUE(list.Add()) << i;
    EXPECT_FALSE(list.Add()) << "the 1,025th";
    EXPECT_EQ(eGeomHelper::GetNumQueued(), eGeomHelper::kMaxQueued);
    EXPECT_EQ(eGeomHelper::GetNumRefused(), refusedBefore + 1);

    // A queued copy is the caller's helper, triangles included.
    const auto* copy = static_cast<const eTriangleListHelper*>(
        *eGeomHelper::s_geomHelperBuffer[eGeomHelper::kMaxQueued - 1]);
    ASSERT_NE(copy, &list);
    EXPECT_EQ(copy->m_nColor, 0x12345678u);
    ASSERT_EQ(copy->m_triangles.GetSize(), 1);
    // The records must be separate objects, so changing or destroying the caller's list cannot
    // affect the queued copy.
    EXPECT_NE(copy->m_triangles[0], list.m_triangles[0]);

    Mark();
    m_primitives.clear();
    eGeomHelper::DrawQueued(m_dc, m_camera);
    EXPECT_EQ(eGeomHelper::GetNumQueued(), 0);
    // The display list holds only so many; every helper is still drawn
    // until it is full, and destroyed either way.
    EXPECT_GT(Draws().size(), 0u);
    // Shows that a drained queue accepts helpers again, which also gives ClearQueued something to
    // remove without drawing.
    EXPECT_TRUE(list.Add());
    eGeomHelper::ClearQueued();
    EXPECT_EQ(eGeomHelper::GetNumQueued(), 0);
}
} // namespace eGeomHelperTestNs
