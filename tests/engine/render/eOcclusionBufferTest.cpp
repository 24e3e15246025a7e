// Occlusion buffers: sizes and pyramid levels from the viewport, the min and
// max downsampling, the hidden / partly visible / visible answers, the walk
// over the occluder tree, the buffer slots and the occluder reader.
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eOcclusionBufferMgr.h"
#include "engine/render/eOcclusionCmdBuffer.h"
#include "engine/render/eOcclusionMesh.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/StaticCullScene.h"
#include "tests/engine/world/TestGeoms.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace occlusion_buffer_test
{
using eQuadWord = eOcclusionCmdBuffer::eQuadWord;

// The camera stands at the origin with the identity frame and looks along +y: the tests below put
// what it should see at y = 10 and what lies behind it at y = -10.
eCamera MakeCamera(int width, int height)
{
    eCamera camera;
    const eViewport viewport(0, 0, width, height);
    camera.SetViewport(&viewport, false);
    camera.SetFOV(60.0f, 1.0f, 100.0f);
    camera.SetCameraToWorld(mOCS::Identity(), true, false);
    return camera;
}

// A buffer filled by a command stream in normalised coordinates (identity
// matrices, the viewport of a fill).
class BufferFill
{
public:
    // Takes its sizes and depth pointer from the buffer, so the buffer must be initialised first.
    // The clear to 1 is part of the stream: where no rectangle is drawn, the depth ends up at 1.
    explicit BufferFill(eOcclusionBuffer& b) : m_buffer(b)
    {
        const float w = static_cast<float>(b.GetWidth()), h = static_cast<float>(b.GetHeight());
        m_cmds.Begin();
        m_cmds.SetTarget(b.GetDepth(), b.GetWidth(), b.GetHeight());
        m_cmds.SetClear(1.0f);
        // Maps -1..1 to the whole target and turns y over. For 80 x 60 texels, x = -1 lands at 0
        // and x = 1 at 80, while y = 1 lands at row 0 and y = -1 at row 60.
        m_cmds.SetViewport(mVec4(0.5f * w, -0.5f * h, 1, 1), mVec4(0.5f * w, 0.5f * h, 0, 0));
        m_cmds.SetLocalToWorld(mMatrix4::Identity());
    }
    // A rectangle in normalised coordinates at one depth.
    BufferFill& Rect(float x0, float y0, float x1, float y1, float z)
    {
        // The w of the third and fourth vertex picks the winding of the triangle each one closes;
        // 0.5 draws it either way round, so the turned-over y axis does not matter. The mask 0x7F
        // clips against no plane.
        const mVec4 quad[4] = {{x0, y0, z, 0}, {x1, y0, z, 0}, {x0, y1, z, 0.5f}, {x1, y1, z, 0.5f}};
        m_cmds.AddStrip(quad, 4, 0x7F);
        return *this;
    }
    // The order is fixed: the stream must be ended before it runs, and the pyramid levels are
    // built from the depths that the run has written.
    void Finish()
    {
        m_cmds.End();
        m_cmds.RunCmdBuffer();
        m_buffer.GenerateHierarchalDepthMaps();
    }

private:
    eOcclusionBuffer& m_buffer;
    eOcclusionCmdBuffer m_cmds;
};

class OcclusionBuffer : public ObjectFileFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(eGeom::Initialize()); }
};

