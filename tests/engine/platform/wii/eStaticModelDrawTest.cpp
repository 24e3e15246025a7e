// Drawing one static-model record through the graphics stand-in: which list
// is drawn, where its colours come from, the object matrix; and the global
// normal table the lists index.
#include "core/cEndian.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace eStaticModelDrawTest
{
// A power of two is exact in a float, which lets the matrix test compare the mesh's scale with
// EXPECT_EQ.
constexpr float kScale = 1.0f / 64.0f;

class StaticModelDraw : public GXRecordingTest
{
protected:
    // Both pools outlive the objects placed in them: Clear runs in the destructor's body, before
    // any member is destroyed.
    StaticModelDraw() : m_pool("draw", 4 * 1024 * 1024, 0), m_video("video", 4 * 1024 * 1024, 0)
    {
        // Readers are handed m_pool alone; the value stored under this id leads them from it to
        // the video pool.
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
    }
    ~StaticModelDraw() override { Clear(); }

    // No mesh and no lighting.
    void Clear()
    {
        // The model lets go of the record before its manager is deleted.
        m_model.SetInstanceLighting(eMeshInstanceDataManager::tRef());
        if (m_manager)
        {
            // Taken out of cManager before the delete, so that no entry there outlives the object.
            // Setting the pointer to null lets Clear run repeatedly: ColourSources calls it for
            // each case and the destructor once more.
            cManager::Remove(m_manager);
            delete m_manager;
            m_manager = nullptr;
        }
        if (m_mesh)
        {
            cManager::Remove(m_mesh);
            delete m_mesh;
            m_mesh = nullptr;
        }
    }

    // A mesh of three nodes of one list each, drawn by the model.
    void Load(uint32_t bakeMode)
    {
        // The ASSERTs below leave only this helper when they fail, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. Load overwrites m_mesh without deleting an earlier mesh; call
        // Clear before loading again.
        SceneFiles::StaticMesh m;
        m.mesh.positionScale = kScale;
        m.mesh.bakeMode = bakeMode;
        m.layout = SceneFiles::GridStaticMesh(3, kScale);
        ObjectFileWriter w;
        SceneFiles::StaticMeshBlock(w, m);
        m_mesh = static_cast<eStaticMesh*>(eStaticMesh::New(&m_pool, nullptr));
        ASSERT_TRUE(m_mesh->Read(*m_files.Open(w), &m_pool));
        // The mesh is registered before the template receives a handle to it.
        ASSERT_TRUE(cManager::Add(m_mesh));
        m_template.SetMesh(cHandleT<eMesh>(m_mesh));
        m_model.SetTemplatePointer(&m_template);
        m_vis = m_mesh->GetVisData();
        ASSERT_NE(m_vis, nullptr);
    }

    // A lighting object with one record of rigidCount colours (none when
    // negative), claimed by the model.
    void Light(int rigidCount)
    {
        // Needs the same care as Load: it overwrites m_manager, and a failed ASSERT ends only the
        // helper.
        m_manager = new (&m_pool) eMeshInstanceDataManager(nullptr);
        SceneFiles::Lighting lighting;
        SceneFiles::InstanceData entry;
        // A count of 0 still stores a colour block, an empty one; only a negative count stores a
        // record with no block at all.
        entry.hasColors = rigidCount >= 0;
        entry.rigid.assign(rigidCount > 0 ? rigidCount : 0, 0x1234);
        lighting.entries = {entry};
        ObjectFileWriter w;
        SceneFiles::LightingBlock(w, lighting);
        ASSERT_TRUE(m_manager->Read(*m_files.Open(w), &m_pool));
        ASSERT_TRUE(cManager::Add(m_manager));
        // The reference pairs the manager with the sub-handle of entry 0. The stale case keeps the
        // manager and alters just this sub-handle.
        m_model.SetInstanceLighting(eMeshInstanceDataManager::tRef(m_manager, m_manager->GetEntry(0)->m_nSubHandle));
    }

    // Draws the model once with key as the tie-break value and returns the calls recorded since
    // Mark. With changes left at 0 the draw is told of no new template or object.
    std::vector<GXCall> Draw(uint32_t key, uint32_t changes = 0)
    {
        Mark();
        eDrawContext::eInfo info{};
        info.m_nTieBreak = key;
        info.m_fOpacity = 1.0f;
        eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 1, 0, nullptr, changes);
        m_model.Draw(m_dc, m_camera, info, state);
        return Since(true);
    }

    // The colour array the draw set: its base and stride.
    static std::pair<const uint8_t*, uint32_t> ColorArray(const std::vector<GXCall>& calls)
    {
        // Searched from the end, because the last array set for an attribute is the one in force
        // when the list is drawn. A null base means that no colour array was set.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->id == kGXCallSetArray && it->U(0) == GX_VA_CLR0)
                return {static_cast<const uint8_t*>(it->P(1)), it->U(2)};
        return {nullptr, 0};
    }

    // A test fixture used as a plain member: the empty TestBody makes the class concrete, and the
    // using line opens up Open to the tests.
    struct Files : ObjectFileFixture
    {
        void TestBody() override {}
        using ObjectFileFixture::Open;
    } m_files;
    cDynamicMemPool m_pool;
    cDynamicMemPool m_video;
    // Owned by the fixture through a raw pointer, allocated from m_pool and deleted in Clear.
    eStaticMesh* m_mesh = nullptr;
    // Comes from m_mesh and is fetched again by each Load, since Clear deletes the mesh it came
    // from.
    const eStaticMeshVisData* m_vis = nullptr;
    eMeshInstanceDataManager* m_manager = nullptr;
    eStaticModelTemplate m_template;
    eStaticModel m_model;
    eCamera m_camera;
};

