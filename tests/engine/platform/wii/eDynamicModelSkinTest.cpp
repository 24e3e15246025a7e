// Skinning animated models on the processor into the per-frame cache, and
// drawing their records: skinned output against a double-precision
// reference, the cache's ranges and frame stamps, and what one record draws
// (level of detail, matrices, colours) through the graphics stand-in.
#include "core/cEndian.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/config/eConfigBase.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eSkinnedVertexCache.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tools/objectfile/ModelFiles.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace eDynamicModelSkinTest
{
using namespace ModelFiles;

// Load gives its skeleton this many bones and Palette returns one matrix for each, so a bone index
// in a test vertex must stay in 0 to 3 unless the test brings its own mesh.
constexpr int kBones = 4;
// Stored positions are 64ths of a unit: an x of 640 stands for 10 units.
constexpr float kPositionScale = 1.0f / 64.0f;
// The skinned output has 256 steps to the unit, so a signed 16-bit result ends at 32767 / 256,
// just under 128 units. Whatever a bone places farther out saturates.
constexpr float kOutputScale = 256.0f;

// A bone's matrix: rotations about z and x, a uniform scale and a
// translation.
mMatrix4 Bone(float angleZ, float angleX, float scale, const mVec3& t)
{
    // Vectors are rows multiplied from the left, so the translation sits in row 3 and a point
    // becomes x * row 0 + y * row 1 + z * row 2 + row 3. Skinned relies on this same layout.
    const float cz = std::cos(angleZ), sz = std::sin(angleZ), cx = std::cos(angleX), sx = std::sin(angleX);
    mMatrix4 m;
    m.row[0].Set(cz * scale, sz * cx * scale, sz * sx * scale, 0.0f);
    m.row[1].Set(-sz * scale, cz * cx * scale, cz * sx * scale, 0.0f);
    m.row[2].Set(0.0f, -sx * scale, cx * scale, 0.0f);
    m.row[3].Set(t.x, t.y, t.z, 1.0f);
    return m;
}

// Bone 3 moves far: a weight on it that is not exactly 0 shows.
std::vector<mMatrix4> Palette()
{
    // Bone 3 is 10,000 units off on each axis. A stray weight of only 1/255 on it would move a
    // vertex by about 39 units, or some 10,000 output steps, against a tolerance of one step.
    return {Bone(0.3f, 0.0f, 1.0f, mVec3(1.0f, -2.0f, 0.5f)), Bone(-1.1f, 0.7f, 1.25f, mVec3(-3.0f, 0.25f, 4.0f)),
            Bone(2.0f, -0.4f, 0.8f, mVec3(0.0f, 6.5f, -1.5f)), Bone(0.0f, 0.0f, 1.0f, mVec3(1e4f, -1e4f, 1e4f))};
}

// The normal is in 64ths, so 64 along one axis is unit length. The s value and the colour are
// derived from x only to give the vertices some variety; the mask keeps s in 0 to 2047 for a
// negative x too.
SkinVertex Vertex(int16_t x, int16_t y, int16_t z, int8_t nx, int8_t ny, int8_t nz,
                  std::vector<std::pair<uint8_t, uint8_t>> weights)
{
    SkinVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.nx = nx;
    v.ny = ny;
    v.nz = nz;
    v.s = static_cast<int16_t>(x & 0x7FF);
    v.color = static_cast<uint16_t>(0x1000 + x);
    v.weights = std::move(weights);
    return v;
}

// count vertices, in weight sections of about 40%, 40%, 15% and 5% (bones 0
// to 2 only), with pseudo-random positions and normals; one vertex far out
// so that its output saturates.
SkinGroup MixedGroup(int count)
{
    SkinGroup group;
    // The fixed seed makes the sequence the same on every run, and the unsigned arithmetic may
    // wrap without harm.
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        // The result lies in -range to range, both included: for 90 the remainder is 0 to 180,
        // less 90. The low eight bits are dropped because they repeat with short periods in a
        // generator of this kind.
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(2 * range + 1)) - range;
    };
    for (int i = 0; i < count; ++i)
    {
        // Splits the vertices into twentieths. With a count of 200, vertices 0 to 79 get one
        // weight, 80 to 159 two, 160 to 189 three and 190 to 199 four.
        const int band = i * 20 / count;
        // Three vertices in a row share their first bone, which gives the one-weight section runs
        // longer than one. Vertices 0 to 2 get bone 0 and 3 to 5 bone 1; k steps on to the other
        // bones without reaching bone 3.
        const auto bone = [&](int k) { return static_cast<uint8_t>((i / 3 + k) % 3); };
        std::vector<std::pair<uint8_t, uint8_t>> weights;
        // The sums need not be 255: two weights give 10 to 190 plus 77, so 87 to 267. The
        // reference uses the stored weights without normalising them. With four weights the last
        // is listed as 0, but the reference gives it what the first three leave of 1.
        if (band < 8)
            weights = {{bone(0), 255}};
        else if (band < 16)
            weights = {{bone(0), static_cast<uint8_t>(100 + next(90))}, {bone(1), 77}};
        else if (band < 19)
            weights = {{bone(0), 120}, {bone(1), static_cast<uint8_t>(60 + next(50))}, {bone(2), 40}};
        else
            weights = {{bone(0), 90}, {bone(1), 50}, {bone(2), static_cast<uint8_t>(40 + next(30))}, {bone(1), 0}};
        // Positions within 2000 / 64 = 31.25 units on each axis stay inside the output range under
        // bones 0 to 2, so an ordinary vertex does not saturate.
        group.vertices.push_back(Vertex(static_cast<int16_t>(next(2000)), static_cast<int16_t>(next(2000)),
                                        static_cast<int16_t>(next(2000)), static_cast<int8_t>(next(64)),
                                        static_cast<int8_t>(next(64)), static_cast<int8_t>(next(64)), weights));
    }
    // Needs a count of at least 2. Vertex 1 has its whole weight on bone 0, whose small turn about
    // z still leaves more than 450 units along x, far beyond the 128 that fit.
    group.vertices[1].x = 32000; // 500 units out: saturates
    // Weights 0-2 summing to 255: the fourth, on the far bone, is 0.
    group.vertices.push_back(Vertex(640, -320, 128, 64, 0, 0, {{0, 85}, {1, 85}, {2, 85}, {3, 0}}));
    std::vector<std::array<uint16_t, 3>> triangles;
    // Takes the vertices three by three and leaves out an incomplete last triple. A count of 200
    // plus the vertex added above makes 201, so 67 triangles use every vertex once. Adding 2 to i,
    // rather than subtracting from the size, avoids unsigned wrap-around for a tiny group.
    for (size_t i = 0; i + 2 < group.vertices.size(); i += 3)
        triangles.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
    group.lists = {{triangles}};
    return group;
}