// Each side of the depth map is about an eighth of the viewport's: 640 gives 80 and 100 gives 12,
// but 240 gives 32 and not 30. Each level then halves the one before, rounding odd sizes up (15 to
// 8, 5 to 3), until both sides are 1. Level 0 is already half the depth map's size.
TEST_F(OcclusionBuffer, SizesAndLevelsFollowTheViewport)
{
    struct Case
    {
        int w, h;
        unsigned texW, texH;
        std::vector<std::pair<int, int>> levels;
    } cases[] = {
        {640, 480, 80, 60, {{40, 30}, {20, 15}, {10, 8}, {5, 4}, {3, 2}, {2, 1}, {1, 1}}},
        {320, 240, 40, 32, {{20, 16}, {10, 8}, {5, 4}, {3, 2}, {2, 1}, {1, 1}}},
        {100, 64, 12, 8, {{6, 4}, {3, 2}, {2, 1}, {1, 1}}},
        {6, 480, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        eOcclusionBuffer buffer;
        buffer.Initialize(MakeCamera(c.w, c.h));
        EXPECT_EQ(buffer.GetWidth(), c.texW) << c.w;
        EXPECT_EQ(buffer.GetHeight(), c.texH) << c.w;
        ASSERT_EQ(buffer.GetNumLevels(), static_cast<int>(c.levels.size())) << c.w;
        for (int i = 0; i < buffer.GetNumLevels(); ++i)
        {
            EXPECT_EQ(buffer.GetLevel(i).m_nWidth, c.levels[static_cast<size_t>(i)].first) << c.w << " level " << i;
            EXPECT_EQ(buffer.GetLevel(i).m_nHeight, c.levels[static_cast<size_t>(i)].second) << c.w << " level " << i;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetLevel(i).m_pMin) % 16, 0u);
        }
        // A viewport 6 pixels wide leaves no texel, and the height drops to 0 with it although 480
        // alone would give 60. With nothing to compare against, the answer must be 2, since 0
        // would hide the object.
        if (c.texW == 0)
        {
            EXPECT_EQ(buffer.IsOccluded(mVec3(-1, -1, 0.9f), mVec3(1, 1, 1)), 2) << "no texels: visible";
            EXPECT_EQ(buffer.GetDepth(), nullptr);
        }
    }
}

TEST_F(OcclusionBuffer, DownsamplingTakesTheMinimumAndMaximumOfEachBlock)
{
    // Three columns shrink to two, so the middle one counts in both blocks. The left block holds
    // 0.1, 0.5, 0.3 and 0.2, the right one 0.5, 0.9, 0.2 and 0.7; leaving out the odd column would
    // lose its depths from the level.
    const float src[3 * 2] = {0.1f, 0.5f, 0.9f, 0.3f, 0.2f, 0.7f};
    float mins[2] = {}, maxs[2] = {};
    eOcclusionBuffer::DownsampleDepthMin(src, 3, 2, mins, 2, 1);
    eOcclusionBuffer::DownsampleDepthMax(src, 3, 2, maxs, 2, 1);
    // Columns 0-1 and 1-2 of both rows.
    EXPECT_FLOAT_EQ(mins[0], 0.1f);
    EXPECT_FLOAT_EQ(maxs[0], 0.5f);
    EXPECT_FLOAT_EQ(mins[1], 0.2f);
    EXPECT_FLOAT_EQ(maxs[1], 0.9f);
    // A single row or column reads itself again.
    const float column[2] = {0.4f, 0.6f};
    float one = 0;
    eOcclusionBuffer::DownsampleDepthMax(column, 1, 2, &one, 1, 1);
    EXPECT_FLOAT_EQ(one, 0.6f);
    eOcclusionBuffer::DownsampleDepthMin(column, 2, 1, &one, 1, 1);
    EXPECT_FLOAT_EQ(one, 0.4f);
}

// IsOccluded answers 0 for hidden, 1 for undecided and 2 for visible. A box is given in normalised
// coordinates with depth as z: against an occluder at 0.5, one from 0.6 on is hidden, one ending
// at 0.4 is visible, and one from 0.4 to 0.6 is undecided.
TEST_F(OcclusionBuffer, BoxesBehindInFrontOfAndAcrossAnOccluder)
{
    eOcclusionBuffer buffer;
    buffer.Initialize(MakeCamera(640, 480));
    BufferFill(buffer).Rect(-1, -1, 1, 1, 0.5f).Finish();
    struct Case
    {
        mVec3 min, max;
        int expected;
    } cases[] = {
        {{-0.2f, -0.2f, 0.6f}, {0.2f, 0.2f, 0.7f}, 0},
        {{-0.2f, -0.2f, 0.2f}, {0.2f, 0.2f, 0.4f}, 2},
        {{-0.2f, -0.2f, 0.4f}, {0.2f, 0.2f, 0.6f}, 1},
        {{-1.0f, -1.0f, 0.6f}, {1.0f, 1.0f, 0.9f}, 0},
        {{-0.01f, -0.01f, 0.6f}, {0.01f, 0.01f, 0.9f}, 0},
        {{-3.0f, -3.0f, 0.6f}, {3.0f, 3.0f, 0.9f}, 0},
    };
    // The last box reaches past every screen edge; the part outside must not count as visible, or
    // the box could not be reported hidden.
    for (const Case& c : cases)
        EXPECT_EQ(buffer.IsOccluded(c.min, c.max), c.expected) << c.min.x << " " << c.min.z;

    // Half the screen covered: a box over both halves is undecided.
    eOcclusionBuffer half;
    half.Initialize(MakeCamera(640, 480));
    // The right half keeps the clear depth of 1, so a box there that ends at 0.7 lies in front of
    // everything stored.
    BufferFill(half).Rect(-1, -1, 0, 1, 0.5f).Finish();
    EXPECT_EQ(half.IsOccluded(mVec3(-0.8f, -0.5f, 0.6f), mVec3(-0.2f, 0.5f, 0.7f)), 0);
    EXPECT_EQ(half.IsOccluded(mVec3(0.2f, -0.5f, 0.6f), mVec3(0.8f, 0.5f, 0.7f)), 2);
    EXPECT_EQ(half.IsOccluded(mVec3(-0.5f, -0.5f, 0.6f), mVec3(0.5f, 0.5f, 0.7f)), 1);
}