// The key's upper half picks a group and its lower half counts on from that group's first list.
// With three groups of one list each, 0x00010001 starts at list 1 and goes one further, to list 2.
// 0x00020001 would be list 3, which does not exist, so nothing is drawn. The lower half is thus
// bounded by all the lists and not by its own group.
TEST_F(StaticModelDraw, TheKeyPicksTheList)
{
    ASSERT_NO_FATAL_FAILURE(Load(1));
    const struct Case
    {
        uint32_t key;
        int list; // -1: nothing drawn
    } cases[] = {
        {0x00000000u, 0}, {0x00010000u, 1}, {0x00020000u, 2}, {0x00000001u, 1}, {0x00010001u, 2},
        {0x80000000u, -1}, {0x80010000u, -1}, // bit 31 draws nothing
        {0x00030000u, -1},                    // a group past the groups
        {0x00020001u, -1}, {0x0000FFFFu, -1}, // a list past the lists
    };
    for (const Case& c : cases)
    {
        const std::vector<GXCall> calls = Draw(c.key);
        const GXCall* call = Last(calls, kGXCallCallDisplayList);
        if (c.list < 0)
        {
            EXPECT_EQ(call, nullptr) << std::hex << c.key;
            continue;
        }
        ASSERT_NE(call, nullptr) << std::hex << c.key;
        EXPECT_EQ(call->P(0), m_vis->m_triLists[c.list].m_pDisplayList) << std::hex << c.key;
        EXPECT_EQ(Count(calls, kGXCallDraw), 1);
        // Keeps the last position array set, the one the list is drawn with.
        const GXCall* pos = nullptr;
        for (const GXCall& k : calls)
            if (k.id == kGXCallSetArray && k.U(0) == GX_VA_POS)
                pos = &k;
        ASSERT_NE(pos, nullptr);
        // The base is moved on by 6 for each vertex ahead of the list's first one, instead of
        // staying at the start of the mesh's positions.
        EXPECT_EQ(pos->P(1), m_vis->m_pPositions + 6 * m_vis->m_triLists[c.list].m_nFirstVertex);
    }
}

TEST_F(StaticModelDraw, ColourSources)
{
    enum Source
    {
        kMesh,
        kBaked,
        kGrey
    };
    // The first case has a usable record and still takes the mesh's colours, so bake mode 1
    // overrules the record. In mode 2 the record must be found, have colours and have enough of
    // them: 18 will do, 17 falls back to grey for the whole draw.
    const struct Case
    {
        const char* what;
        uint32_t bakeMode;
        int rigid; // -1: a record without colours, -2: no record
        bool stale;
        Source source;
    } cases[] = {
        {"own colours", 1, 18, false, kMesh},
        {"baked per instance", 2, 18, false, kBaked},
        {"a record without colours", 2, -1, false, kGrey},
        {"no record", 2, -2, false, kGrey},
        {"a stale sub-handle", 2, 18, true, kGrey},
        {"a record shorter than the mesh's colours", 2, 17, false, kGrey},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Load and Light replace the raw pointers, so the previous case's objects have to go
        // first.
        Clear();
        ASSERT_NO_FATAL_FAILURE(Load(c.bakeMode));
        if (c.rigid != -2)
        {
            ASSERT_NO_FATAL_FAILURE(Light(c.rigid));
        }
        if (c.stale)
        {
            const eMeshInstanceDataManager::tRef& ref = m_model.GetInstanceLighting();
            // Flipping one bit gives a sub-handle that no longer matches the record, while the
            // manager itself is still valid.
            m_model.SetInstanceLighting(eMeshInstanceDataManager::tRef(
                m_manager, cSubHandleT<eMeshInstanceData>(static_cast<uint32_t>(ref.GetSubHandle()) ^ 0x20000u)));
        }
        // Group 1 draws list 1, so the list's first vertex takes part in the expected colour
        // address.
        const std::vector<GXCall> calls = Draw(0x00010000u);
        ASSERT_NE(Last(calls, kGXCallCallDisplayList), nullptr);
        const auto [base, stride] = ColorArray(calls);
        ASSERT_NE(base, nullptr);
        const int first = m_vis->m_triLists[1].m_nFirstVertex;
        switch (c.source)
        {
        case kMesh:
            EXPECT_EQ(base, m_vis->m_pColors + 2 * first);
            EXPECT_EQ(stride, 2u);
            break;
        case kBaked:
            // The record's colours are laid out like the mesh's: 2 bytes each, offset by the same
            // first vertex.
            EXPECT_EQ(base, m_manager->GetEntry(0)->GetColors()->m_pRigid + 2 * first);
            EXPECT_EQ(stride, 2u);
            break;
        case kGrey:
            // A stride of 0 makes every index read the same single colour, so no first-vertex
            // offset applies and the length of the mesh does not matter.
            EXPECT_EQ(cLoadBE16(base), 0x8410u);
            EXPECT_EQ(stride, 0u);
            break;
        }
    }
}