// n one-weight vertices on bone 0 with lists of the given levels each.
SkinGroup SmallGroup(int n, int lists, int levels)
{
    SkinGroup group;
    // The vertices lie one unit apart along x, 64 steps of 1/64.
    for (int i = 0; i < n; ++i)
        group.vertices.push_back(Vertex(static_cast<int16_t>(64 * i), 0, 0, 0, 0, 64, {{0, 255}}));
    std::vector<std::vector<std::array<uint16_t, 3>>> lods;
    // Each level has one triangle, with a third corner that changes by level but stays below n:
    // for 6 vertices, level 0 is 0, 1, 2 and level 1 is 0, 1, 3. n must be at least 3, or the
    // remainder divides by zero.
    for (int l = 0; l < levels; ++l)
        lods.push_back({{0, 1, static_cast<uint16_t>(2 + l % (n - 2))}});
    // Every list gets a copy of the same levels.
    group.lists.assign(lists, lods);
    return group;
}

SceneFiles::StaticVertex Rigid(int16_t x, int16_t y, uint8_t normal)
{
    // x * 8 must still fit 16 bits, so x has to stay within -4096 to 4095.
    return {x, y, 0, static_cast<int16_t>(x * 8), 0, 0xF800, normal};
}

// Fixture that skins and draws one model against a private cache and configuration. A test calls
// Load, optionally Light, then Skin to fill the cache and Draw to record the graphics calls, which
// Array and Called search. Load stores new raw pointers without freeing the old ones, so a test
// that loads twice must call Clear in between.
class SkinnedModel : public GXRecordingTest
{
protected:
    SkinnedModel() : m_pool("skin", 4 * 1024 * 1024, 0), m_video("skin video", 4 * 1024 * 1024, 0)
    {
        // Registers the second pool with the first under the video pool's id, so that code holding
        // only m_pool can find it.
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
    }

    void SetUp() override
    {
        GXRecordingTest::SetUp();
        m_savedConfig = eConfigBase::s_pInstance;
        m_savedFrame = eVideo::s_nCurFrame;
        // The configuration has to be in place before Initialize, which takes the cache's capacity
        // from it. Frame 1000 is the number the tests expect in the upper half of the stamps.
        eConfigBase::s_pInstance = &m_config;
        eVideo::s_nCurFrame = 1000;
        ASSERT_TRUE(eSkinnedVertexCache::Initialize());
    }

    void TearDown() override
    {
        // The model, lighting and mesh go while the cache and the test's configuration still
        // exist; only then are the saved globals put back for the next test.
        Clear();
        eSkinnedVertexCache::Uninitialize();
        eConfigBase::s_pInstance = m_savedConfig;
        eVideo::s_nCurFrame = m_savedFrame;
        GXRecordingTest::TearDown();
    }