TEST_F(OcclusionBuffer, TheTestStartsWhereTheBoxCoversAboutOneTexel)
{
    // The levels disagree on purpose: the coarsest says hidden, all others
    // visible; only a whole-screen box starts at the 1 x 1 level.
    eOcclusionBuffer buffer;
    buffer.Initialize(MakeCamera(640, 480));
    BufferFill(buffer).Finish();
    auto& top = const_cast<eOcclusionMinMaxBuffer&>(buffer.GetLevel(buffer.GetNumLevels() - 1));
    top.m_pMin[0] = top.m_pMax[0] = 0.1f;
    EXPECT_EQ(buffer.IsOccluded(mVec3(-1, -1, 0.5f), mVec3(1, 1, 0.6f)), 0);
    // Half the screen still starts there; a quarter starts one level finer.
    EXPECT_EQ(buffer.IsOccluded(mVec3(-0.5f, -0.5f, 0.5f), mVec3(0.5f, 0.5f, 0.6f)), 0);
    // This box spans a quarter of each axis and starts at the 2 x 1 level, which still holds 1;
    // starting at the altered 1 x 1 level would give 0.
    EXPECT_EQ(buffer.IsOccluded(mVec3(-0.25f, -0.25f, 0.5f), mVec3(0.25f, 0.25f, 0.6f)), 2);
}

// Static models sharing one template whose mesh carries the square.
struct Scene
{
    Scene()
    {
        mesh.SetOcclusionMesh(StaticCullTest::NewSquareOccluder());
        EXPECT_TRUE(cManager::Add(&mesh));
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
    }
    eStaticModel& AddModel(const mVec3& position, float scale)
    {
        // Each model has its own heap allocation, so the pointer held by the tree stays valid when
        // the vector grows.
        auto& model = models.emplace_back(std::make_unique<eStaticModel>());
        model->SetTemplatePointer(&modelTemplate);
        mOCS frame = mOCS::Identity();
        frame.position = position;
        frame.basis.right.Scale(scale);
        frame.basis.up.Scale(scale);
        model->GetGeomDrawState().m_localToWorld = frame;
        EXPECT_TRUE(tree.AddObject(eOcclusionAABBObject(model.get(), 0), true));
        return *model;
    }
    // Empties the tree while the models it refers to are still alive.
    ~Scene() { tree.RemoveAll(); }

    // Members are destroyed in reverse order, so the declarations run from what is used to what
    // uses it: mesh, template, models, tree.
    eStaticMesh mesh;
    eStaticModelTemplate modelTemplate;
    std::vector<std::unique_ptr<eStaticModel>> models;
    eOcclusionAABBTree tree;
};

// The commands of a recorded stream with the opcode, following links.
int CountCommands(const eOcclusionCmdBuffer& cmds, uint32_t opcode)
{
    int n = 0;
    // Set by the link at the head of a chunk and used by the jump at its end. A jump with no link
    // before it would leave null here and end the walk.
    const eQuadWord* next = nullptr;
    for (const eQuadWord* q = cmds.GetFirstChunk(); q;)
    {
        const uint32_t op = q->w[0];
        n += op == opcode;
        switch (op)
        {
        case eOcclusionCmdBuffer::kLink:
            next = static_cast<const eQuadWord*>(eOcclusionCmdBuffer::GetAddress(*q));
            ++q;
            break;
        case eOcclusionCmdBuffer::kJump:
            q = next;
            break;
        // Matrix commands are a header and four rows, the viewport a header with scale and offset,
        // a strip a header with one quad word per vertex. Steps of the wrong size would make the
        // walk take operands for opcodes.
        case eOcclusionCmdBuffer::kSetWorldToClip:
        case eOcclusionCmdBuffer::kSetLocalToWorld:
            q += 5;
            break;
        case eOcclusionCmdBuffer::kSetViewport:
            q += 3;
            break;
        case eOcclusionCmdBuffer::kStrip:
            q += 1 + q->w[1];
            break;
        case eOcclusionCmdBuffer::kEnd:
            return n;
        default:
            ++q;
        }
    }
    return n;
}