TEST_F(StaticModelDraw, TheObjectMatrixFollowsTheFlags)
{
    ASSERT_NO_FATAL_FAILURE(Load(1));
    eGeom::eGeomDrawState& drawState = m_model.GetGeomDrawState();
    drawState.m_localToWorld = mOCS::Identity();
    drawState.m_localToWorld.position.Set(5.0f, 6.0f, 7.0f);
    drawState.m_fScale = 2.0f;
    // A scale of 2 with only the x flag set: the right row becomes (2, 0, 0) and the other two
    // rows stay at unit length.
    drawState.m_nGeomFlags = eGeom::kFlagActive | eGeom::kFlagScaleX;
    mOCS cameraFrame = mOCS::Identity();
    cameraFrame.position.Set(-1.0f, -2.0f, -3.0f);
    m_camera.SetCameraToWorld(cameraFrame, true, false);

    // Both changes are announced, as this draw is checked for the mesh's position scale as well as
    // the object's frame.
    Draw(0, eDrawContext::kChangeTemplate | eDrawContext::kChangeObject);
    const mOCS& frame = m_dc.m_localToWorldFrame;
    EXPECT_EQ(frame.position, mVec3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(frame.basis.right, mVec3(2.0f, 0.0f, 0.0f)) << "only the x row is scaled";
    EXPECT_EQ(frame.basis.forward, mVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(frame.basis.up, mVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_dc.m_fixedPointInvScale[0].x, kScale) << "positions scaled by the mesh";

    // The object's own position (5, 6, 7) is still set but gives way to the camera's (-1, -2, -3).
    // The scale now reaches the up row too.
    drawState.m_nGeomFlags = eGeom::kFlagActive | eGeom::kFlagViewerCentred | eGeom::kFlagScaleAxes;
    Draw(0, eDrawContext::kChangeObject);
    EXPECT_EQ(m_dc.m_localToWorldFrame.position, mVec3(-1.0f, -2.0f, -3.0f)) << "the sky follows the camera";
    EXPECT_EQ(m_dc.m_localToWorldFrame.basis.up, mVec3(0.0f, 0.0f, 2.0f));
}

// A frequency-5 sphere built on an icosahedron has 10 * 5 * 5 + 2 = 252 points, so index 251 is
// the last. Entry 0 is the pole, and entry 10 an icosahedron corner at z = 1 / sqrt(5).
TEST(NormalTable, AFrequencyFiveGeodesicSphere)
{
    const eNormalTable::eEntry* t = eNormalTable::s_normalTable;
    const struct
    {
        int index;
        float x, y, z;
    } given[] = {{0, 0.0f, 0.0f, 1.0f}, {10, 0.276393f, 0.850651f, 0.447214f}, {251, -0.995273f, 0.0f, -0.097119f}};
    for (const auto& g : given)
    {
        EXPECT_NEAR(t[g.index].x, g.x, 1e-5f) << g.index;
        EXPECT_NEAR(t[g.index].y, g.y, 1e-5f) << g.index;
        EXPECT_NEAR(t[g.index].z, g.z, 1e-5f) << g.index;
    }
    // Neighbours on the sphere are at least about 10 degrees apart.
    const float closest = std::cos(9.0f * 3.14159265f / 180.0f);
    for (int i = 0; i < eNormalTable::kNumNormals; ++i)
    {
        const float length = std::sqrt(t[i].x * t[i].x + t[i].y * t[i].y + t[i].z * t[i].z);
        EXPECT_NEAR(length, 1.0f, 1e-6f) << i;
        // Starting at i + 1 visits each pair once and leaves out a normal against itself, whose
        // product of 1 would fail. A duplicated entry fails for that same reason.
        for (int j = i + 1; j < eNormalTable::kNumNormals; ++j)
            ASSERT_LT(t[i].x * t[j].x + t[i].y * t[j].y + t[i].z * t[j].z, closest) << i << " " << j;
        // The image holds 16 bytes per entry as big-endian floats, x at byte 0 and z at byte 8;
        // they must equal the table exactly.
        const uint8_t* image = eNormalTable::s_normalTableImage + 16 * i;
        EXPECT_EQ(cLoadBEFloat(image), t[i].x);
        EXPECT_EQ(cLoadBEFloat(image + 8), t[i].z);
    }
}
} // namespace eStaticModelDrawTest