    void Clear()
    {
        // The model goes first because it refers to the lighting record and, through the template,
        // to the mesh. Both are taken out of the manager before they are deleted, so that no
        // handle can look up a dead object. Nulling the pointers makes a second Clear harmless.
        m_model.reset();
        if (m_manager)
        {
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

    // A mesh of one state with these skin groups and rigid groups (one list
    // each on node 2, of two levels), drawn by a new model.
    void Load(std::vector<SkinGroup> skins, int rigidGroups = 0, uint32_t bakeMode = 2)
    {
        VisualState state;
        state.skinGroups = std::move(skins);
        // One triangle serves both rigid levels; the tests tell the levels apart by the address of
        // their display lists.
        const SceneFiles::StaticTriangle a{Rigid(0, 0, 0), Rigid(64, 0, 10), Rigid(0, 64, 251)};
        RigidList arm;
        arm.node = 2;
        arm.lods = {{a}, {a}};
        state.objectGroups.assign(rigidGroups, {arm});
        DynamicMesh m;
        // Skin groups and rigid groups are both addressed by the same group number in a draw key,
        // so the count has to cover the longer of the two.
        m.mesh.materialGroups = static_cast<uint32_t>(std::max(state.skinGroups.size(), state.objectGroups.size()));
        m.mesh.positionScale = kPositionScale;
        m.mesh.skinnedOutputScale = kOutputScale;
        m.mesh.bakeMode = bakeMode;
        m.consoleVersion = 1;
        m.skeleton = ChainSkeleton(4, kBones);
        m.visual = BuildDynamicMeshVisual({state});
        m_mesh = ReadMesh(m);
        // A fatal assertion only returns from Load itself, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(m_mesh, nullptr);
        m_vis = m_mesh->GetDrawData();
        ASSERT_NE(m_vis, nullptr);
        ASSERT_EQ(m_vis->m_states.GetSize(), 1);
        // The order matters: Reset sizes the draw state, such as the bone palette, by the mesh it
        // finds through the template, so the template needs its mesh first and the model its
        // template.
        m_template.SetMesh(cHandleT<eMesh>(m_mesh));
        m_model = std::make_unique<eDynamicModel>();
        m_model->SetTemplatePointer(&m_template);
        m_model->Reset(&m_pool, true);
    }

    // The mesh block read into a new registered mesh; null when it does not
    // read.
    eDynamicMesh* ReadMesh(const DynamicMesh& m)
    {
        ObjectFileWriter w;
        DynamicMeshBlock(w, m);
        auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(&m_pool, nullptr));
        // Registration is tried only for a mesh that read correctly. On either failure the mesh is
        // deleted here; on success the caller owns it and must remove it from the manager before
        // deleting it.
        if (!mesh->Read(*m_files.Open(w), &m_pool) || !cManager::Add(mesh))
        {
            delete mesh;
            return nullptr;
        }
        return mesh;
    }

    // A lighting record with skinned colours (none when negative), claimed
    // by the model.
    void Light(int skinnedCount)
    {
        // Needs a model from Load. The manager is stored in the member before anything can fail,
        // so that Clear still frees it when an assertion leaves early.
        m_manager = new (&m_pool) eMeshInstanceDataManager(nullptr);
        SceneFiles::Lighting lighting;
        SceneFiles::InstanceData entry;
        // Three kinds of record: -1 has no colours at all, 0 has colours but an empty skinned
        // array, and a positive count gives that many entries.
        entry.hasColors = skinnedCount >= 0;
        entry.rigid.assign(16, 0x1234);
        entry.skinned.assign(skinnedCount > 0 ? skinnedCount : 0, 0x5678);
        lighting.entries = {entry};
        ObjectFileWriter w;
        SceneFiles::LightingBlock(w, lighting);
        ASSERT_TRUE(m_manager->Read(*m_files.Open(w), &m_pool));
        ASSERT_TRUE(cManager::Add(m_manager));
        m_model->SetInstanceLighting(eMeshInstanceDataManager::tRef(m_manager, m_manager->GetEntry(0)->m_nSubHandle));
    }

    const eDynamicMeshSkinTriList& SkinList(int group, int list = 0) const
    {
        return m_vis->m_states[0].m_skinLists[group][list];
    }

    // Skins the group when it needs it; whether it did.
    bool Skin(int group)
    {
        // True means only that SkinVertices was called. A group that finds no room in the cache
        // also returns true here, and its stamp then stays as it was.
        if (!m_model->NeedsSkinning(0, group))
            return false;
        m_model->SkinVertices(0, group, m_palette.data());
        return true;
    }

    // The upper 16 bits hold the frame number and the lower 16 the group's first vertex in the
    // cache: 1000 << 16 | 12 is frame 1000, starting at vertex 12.
    uint32_t Stamp(int group) const { return m_model->GetSkinningFrameStamps()[0][group].m_nStamp; }

    std::vector<GXCall> Draw(uint32_t key, int vertexFormat, uint32_t changes = 0)
    {
        // Mark and Since bracket the draw, so the result holds this draw's calls and none from
        // earlier ones.
        Mark();
        eDrawContext::eInfo info{};
        // The top two bits of the key select the level of detail and the low bits the group, so 1
        // << 30 is level 1 of group 0. Vertex format 1 draws the rigid lists and 2 the skinned
        // ones.
        info.m_nTieBreak = key;
        info.m_nVertexFormat = static_cast<uint8_t>(vertexFormat);
        info.m_fOpacity = 0.5f;
        eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 1, 0, nullptr, changes);
        m_model->Draw(m_dc, m_camera, info, state);
        return Since(true);
    }

    // The array the draw set last for the attribute: its base and stride.
    static std::pair<const uint8_t*, uint32_t> Array(const std::vector<GXCall>& calls, uint32_t attribute)
    {
        // Searches backwards because an attribute can be set more than once in a draw and the last
        // setting is the one in force. An attribute that was not set gives a null base.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->id == kGXCallSetArray && it->U(0) == attribute)
                return {static_cast<const uint8_t*>(it->P(1)), it->U(2)};
        return {nullptr, 0};
    }