TEST_F(OcclusionBuffer, OnlyOccludersInTheFrustumAreRecorded)
{
    Scene scene;
    scene.AddModel(mVec3(-3, 10, 0), 1.0f);
    scene.AddModel(mVec3(3, 10, 0), 1.0f);
    scene.AddModel(mVec3(0, -10, 0), 1.0f); // behind the camera
    // An object of another kind, in view and with an occluder box of its own, must still add no
    // strip to the stream.
    TestGeom other;
    other.occluders.push_back(mBox{mVec3(-1, 5, -1), mVec3(1, 6, 1)});
    ASSERT_TRUE(scene.tree.AddObject(eOcclusionAABBObject(&other, 0), true));

    const eCamera camera = MakeCamera(640, 480);
    eOcclusionBuffer buffer;
    eOcclusionCmdBuffer cmds;
    cmds.Begin();
    buffer.CullOcclusion(cmds, camera, scene.tree);
    cmds.End();
    EXPECT_EQ(CountCommands(cmds, eOcclusionCmdBuffer::kSetLocalToWorld), 2);
    EXPECT_EQ(CountCommands(cmds, eOcclusionCmdBuffer::kStrip), 2);

    // Rendered: the two squares left and right of the centre, nothing between.
    buffer.Initialize(camera);
    eOcclusionBufferMgr::RenderOcclusion(camera, &buffer, scene.tree);
    const int w = static_cast<int>(buffer.GetWidth()), h = static_cast<int>(buffer.GetHeight());
    const float* d = buffer.GetDepth();
    const auto at = [&](float sx, float sy) {
        return d[static_cast<int>(sy * static_cast<float>(h)) * w + static_cast<int>(sx * static_cast<float>(w))];
    };
    EXPECT_LT(at(0.2f, 0.5f), 1.0f);
    EXPECT_LT(at(0.8f, 0.5f), 1.0f);
    EXPECT_EQ(at(0.5f, 0.5f), 1.0f);
    EXPECT_EQ(at(0.5f, 0.1f), 1.0f);
    // The tree must let go of the local TestGeom here, because that is destroyed before the scene
    // whose destructor would empty the tree.
    scene.tree.RemoveAll();
}

// The first local-to-world matrix of a stream; row 3 is the position.
mMatrix4 FirstLocalToWorld(const eOcclusionCmdBuffer& cmds)
{
    mMatrix4 m = mMatrix4::Identity();
    // Starts after the chunk header and follows no links, so the matrix has to be in the first
    // chunk. A stream without one gives the identity.
    for (const eQuadWord* q = cmds.GetFirstChunk() + 1; q->w[0] != eOcclusionCmdBuffer::kEnd; ++q)
    {
        if (q->w[0] == eOcclusionCmdBuffer::kSetLocalToWorld)
        {
            std::memcpy(&m, q + 1, sizeof m);
            break;
        }
    }
    return m;
}