    // The display lists called, in order.
    static std::vector<const void*> Called(const std::vector<GXCall>& calls)
    {
        std::vector<const void*> lists;
        for (const GXCall& c : calls)
            if (c.id == kGXCallCallDisplayList)
                lists.push_back(c.P(0));
        return lists;
    }

    // The file fixture is itself a test class, so it needs a body before it can be a plain member;
    // the using declaration makes its Open callable from here.
    struct Files : ObjectFileFixture
    {
        void TestBody() override {}
        using ObjectFileFixture::Open;
    } m_files;
    // Members are destroyed in reverse order, so the pools must stay declared above the template
    // and the model to outlive them.
    cDynamicMemPool m_pool;
    cDynamicMemPool m_video;
    eConfigBase m_config;
    eConfigBase* m_savedConfig = nullptr;
    int32_t m_savedFrame = 0;
    eDynamicMesh* m_mesh = nullptr;
    // Points into m_mesh and is stale as soon as Clear deletes that mesh, until the next Load sets
    // it again.
    const eDynamicMeshVisData* m_vis = nullptr;
    eMeshInstanceDataManager* m_manager = nullptr;
    eDynamicModelTemplate m_template;
    std::unique_ptr<eDynamicModel> m_model;
    std::vector<mMatrix4> m_palette = Palette();
    eCamera m_camera;
};

// The same formulas in double: the vertex as each bone places it, blended
// by the stored weights (a fourth the rest of 1), truncated and saturated.
struct Reference
{
    int16_t position[3];
    int8_t normal[3];
};

Reference Skinned(const eDynamicMeshSkinVertex& v, const std::vector<std::pair<int, double>>& weights,
                  const std::vector<mMatrix4>& palette)
{
    double p[3] = {}, n[3] = {};
    for (const auto& [bone, w] : weights)
    {
        // The translation is blended along with the rest of the matrix, so weights that do not sum
        // to 1 also scale the bones' offsets.
        const mMatrix4& m = palette[bone];
        for (int i = 0; i < 3; ++i)
        {
            const double x = v.m_position[0] * double(kPositionScale), y = v.m_position[1] * double(kPositionScale),
                         z = v.m_position[2] * double(kPositionScale);
            p[i] += w * (x * m.row[0][i] + y * m.row[1][i] + z * m.row[2][i] + m.row[3][i]);
            // Normals skip the translation and are not brought back to unit length: under bone 1,
            // with its scale of 1.25, a stored length of 64 comes out as about 80.
            n[i] += w * (v.m_normal[0] / 64.0 * m.row[0][i] + v.m_normal[1] / 64.0 * m.row[1][i] +
                         v.m_normal[2] / 64.0 * m.row[2][i]);
        }
    }
    Reference r;
    for (int i = 0; i < 3; ++i)
    {
        // An x of 500 units gives 128,000 steps, which is stored as 32767.
        r.position[i] = cSaturate<int16_t>(p[i] * kOutputScale);
        r.normal[i] = cSaturate<int8_t>(n[i] * 64.0);
    }
    return r;
}

TEST_F(SkinnedModel, SkinningMatchesADoubleReference)
{
    ASSERT_NO_FATAL_FAILURE(Load({MixedGroup(200)}));
    const eDynamicMeshSkinTriList& list = SkinList(0);
    // Makes sure that the one-weight and the four-weight sections both have something to check,
    // since an empty section would pass unnoticed.
    ASSERT_GT(list.m_nWeightCounts[0], 1);
    ASSERT_GT(list.m_nWeightCounts[3], 1);
    // Every vertex of a run uses the run's bone, whatever its own bone byte.
    auto* vertices = const_cast<eDynamicMeshSkinVertex*>(m_vis->m_skinVertices.GetData()) + list.m_nFirstSkinVertex;
    ASSERT_GE(vertices[0].GetRunLength(), 2);
    // Gives the second vertex of the first run another valid bone. Code that read the byte from
    // each vertex instead of from the head of the run would then place this vertex visibly wrong.
    vertices[1].m_nBone0 = static_cast<uint8_t>((vertices[0].m_nBone0 + 1) % 3);

    ASSERT_TRUE(Skin(0));
    const uint32_t offset = Stamp(0) & 0xFFFFu;
    EXPECT_EQ(Stamp(0) >> 16, 1000u);
    EXPECT_EQ(offset, 0u);
    // The stamp's offset counts vertices: a position takes 6 bytes, three 16-bit values, and a
    // normal takes 3.
    const uint8_t* positions = eSkinnedVertexCache::GetPositions() + 6 * offset;
    const int8_t* normals = reinterpret_cast<const int8_t*>(eSkinnedVertexCache::GetNormals()) + 3 * offset;

    // The sections lie one after another in the same order in the source and in the cache, so a
    // single index serves both and is not reset between sections.
    int index = 0;
    int runLeft = 0;
    int runBone = 0;
    bool sawSaturated = false;
    bool sawFarBone = false;
    for (int section = 0; section < 4; ++section)
    {
        for (int k = 0; k < list.m_nWeightCounts[section]; ++k, ++index)
        {
            SCOPED_TRACE(testing::Message() << "section " << section << " vertex " << k);
            const eDynamicMeshSkinVertex& v = vertices[index];
            std::vector<std::pair<int, double>> weights;
            if (section == 0)
            {
                // Only the vertex at the head of a run has its length and bone read. With a length
                // of 3 at vertex 0, vertices 1 and 2 reuse that bone and the next head is vertex
                // 3.
                if (runLeft == 0)
                {
                    runLeft = v.GetRunLength();
                    runBone = v.m_nBone0;
                }
                --runLeft;
                weights = {{runBone, 1.0}};
            }
            else
            {
                const int bones[4] = {v.m_nBone0, v.m_nBone1, v.m_nBone2, v.m_nBone3};
                double sum = 0;
                // At most three weights are read as stored: section 1 uses two, and sections 2 and
                // 3 use three. The fourth bone of section 3 gets 1 minus their sum, so 85, 85 and
                // 85 leave it nothing.
                for (int b = 0; b < std::min(section + 1, 3); ++b)
                {
                    weights.emplace_back(bones[b], v.m_nWeights[b] / 255.0);
                    sum += v.m_nWeights[b] / 255.0;
                }
                if (section == 3)
                    weights.emplace_back(bones[3], 1.0 - sum);
                // MixedGroup puts bone 3 on a single vertex, so meeting it here proves that this
                // vertex was among those compared.
                sawFarBone = sawFarBone || (section == 3 && bones[3] == 3);
            }
            const Reference r = Skinned(v, weights, m_palette);
            for (int i = 0; i < 3; ++i)
            {
                // The cache holds big-endian values, as the graphics hardware reads them, so they
                // are loaded byte by byte rather than through a host pointer.
                const int16_t got = static_cast<int16_t>(cLoadBE16(positions + 6 * index + 2 * i));
                // Both sides truncate, so a tiny rounding difference around a whole number can
                // come out one step apart: 4.9999 becomes 4 and 5.0001 becomes 5.
                EXPECT_LE(std::abs(got - r.position[i]), 1) << "position " << i;
                EXPECT_LE(std::abs(normals[3 * index + i] - r.normal[i]), 1) << "normal " << i;
                sawSaturated = sawSaturated || got == 32767 || got == -32768;
            }
        }
    }
    EXPECT_EQ(index, list.GetNumVertices());
    EXPECT_TRUE(sawSaturated);
    EXPECT_TRUE(sawFarBone) << "the vertex whose first three weights make 1 was skinned";
    EXPECT_FALSE(m_model->NeedsSkinning(0, 0)) << "skinned once a frame";
}

TEST_F(SkinnedModel, GroupsTakeRangesThatFitAndStampTheWholeFrame)
{
    // SetUp has already built the cache from the default configuration, so a new capacity takes
    // effect only through another Initialize.
    m_config.m_nSkinnedVertexCacheSize = 20;
    ASSERT_TRUE(eSkinnedVertexCache::Initialize());
    ASSERT_NO_FATAL_FAILURE(Load({SmallGroup(12, 1, 1), SmallGroup(12, 1, 1), SmallGroup(6, 1, 1)}));

    ASSERT_TRUE(Skin(0));
    EXPECT_EQ(Stamp(0), 1000u << 16 | 0u);
    // 12 more do not fit the 8 left: neither skinned nor drawn, its stamp
    // unchanged; the next group, which fits, is.
    ASSERT_TRUE(Skin(1));
    EXPECT_TRUE(m_model->NeedsSkinning(0, 1));
    EXPECT_EQ(m_model->GetSkinningFrameStamps()[0][1].m_nFrame, -1);
    EXPECT_TRUE(Called(Draw(1, 2)).empty());
    ASSERT_TRUE(Skin(2));
    EXPECT_EQ(Stamp(2), 1000u << 16 | 12u);
    // The refused group took no space: 12 vertices of group 0 and 6 of group 2 make 18.
    EXPECT_EQ(eSkinnedVertexCache::s_nNext, 18);
    const std::vector<GXCall> calls = Draw(2, 2);
    EXPECT_EQ(Called(calls), std::vector<const void*>{SkinList(2).m_displayLists[0].m_pData});
    // Group 2 starts at vertex 12, hence 12 * 6 = 72 bytes into the positions and 12 * 3 = 36 into
    // the normals.
    EXPECT_EQ(Array(calls, GX_VA_POS), std::make_pair<const uint8_t*>(eSkinnedVertexCache::GetPositions() + 72, 6u));
    EXPECT_EQ(Array(calls, GX_VA_NRM), std::make_pair<const uint8_t*>(eSkinnedVertexCache::GetNormals() + 36, 3u));
    // A second ask in the frame: already skinned.
    EXPECT_FALSE(m_model->NeedsSkinning(0, 0));
    EXPECT_FALSE(m_model->NeedsSkinning(0, 2));
    EXPECT_FALSE(m_model->NeedsSkinning(0, 3)) << "no such group";

    // The flip swaps the buffers and empties the new one.
    uint8_t* const first = eSkinnedVertexCache::GetPositions();
    // The flip and the frame counter are separate steps that the test carries out by hand; the
    // stamps age by the counter, while the free space comes from the flip.
    eSkinnedVertexCache::Flip();
    ++eVideo::s_nCurFrame;
    EXPECT_NE(eSkinnedVertexCache::GetPositions(), first);
    EXPECT_EQ(eSkinnedVertexCache::s_nNext, 0);
    EXPECT_TRUE(Called(Draw(2, 2)).empty()) << "last frame's range is not drawn";
    // Group 1, refused in the last frame, now comes first in an empty cache and gets offset 0.
    EXPECT_TRUE(Skin(1));
    EXPECT_EQ(Stamp(1), 1001u << 16 | 0u);

    // 65,536 flips on, the 16-bit frame number is back to the stamp's, yet
    // the group is stale: skinned again, not drawn before.
    for (int i = 0; i < 65536; ++i)
    {
        eSkinnedVertexCache::Flip();
        ++eVideo::s_nCurFrame;
    }
    // The stamp says 1001 and the counter now stands at 66,537, whose low 16 bits are 1001 as
    // well. Only the full frame number kept beside the stamp can tell the two frames apart.
    EXPECT_EQ(Stamp(1) >> 16, static_cast<uint32_t>(eVideo::s_nCurFrame) & 0xFFFFu);
    EXPECT_TRUE(Called(Draw(1, 2)).empty());
    EXPECT_TRUE(Skin(1));
    EXPECT_EQ(m_model->GetSkinningFrameStamps()[0][1].m_nFrame, eVideo::s_nCurFrame);
    EXPECT_EQ(Called(Draw(1, 2)).size(), 1u);
}