TEST_F(OcclusionBuffer, DynamicModelsFrameEachOccluderByItsNode)
{
    // Two mesh states; state 1 has two occluders framed by nodes 3 and 4,
    // the second without vertices.
    eDynamicMesh mesh;
    ASSERT_TRUE(cManager::Add(&mesh));
    // Occluder i of a state is framed by node 3 + i, which is why five node frames are set up
    // below.
    mesh.SetFirstOccluderNode(3);
    auto& states = mesh.GetOcclusionMeshes();
    states.SetSize(2);
    states[1].SetSize(2);
    eOcclusionMesh* square = StaticCullTest::NewSquareOccluder();
    states[1][0] = *square;
    square->~eOcclusionMesh();
    cMemPool::FreePtr(square);
    eDynamicModelTemplate modelTemplate;
    modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
    eDynamicModel model;
    model.SetTemplatePointer(&modelTemplate);
    auto& draw = model.GetDynamicModelDrawState();
    draw.m_nodeFrames.SetSize(5, mOCS::Identity());
    draw.m_nodeFrames[3].position = mVec3(7, 8, 9);

    struct Case
    {
        // Only the first case draws. The others ask for an occluder without vertices, a state
        // without occluders, a state past the end, an index past the end and a negative state;
        // each must record nothing.
        int state, index;
        int strips;
    } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {-1, 0, 0}};
    eOcclusionBuffer buffer;
    for (const Case& c : cases)
    {
        draw.m_nMeshState = c.state;
        eOcclusionCmdBuffer cmds;
        cmds.Begin();
        buffer.CullOcclusionGeom(cmds, &model, c.index, 0x7F);
        cmds.End();
        EXPECT_EQ(CountCommands(cmds, eOcclusionCmdBuffer::kStrip), c.strips) << c.state << " " << c.index;
        if (c.strips)
        {
            EXPECT_EQ(FirstLocalToWorld(cmds)[3].x, 7.0f);
            EXPECT_EQ(FirstLocalToWorld(cmds)[3].w, 1.0f);
        }
    }
    mBox box;
    // The loop left the state at -1. In state 1 the square around (7, 8, 9) reaches down to 7 - 1
    // = 6 in x and up to 9 + 1 = 10 in z.
    draw.m_nMeshState = 1;
    model.GetOccluderVolume(0, &box);
    EXPECT_EQ(box.min.x, 6.0f);
    EXPECT_EQ(box.max.z, 10.0f);
}

TEST_F(OcclusionBuffer, ObjectsReachingBehindTheCameraAreNeverHidden)
{
    Scene scene;
    scene.AddModel(mVec3(0, 10, 0), 100.0f); // a wall across the whole view
    const eCamera camera = MakeCamera(640, 480);
    eOcclusionBuffer buffer;
    // The buffer was not initialised here; the levels checked next show that RenderOcclusion sizes
    // it itself.
    eOcclusionBufferMgr::RenderOcclusion(camera, &buffer, scene.tree);
    ASSERT_GT(buffer.GetNumLevels(), 0);

    const auto boxTest = [&](const mVec3& min, const mVec3& max) {
        const mVec3 corners[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {min.x, max.y, min.z},
                                  {max.x, max.y, min.z}, {min.x, min.y, max.z}, {max.x, min.y, max.z},
                                  {min.x, max.y, max.z}, {max.x, max.y, max.z}};
        return buffer.IsOccluded(camera, mOCS::Identity(), 8, corners);
    };
    EXPECT_EQ(boxTest(mVec3(-1, 20, -1), mVec3(1, 22, 1)), 0) << "behind the wall";
    EXPECT_EQ(boxTest(mVec3(-1, 3, -1), mVec3(1, 4, 1)), 2) << "in front of it";
    EXPECT_EQ(boxTest(mVec3(-1, 8, -1), mVec3(1, 12, 1)), 1) << "through it";
    // A corner behind the camera has no meaningful place on the screen, so the box's screen
    // rectangle cannot prove it hidden. Both 1 and 2 are accepted.
    EXPECT_NE(boxTest(mVec3(-1, -30, -1), mVec3(1, 22, 1)), 0) << "reaching behind the camera";
    EXPECT_NE(boxTest(mVec3(-1, -30, -1), mVec3(1, -20, 1)), 0) << "wholly behind the camera";
}

TEST_F(OcclusionBuffer, TheManagerHandsOutSixteenBuffers)
{
    ASSERT_TRUE(eOcclusionBufferMgr::Initialize());
    std::vector<eOcclusionBuffer*> taken;
    for (int i = 0; i < eOcclusionBufferMgr::kNumBuffers; ++i)
    {
        eOcclusionBuffer* b = eOcclusionBufferMgr::AllocateBuffer();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b, eOcclusionBufferMgr::s_pBuffers[i]) << "slot order";
        EXPECT_EQ(cMemPool::GetPoolFromPtr(b), &eGeom::s_geomMgrPool);
        taken.push_back(b);
    }
    EXPECT_EQ(eOcclusionBufferMgr::AllocateBuffer(), nullptr);
    // Slot 5 gets its arrays before it is freed. As the only free slot it must be the one handed
    // out next, with the same depth pointer.
    taken[5]->Initialize(MakeCamera(320, 240));
    float* depth = taken[5]->GetDepth();
    eOcclusionBufferMgr::FreeBuffer(taken[5]);
    eOcclusionBuffer* again = eOcclusionBufferMgr::AllocateBuffer();
    EXPECT_EQ(again, taken[5]);
    EXPECT_EQ(again->GetDepth(), depth) << "the arrays stay for reuse";
    eOcclusionBufferMgr::Uninitialize();
    for (eOcclusionBuffer* slot : eOcclusionBufferMgr::s_pBuffers)
        EXPECT_EQ(slot, nullptr);
}