// A mesh of more bones swapped into the template without a Reset: the draw
// state's palette holds only the old mesh's bones, so the model skins
// nothing (no matrix past the palette is read) until it is reset.
TEST_F(SkinnedModel, AMeshOfMoreBonesSwappedInWithoutAResetIsNotSkinned)
{
    ASSERT_NO_FATAL_FAILURE(Load({SmallGroup(6, 1, 1)}));
    ASSERT_EQ(m_model->GetDynamicModelDrawState().m_boneMatrices.GetSize(), kBones);
    SkinGroup far = SmallGroup(6, 1, 1);
    // Bone 7 exists in the eight-bone skeleton below but lies past the end of the four matrices
    // the model still holds.
    for (SkinVertex& v : far.vertices)
        v.weights = {{7, 255}};
    VisualState state;
    state.skinGroups = {far};
    DynamicMesh m;
    m.mesh.materialGroups = 1;
    m.mesh.positionScale = kPositionScale;
    m.mesh.skinnedOutputScale = kOutputScale;
    m.consoleVersion = 1;
    m.skeleton = ChainSkeleton(8, 8);
    m.visual = BuildDynamicMeshVisual({state});
    eDynamicMesh* bigger = ReadMesh(m);
    ASSERT_NE(bigger, nullptr);
    m_template.SetMesh(cHandleT<eMesh>(bigger));

    const auto skinWithOwnPalette = [&] {
        // Passes the model's own palette, because its length is what the test is about; m_palette
        // has four matrices whatever the mesh.
        m_model->SkinVertices(0, 0, m_model->GetDynamicModelDrawState().m_boneMatrices.GetData());
    };
    ASSERT_TRUE(m_model->NeedsSkinning(0, 0));
    skinWithOwnPalette();
    EXPECT_EQ(m_model->GetSkinningFrameStamps()[0][0].m_nFrame, -1) << "not skinned";
    // The refusal comes before any space is taken, so the cache stays empty.
    EXPECT_EQ(eSkinnedVertexCache::s_nNext, 0);

    m_model->Reset(&m_pool, true);
    ASSERT_EQ(m_model->GetDynamicModelDrawState().m_boneMatrices.GetSize(), 8);
    skinWithOwnPalette();
    EXPECT_EQ(m_model->GetSkinningFrameStamps()[0][0].m_nFrame, eVideo::s_nCurFrame) << "skinned after the reset";

    // This mesh is not the fixture's, so Clear would not free it. The model goes first and the
    // template gets the old mesh back, so that nothing refers to the larger one when it is
    // deleted.
    m_model.reset();
    m_template.SetMesh(cHandleT<eMesh>(m_mesh));
    cManager::Remove(bigger);
    delete bigger;
}

// A copy made after its source skinned in this frame skins its own
// vertices before it draws: it never draws the source's range.
TEST_F(SkinnedModel, ACopySkinsItsOwnVerticesBeforeItDraws)
{
    ASSERT_NO_FATAL_FAILURE(Load({SmallGroup(6, 1, 1), SmallGroup(6, 1, 1)}));
    ASSERT_TRUE(Skin(0));
    ASSERT_FALSE(m_model->NeedsSkinning(0, 0));
    eDynamicModel copy;
    copy.SetTemplatePointer(&m_template);
    // Reset comes before the copy so that the copy has stamps of its own, sized for one state of
    // two groups, whose contents the checks below can look at.
    copy.Reset(&m_pool, true);
    copy.AssignCopy(m_model.get());
    ASSERT_EQ(copy.GetSkinningFrameStamps().GetSize(), 1);
    ASSERT_EQ(copy.GetSkinningFrameStamps()[0].GetSize(), 2);
    for (int group = 0; group < 2; ++group)
    {
        EXPECT_TRUE(copy.NeedsSkinning(0, group)) << group;
        EXPECT_EQ(copy.GetSkinningFrameStamps()[0][group].m_nFrame, -1) << group;
    }
    eDrawContext::eInfo info{};
    info.m_nVertexFormat = 2;
    eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 1, 0, nullptr, 0);
    Mark();
    // The zeroed key selects group 0, the very group whose range the source has filled in this
    // frame, so a stamp carried over by the copy would show up as a call here.
    copy.Draw(m_dc, m_camera, info, state);
    EXPECT_TRUE(Called(Since(true)).empty()) << "nothing of the source's range is drawn";
    EXPECT_FALSE(m_model->NeedsSkinning(0, 0)) << "the source keeps its own";
}

TEST_F(SkinnedModel, TheCapacityIsClampedToSixteenBitOffsets)
{
    const struct
    {
        int32_t configured;
        // An offset has 16 bits, so 65,536 vertices, numbered 0 to 65,535, are the most that can
        // be addressed. A negative setting counts as none.
        int32_t used;
    } cases[] = {{100000, 65536}, {65536, 65536}, {18432, 18432}, {-5, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.configured);
        m_config.m_nSkinnedVertexCacheSize = c.configured;
        ASSERT_TRUE(eSkinnedVertexCache::Initialize());
        EXPECT_EQ(eSkinnedVertexCache::s_nAllocatedVerts, c.used);
        const cMemAllocator* allocator = eSkinnedVertexCache::s_pool.GetAllocator();
        // Without capacity there is no memory block, so there are no buffers to check.
        if (c.used == 0)
        {
            EXPECT_EQ(allocator->GetStart(), nullptr);
            continue;
        }
        EXPECT_EQ(allocator->GetSize(), eSkinnedVertexCache::GetPoolSize(c.used));
        // Two buffers at 6 + 3 bytes a vertex make 18, with a fixed 1024 on top: 18,432 vertices
        // need 332,800 bytes.
        EXPECT_EQ(allocator->GetSize(), 18u * c.used + 1024u);
        for (int b = 0; b < 2; ++b)
        {
            // Checks the last byte of each buffer, which shows that both lie wholly within the
            // block as far as their ends are concerned.
            EXPECT_TRUE(allocator->Contains(eSkinnedVertexCache::s_pPosCache[b] + 6 * c.used - 1));
            EXPECT_TRUE(allocator->Contains(eSkinnedVertexCache::s_pNormCache[b] + 3 * c.used - 1));
        }
    }
    eSkinnedVertexCache::Uninitialize();
    EXPECT_EQ(eSkinnedVertexCache::s_pPosCache[0], nullptr);
    EXPECT_EQ(eSkinnedVertexCache::s_pool.GetAllocator()->GetStart(), nullptr);
}

TEST_F(SkinnedModel, TheLevelOfDetailPicksTheListUpToTheLast)
{
    ASSERT_NO_FATAL_FAILURE(Load({SmallGroup(6, 2, 2)}, 1));
    ASSERT_TRUE(Skin(0));
    const eDynamicMeshObjectTriList& rigid = m_vis->m_states[0].m_objectLists[0][0];
    for (uint32_t level = 0; level < 4; ++level)
    {
        SCOPED_TRACE(level);
        // Two bits can ask for levels 0 to 3, but the lists have two, so 2 and 3 fall back to
        // level 1.
        const int expected = std::min<int>(level, 1);
        EXPECT_EQ(Called(Draw(level << 30, 2)),
                  (std::vector<const void*>{SkinList(0, 0).m_displayLists[expected].m_pData,
                                            SkinList(0, 1).m_displayLists[expected].m_pData}))
            << "every skin list of the group, from its one range";
        EXPECT_EQ(Called(Draw(level << 30, 1)), std::vector<const void*>{rigid.m_displayLists[expected].m_pData});
    }
    // Key 1 names group 1, while the mesh has only group 0 of either kind; such a record draws
    // nothing.
    EXPECT_TRUE(Called(Draw(1, 2)).empty()) << "a group past the groups";
    EXPECT_TRUE(Called(Draw(1, 1)).empty());
}