// The occluder's stored form inside a block.
std::vector<uint8_t> MeshBlock(uint32_t count, int vertices, bool bounds)
{
    // The count is written apart from the number of vertices, so a block can claim more than it
    // holds. Vertex i is (i, 1, 2, w) with w alternating between 0 and 1, and the bounds follow
    // the last vertex.
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.U32(count);
    for (int i = 0; i < vertices; ++i)
        w.F32(static_cast<float>(i)).F32(1.0f).F32(2.0f).F32(i % 2 ? 1.0f : 0.0f);
    if (bounds)
        w.Vec3(-1, -2, -3).Vec3(4, 5, 6);
    w.EndBlock();
    return w.Finish();
}

TEST_F(OcclusionBuffer, OccludersReadTheirVerticesAndBounds)
{
    {
        auto file = Open(MeshBlock(3, 3, true));
        cReadBlock block(*file);
        eOcclusionMesh mesh;
        ASSERT_TRUE(mesh.Read(block));
        ASSERT_EQ(mesh.m_vertices.GetSize(), 3);
        EXPECT_EQ(mesh.m_vertices[2].x, 2.0f);
        EXPECT_EQ(mesh.m_vertices[1].w, 1.0f);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mesh.m_vertices.GetData()) % 16, 0u);
        EXPECT_EQ(mesh.m_boundsMin.y, -2.0f);
        EXPECT_EQ(mesh.m_boundsMax.z, 6.0f);
    }
    struct Bad
    {
        // The blocks claim far too many vertices, claim the largest count with no data, lack the
        // bounds, or claim one vertex too many. In the last, the fourth vertex uses 16 of the 24
        // bytes of bounds and leaves too few for the bounds themselves.
        uint32_t count;
        int vertices;
        bool bounds;
    } bad[] = {{1000000, 3, true}, {0xFFFFFFFF, 0, false}, {3, 3, false}, {4, 3, true}};
    for (const Bad& b : bad)
    {
        auto file = Open(MeshBlock(b.count, b.vertices, b.bounds));
        cReadBlock block(*file);
        eOcclusionMesh mesh;
        EXPECT_FALSE(mesh.Read(block)) << b.count;
        EXPECT_EQ(mesh.m_vertices.GetSize(), 0);
    }
}

// Seeds of the occlusion fuzz target: the first byte chooses an occluder to
// read (odd) or a command script to record and run (even).
TEST_F(OcclusionBuffer, FuzzSeeds)
{
    const auto corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    std::vector<uint8_t> mesh = MeshBlock(3, 3, true);
    mesh.insert(mesh.begin(), 1);
    CheckOrWriteSeed(corpus / "fuzz_occlusion" / "mesh", mesh);
    // Script: byte 0 even, target width and height, then commands: an
    // opcode byte and its operands (see the target).
    std::vector<uint8_t> script = {0, 40, 30};
    const auto floats = [&](std::initializer_list<float> values) {
        for (float f : values)
        {
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            script.insert(script.end(), b, b + 4);
        }
    };
    script.push_back(0); // viewport
    floats({20, -15, 1, 1, 20, 15, 0, 0});
    script.push_back(1); // world to clip: the near plane at z = 1
    // Gives clip = (x, y, z - 1, z), so the third vertex of the first strip, at z = 0, falls
    // behind the near plane.
    floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0});
    script.push_back(2); // local to world
    floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    script.insert(script.end(), {3, 3, 0x40}); // a strip crossing the near plane
    floats({-2, -2, 2, 0, 2, -2, 2, 0, 0, 2, 0, 1});
    script.insert(script.end(), {3, 3, 0x7F}); // vertices far outside a volume
    floats({-1e9f, 0, 2, 0, 1e9f, 0, 2, 0, 0, 1e9f, 2, -1});
    script.insert(script.end(), {4, 200, 0x41}); // a long strip from the bytes that follow
    floats({0.5f, 0.25f, 3, 1, -0.5f, 0.25f, 2, 1, 0, -0.75f, 4, -1});
    CheckOrWriteSeed(corpus / "fuzz_occlusion" / "script", script);
}
} // namespace occlusion_buffer_test