TEST_F(SkinnedModel, RigidListsTakeTheirNodesPoseAndSkinListsTheModels)
{
    ASSERT_NO_FATAL_FAILURE(Load({SmallGroup(6, 1, 1)}, 1));
    ASSERT_TRUE(Skin(0));
    eDynamicModel::eDynamicModelDrawState& pose = m_model->GetDynamicModelDrawState();
    ASSERT_EQ(pose.m_nodeFrames.GetSize(), 4);
    for (int n = 0; n < 4; ++n)
    {
        pose.m_nodeFrames[n] = mOCS::Identity();
        // Each node gets its own x, so the 20 expected below can only have come from node 2, the
        // one Load hangs the rigid list on.
        pose.m_nodeFrames[n].position.Set(10.0f * n, 1.0f, 2.0f);
    }
    eGeom::eGeomDrawState& drawState = m_model->GetGeomDrawState();
    drawState.m_localToWorld = mOCS::Identity();
    drawState.m_localToWorld.position.Set(-5.0f, -6.0f, -7.0f);
    drawState.m_fScale = 3.0f;
    // Scaling is on for x and z but not for y, so the basis should show 3 in right and up while
    // forward keeps its length of 1.
    drawState.m_nGeomFlags = eGeom::kFlagActive | eGeom::kFlagScaleX | eGeom::kFlagScaleZ;
    pose.m_ambientColor = eColor(0x80402010u);

    // Draw passes no change flags unless told to; both are given here because the checks below
    // read the matrix, scales and colour that the draw leaves in the context.
    const uint32_t all = eDrawContext::kChangeTemplate | eDrawContext::kChangeObject;
    std::vector<GXCall> calls = Draw(0, 1, all);
    ASSERT_EQ(Called(calls).size(), 1u);
    EXPECT_EQ(m_dc.m_localToWorldFrame.position, mVec3(20.0f, 1.0f, 2.0f)) << "node 2's pose";
    EXPECT_EQ(m_dc.m_localToWorldFrame.basis.right, mVec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_dc.m_localToWorldFrame.basis.forward, mVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_dc.m_localToWorldFrame.basis.up, mVec3(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(m_dc.m_fixedPointInvScale[0].x, kPositionScale);
    EXPECT_EQ(m_dc.m_fixedPointInvScale[1].x, 1.0f / 2048.0f);
    EXPECT_EQ(m_dc.m_opacity.x, 0.5f) << "the record's opacity";
    EXPECT_EQ(m_dc.m_packedColor, pose.m_ambientColor) << "the model's colour";
    const eDynamicMeshObjectTriList& rigid = m_vis->m_states[0].m_objectLists[0][0];
    // Rigid positions come straight from the mesh, 6 bytes each, starting at the list's first
    // vertex.
    EXPECT_EQ(Array(calls, GX_VA_POS).first, m_vis->m_pPositions + 6 * rigid.m_nFirstVertex);
    EXPECT_EQ(Array(calls, GX_VA_NRM), std::make_pair(eNormalTable::s_normalTableImage, 16u));

    // The same key in the skinned format. The bones have already placed these vertices in the
    // cache, so only the model's own pose and scale remain to be applied.
    calls = Draw(0, 2, all);
    ASSERT_EQ(Called(calls).size(), 1u);
    EXPECT_EQ(m_dc.m_localToWorldFrame.position, mVec3(-5.0f, -6.0f, -7.0f)) << "the model's pose";
    EXPECT_EQ(m_dc.m_localToWorldFrame.basis.right, mVec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_dc.m_localToWorldFrame.basis.forward, mVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Array(calls, GX_VA_POS), std::make_pair<const uint8_t*>(eSkinnedVertexCache::GetPositions(), 6u));
}

TEST_F(SkinnedModel, ColourSources)
{
    enum Source
    {
        kMesh,
        kBaked,
        kGrey
    };
    const struct Case
    {
        const char* what;
        uint32_t bakeMode;
        int skinned; // -1: a record without colours, -2: no record
        Source source;
    } cases[] = {
        {"own colours", 1, 12, kMesh},
        {"baked per instance", 2, 12, kBaked},
        {"a record shorter than the mesh's colours", 2, 11, kGrey},
        {"a record without colours", 2, -1, kGrey},
        {"no record", 2, -2, kGrey},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clear();
        ASSERT_NO_FATAL_FAILURE(Load({SmallGroup(6, 1, 1), SmallGroup(6, 1, 1)}, 0, c.bakeMode));
        ASSERT_EQ(m_vis->m_nSkinColors, 12u);
        if (c.skinned != -2)
        {
            ASSERT_NO_FATAL_FAILURE(Light(c.skinned));
        }
        // Group 1 is the telling one: its colours start at vertex 6 of the mesh, while its
        // positions start at 0 in the cache because it is the first group skinned. Using the wrong
        // offset for the colours would show.
        ASSERT_TRUE(Skin(1));
        const std::vector<GXCall> calls = Draw(1, 2);
        ASSERT_EQ(Called(calls).size(), 1u);
        const auto [base, stride] = Array(calls, GX_VA_CLR0);
        ASSERT_NE(base, nullptr);
        const int first = SkinList(1).m_nFirstSkinVertex;
        EXPECT_EQ(first, 6);
        switch (c.source)
        {
        case kMesh:
            // Colours take two bytes, so the group begins 12 bytes into the array.
            EXPECT_EQ(base, m_vis->m_pSkinColors + 2 * first);
            EXPECT_EQ(stride, 2u);
            break;
        case kBaked:
            EXPECT_EQ(base, m_manager->GetEntry(0)->GetColors()->m_pSkinned + 2 * first);
            EXPECT_EQ(stride, 2u);
            break;
        case kGrey:
            // A stride of 0 makes every vertex read the same two bytes, so the fallback colour
            // needs no array as long as the mesh.
            EXPECT_EQ(cLoadBE16(base), 0x8410u);
            EXPECT_EQ(stride, 0u);
            break;
        }
    }
}
} // namespace eDynamicModelSkinTest
