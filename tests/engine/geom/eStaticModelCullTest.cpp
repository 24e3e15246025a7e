// Culling static models through their visibility trees: which items add
// records with which keys and layers, the stamps of one pass, the frustum
// against a brute-force test of every item box, and the occlusion states
// through a rendered occlusion buffer.
#include "engine/geom/eStaticModel.h"

#include "engine/platform/wii/eVideo.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eOcclusionBufferMgr.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "tests/engine/geom/GlmLocalFrustum.h"
#include "tests/engine/geom/StaticCullScene.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace
{
using StaticCullTest::BoxFrustum;
using StaticCullTest::Scene;
using StaticCullTest::Tree;

constexpr uint16_t kDrawn = eStaticMeshVisTree::kItemDrawn;

mBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    mBox b;
    b.Set(mVec3(x0, y0, z0), mVec3(x1, y1, z1));
    return b;
}

// An item box one unit deep and high at x0..x1.
mBox Slab(float x0, float x1)
{
    return Box(x0, 0, 0, x1, 1, 1);
}

// (key, layer, material) of each record.
using Record = std::tuple<uint32_t, uint32_t, const eMaterial*>;
std::multiset<Record> Collect(const Scene& scene)
{
    std::multiset<Record> out;
    for (const eDrawContext::eInfo* info : scene.Records())
        out.insert({info->m_nTieBreak, info->m_nSortKey & 3u, info->m_pMaterial});
    return out;
}

eCamera MakeCamera()
{
    eCamera camera;
    const eViewport viewport(0, 0, 640, 480);
    camera.SetViewport(&viewport, false);
    camera.SetFOV(60.0f, 1.0f, 100.0f);
    camera.SetCameraToWorld(mOCS::Identity(), true, false);
    return camera;
}

// Seven nodes: node 1's subtree at negative x, node 2's at positive x.
// Node 2 has a drawn item; node 5 two; node 6 a drawn one, an undrawn one,
// one of an unresolved material and one past the set.
Tree SubtreeTree()
{
    Tree t;
    t.nodes.resize(7);
    t.nodes[0].firstChild = 1;
    t.nodes[0].twoChildren = true;
    t.nodes[1].firstChild = 3;
    t.nodes[1].twoChildren = true;
    t.nodes[2].firstChild = 5;
    t.nodes[2].twoChildren = true;
    t.nodes[2].items = {Slab(1, 2)};
    t.nodes[2].entries = {kDrawn | 0};
    t.nodes[3].items = {Slab(-9, -8)};
    t.nodes[3].entries = {kDrawn | 0};
    t.nodes[4].items = {Slab(-5, -4)};
    t.nodes[4].entries = {kDrawn | 0};
    t.nodes[5].items = {Slab(3, 4), Slab(4.5f, 5)};
    t.nodes[5].entries = {kDrawn | 0, kDrawn | 0};
    t.nodes[6].items = {Slab(6, 7), Slab(7, 8), Slab(8, 9), Slab(9, 10)};
    t.nodes[6].entries = {kDrawn | 0, 0, kDrawn | 1, kDrawn | 7};
    t.Close();
    return t;
}

class StaticModelCull : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_scene.IsReady()); }

    Scene m_scene{64, 1024 * 1024};
    eCamera m_camera = MakeCamera();
    const eViewport m_viewport{0, 0, 640, 480};
};

TEST_F(StaticModelCull, AFrustumSeeingOneSubtreeAddsItsDrawnItemsOncePerPass)
{
    eMaterial* material = m_scene.AddMaterial(2);
    m_scene.AddEmptyMaterial();
    m_scene.SetTree(SubtreeTree());
    eStaticModel* model = m_scene.AddModel(mOCS::Identity());
    ASSERT_NE(model, nullptr);
    const mFrustum right = BoxFrustum(mVec3(0.5f, -10, -10), mVec3(100, 10, 10));

    const uint32_t counted = eVideo::s_nStaticModels;
    model->Cull(m_scene.Context(), m_camera, 5, m_viewport, right, 0x40, 2);
    const eMaterial* layer1 = material->m_layerMaterials[0].Get();
    const eMaterial* layer2 = material->m_layerMaterials[1].Get();
    std::multiset<Record> expected;
    for (uint32_t key : {2u << 16, 5u << 16, 5u << 16 | 1u, 6u << 16})
    {
        expected.insert({key, 0u, material});
        expected.insert({key, 1u, layer1});
        expected.insert({key, 2u, layer2});
    }
    EXPECT_EQ(Collect(m_scene), expected);
    EXPECT_EQ(eVideo::s_nStaticModels, counted + 1);
    for (const eDrawContext::eInfo* info : m_scene.Records())
    {
        EXPECT_EQ(info->m_pGeom, model);
        EXPECT_EQ(info->m_nVertexFormat, 0);
        EXPECT_EQ(info->m_nVertexType, 1);
        EXPECT_EQ(info->m_fOpacity, 1.0f);
    }
    // Items in tree order: node 2, 3, 4, 5 (two), 6 (four). The undrawn item
    // stays unstamped; the unresolved and out-of-set ones are stamped.
    const cArray<uint32_t>& items = model->GetItemStamps();
    ASSERT_EQ(items.GetSize(), 9);
    const uint32_t stamps[9] = {5, 0, 0, 5, 5, 5, 0, 5, 5};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(items[i], stamps[i]) << "item " << i;
    EXPECT_EQ(model->GetNodeStamps()[0][2], 5u);
    EXPECT_EQ(model->GetNodeStamps()[0][0], 0u) << "a node without items is not stamped";

    // The same pass again walks the tree but adds nothing; a new pass adds
    // it all again.
    model->Cull(m_scene.Context(), m_camera, 5, m_viewport, right, 0x40, 2);
    EXPECT_EQ(m_scene.CountRecords(), 12);
    EXPECT_EQ(eVideo::s_nStaticModels, counted + 2);
    m_scene.StartPass();
    model->Cull(m_scene.Context(), m_camera, 6, m_viewport, right, 0x40, 2);
    EXPECT_EQ(Collect(m_scene), expected);
}

// The records are filed in the walk's order: depth first, a node's second
// child before its first, a node's items in order and each item's layers in
// order. The group lists the last filed first.
TEST_F(StaticModelCull, RecordsAreFiledInTheWalksOrder)
{
    eMaterial* material = m_scene.AddMaterial(2);
    m_scene.AddEmptyMaterial();
    m_scene.SetTree(SubtreeTree());
    eStaticModel* model = m_scene.AddModel(mOCS::Identity());
    ASSERT_NE(model, nullptr);
    const eMaterial* layers[3] = {material, material->m_layerMaterials[0].Get(),
                                  material->m_layerMaterials[1].Get()};
    // Node 2's item, node 6's drawn one of the set's material, node 5's two,
    // node 4's, node 3's (node 1 and the root have none).
    const std::vector<uint32_t> all = {2u << 16, 6u << 16, 5u << 16, 5u << 16 | 1u, 4u << 16, 3u << 16};
    const std::vector<uint32_t> noNode3(all.begin(), all.end() - 1);
    const mFrustum wide = BoxFrustum(mVec3(-100, -100, -100), mVec3(100, 100, 100));
    const mFrustum none = BoxFrustum(mVec3(200, 200, 200), mVec3(300, 300, 300));
    struct Case
    {
        const char* what;
        mFrustum frustum;
        unsigned clip, occlusion;
        std::vector<uint32_t> keys;
    } cases[] = {
        {"every box inside from the root on", wide, 0x40, 2, all},
        {"the caller's mask already inside every plane: nothing is clipped", none, 0x7F, 2, all},
        {"partly visible without an occlusion buffer: every box visible", wide, 0x40, 1, all},
        {"node 3's item across the left plane", BoxFrustum(mVec3(-8.5f, -100, -100), mVec3(100, 100, 100)), 0x40,
         2, all},
        {"node 3's item left of the left plane, node 4's across it",
         BoxFrustum(mVec3(-4.5f, -100, -100), mVec3(100, 100, 100)), 0x40, 2, noNode3},
    };
    unsigned id = 1;
    for (const Case& c : cases)
    {
        m_scene.StartPass();
        model->Cull(m_scene.Context(), m_camera, id++, m_viewport, c.frustum, c.clip, c.occlusion);
        std::vector<std::pair<uint32_t, const eMaterial*>> expected, filed;
        for (uint32_t key : c.keys)
            for (int layer = 0; layer < 3; ++layer)
                expected.emplace_back(key, layers[layer]);
        for (const eDrawContext::eInfo* info : m_scene.Records())
            filed.emplace_back(info->m_nTieBreak, info->m_pMaterial);
        std::reverse(filed.begin(), filed.end());
        EXPECT_EQ(filed, expected) << c.what;
    }
}

TEST_F(StaticModelCull, NothingIsAddedWithoutGroupsTemplateOrFittingStamps)
{
    m_scene.AddMaterial(0);
    m_scene.SetTree(SubtreeTree());
    eStaticModel* model = m_scene.AddModel(mOCS::Identity());
    const mFrustum all = BoxFrustum(mVec3(-100, -100, -100), mVec3(100, 100, 100));
    unsigned id = 1;

    // No material groups: nothing, and the model is not counted.
    m_scene.Mesh().SetNumMaterialGroups(0);
    const uint32_t counted = eVideo::s_nStaticModels;
    model->Cull(m_scene.Context(), m_camera, id++, m_viewport, all, 0x40, 2);
    EXPECT_EQ(m_scene.CountRecords(), 0);
    EXPECT_EQ(eVideo::s_nStaticModels, counted);
    m_scene.Mesh().SetNumMaterialGroups(1);

    // A mesh given another tree since the last Reset adds nothing until
    // the model is reset again.
    Tree bigger = SubtreeTree();
    bigger.nodes.resize(8);
    bigger.nodes[6].firstChild = 7;
    bigger.nodes[7].items = {Slab(0, 1)};
    bigger.nodes[7].entries = {kDrawn};
    bigger.Close();
    m_scene.SetTree(bigger);
    model->Cull(m_scene.Context(), m_camera, id++, m_viewport, all, 0x40, 2);
    EXPECT_EQ(m_scene.CountRecords(), 0);
    model->Reset(&m_scene.Pool(), false);
    model->Cull(m_scene.Context(), m_camera, id++, m_viewport, all, 0x40, 2);
    EXPECT_EQ(m_scene.CountRecords(), 7) << "every drawn item of the one material";

    // No template.
    m_scene.StartPass();
    model->SetTemplatePointer(nullptr);
    model->Cull(m_scene.Context(), m_camera, id++, m_viewport, all, 0x40, 2);
    EXPECT_EQ(m_scene.CountRecords(), 0);
}

// A random rotation from a random unit quaternion.
mBasis RandomBasis(std::mt19937& rng)
{
    std::normal_distribution<float> n;
    float q[4] = {n(rng), n(rng), n(rng), n(rng)};
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q)
        c /= len;
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    return mBasis(mVec3(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)),
                  mVec3(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)),
                  mVec3(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)));
}

// A balanced tree of 2^levels - 1 nodes; each node gets 0 to 3 random items
// in a region that halves along x at every level.
Tree RandomTree(std::mt19937& rng, int levels)
{
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Tree t;
    const int n = (1 << levels) - 1;
    t.nodes.resize(static_cast<size_t>(n));
    std::vector<std::pair<float, float>> span(static_cast<size_t>(n));
    span[0] = {-20.0f, 20.0f};
    for (int i = 0; i < n; ++i)
    {
        Tree::Node& node = t.nodes[static_cast<size_t>(i)];
        const auto [lo, hi] = span[static_cast<size_t>(i)];
        if (2 * i + 2 < n)
        {
            node.firstChild = 2 * i + 1;
            node.twoChildren = true;
            span[static_cast<size_t>(2 * i + 1)] = {lo, 0.5f * (lo + hi)};
            span[static_cast<size_t>(2 * i + 2)] = {0.5f * (lo + hi), hi};
        }
        const int items = static_cast<int>(u(rng) * 4.0f);
        for (int k = 0; k < items; ++k)
        {
            const float x = lo + u(rng) * (hi - lo), y = -20.0f + 40.0f * u(rng), z = -20.0f + 40.0f * u(rng);
            const float size = 0.2f + 3.0f * u(rng);
            node.items.push_back(Box(x, y, z, x + size, y + size, z + size));
            const uint16_t material = static_cast<uint16_t>(u(rng) * 3.0f);
            node.entries.push_back(static_cast<uint16_t>((u(rng) < 0.8f ? kDrawn : 0) | material));
        }
    }
    t.Close();
    return t;
}

// Every drawn item box of the tree, scaled, against the frustum carried
// into the model's space: the records the walk must add.
std::multiset<Record> BruteForce(const Tree& tree, const mFrustum& world, const mOCS& frame, const glm::vec3& s,
                                 const eMaterialSet& set)
{
    const StaticCullTest::GlmLocalFrustum local(world, frame);
    std::multiset<Record> out;
    for (size_t node = 0; node < tree.nodes.size(); ++node)
    {
        const Tree::Node& nd = tree.nodes[node];
        for (size_t k = 0; k < nd.items.size(); ++k)
        {
            if (!(nd.entries[k] & kDrawn))
                continue;
            const glm::vec3 lo = glm::vec3(nd.items[k].min.x, nd.items[k].min.y, nd.items[k].min.z) * s;
            const glm::vec3 hi = glm::vec3(nd.items[k].max.x, nd.items[k].max.y, nd.items[k].max.z) * s;
            const bool outside = local.Outside(lo, hi);
            const int index = nd.entries[k] & eStaticMeshVisTree::kItemMaterialMask;
            const eMaterial* material = index < set.m_materials.GetSize() ? set.m_materials[index].Get() : nullptr;
            if (outside || !material)
                continue;
            const uint32_t key = static_cast<uint32_t>(node) << 16 | static_cast<uint32_t>(k);
            out.insert({key, 0u, material});
            for (int l = 0; l < material->m_layerMaterials.GetSize(); ++l)
                if (const eMaterial* further = material->m_layerMaterials[l].Get())
                    out.insert({key, static_cast<uint32_t>(l + 1), further});
        }
    }
    return out;
}

TEST(StaticModelCullOracle, RecordsMatchABruteForceTestOfEveryItemBox)
{
    Scene scene(4096, 4 * 1024 * 1024);
    ASSERT_TRUE(scene.IsReady());
    scene.AddMaterial(0);
    scene.AddMaterial(1);
    scene.AddEmptyMaterial();
    const eCamera camera = MakeCamera();
    const eViewport viewport(0, 0, 640, 480);
    std::mt19937 rng(71);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int nonEmpty = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        const Tree tree = RandomTree(rng, 1 + trial % 6);
        scene.SetTree(tree);
        mOCS frame(mVec3(-10 + 20 * u(rng), -10 + 20 * u(rng), -10 + 20 * u(rng)), RandomBasis(rng));
        const float scale = trial % 4 == 0 ? 1.0f : 0.5f + 1.5f * u(rng);
        const unsigned axes = (trial % 8) << 5;
        eStaticModel* model = scene.AddModel(frame, scale, axes);
        ASSERT_NE(model, nullptr);

        mFrustum local;
        local.SetFOV(30.0f + 60.0f * u(rng), 20.0f + 50.0f * u(rng), 0.5f + u(rng), 20.0f + 60.0f * u(rng));
        mFrustum world;
        world.Xform(local, mOCS(mVec3(-30 + 60 * u(rng), -30 + 60 * u(rng), -30 + 60 * u(rng)), RandomBasis(rng)));

        scene.StartPass();
        model->Cull(scene.Context(), camera, static_cast<unsigned>(trial + 1), viewport, world, 0x40, 2);
        const glm::vec3 s((axes & eGeom::kFlagScaleX) ? scale : 1.0f, (axes & eGeom::kFlagScaleY) ? scale : 1.0f,
                          (axes & eGeom::kFlagScaleZ) ? scale : 1.0f);
        const std::multiset<Record> expected = BruteForce(tree, world, frame, s, scene.Materials());
        ASSERT_EQ(Collect(scene), expected) << "trial " << trial;
        nonEmpty += !expected.empty();
    }
    EXPECT_GT(nonEmpty, 50) << "the frusta should see something often";
}

// A tree 20 units ahead of the camera behind an occluder that hides the left
// half of the view. Node 1 (hidden) has a child placed on the visible side,
// node 2 (visible) a child placed on the hidden side, each with one item.
class StaticModelOcclusion : public StaticModelCull
{
protected:
    void SetUp() override
    {
        StaticModelCull::SetUp();
        ASSERT_TRUE(eGeom::Initialize());
        m_occluderMesh.SetOcclusionMesh(StaticCullTest::NewSquareOccluder());
        ASSERT_TRUE(cManager::Add(&m_occluderMesh));
        m_occluderTemplate.SetMesh(cHandleT<eMesh>(&m_occluderMesh));
        m_occluder.SetTemplatePointer(&m_occluderTemplate);
        mOCS frame = mOCS::Identity();
        frame.position = mVec3(-6, 10, 0);
        frame.basis.right.Scale(6.0f);
        frame.basis.up.Scale(6.0f);
        m_occluder.GetGeomDrawState().m_localToWorld = frame;
        ASSERT_TRUE(m_occluders.AddObject(eOcclusionAABBObject(&m_occluder, 0), true));
        eOcclusionBufferMgr::RenderOcclusion(m_camera, &m_buffer, m_occluders);
        m_scene.Context().SetOcclusionBuffer(&m_buffer);

        Tree t;
        t.nodes.resize(5);
        t.nodes[0].firstChild = 1;
        t.nodes[0].twoChildren = true;
        t.nodes[1].firstChild = 3;
        t.nodes[1].items = {Box(-7, 20, -1, -3, 21, 1)};
        t.nodes[2].firstChild = 4;
        t.nodes[2].items = {Box(3, 20, -1, 7, 21, 1)};
        t.nodes[3].items = {Box(3, 20, 2, 4, 21, 3)};
        t.nodes[4].items = {Box(-7, 20, -1, -5, 21, 1)};
        for (Tree::Node& n : t.nodes)
            n.entries.assign(n.items.size(), kDrawn);
        for (int i = 1; i < 5; ++i)
        {
            t.nodes[static_cast<size_t>(i)].ownBox = true;
            t.nodes[static_cast<size_t>(i)].box = t.nodes[static_cast<size_t>(i)].items[0];
        }
        t.nodes[1].box = Box(-8, 20, -2, -2, 21, 2);
        t.nodes[2].box = Box(2, 20, -2, 8, 21, 2);
        t.Close();
        m_scene.AddMaterial(0);
        m_scene.SetTree(t);
    }
    void TearDown() override
    {
        m_scene.Context().SetOcclusionBuffer(nullptr);
        m_occluders.RemoveAll();
        cManager::Remove(&m_occluderMesh);
    }

    std::set<uint32_t> Keys() const
    {
        std::set<uint32_t> keys;
        for (const eDrawContext::eInfo* info : m_scene.Records())
            keys.insert(info->m_nTieBreak >> 16);
        return keys;
    }

    eStaticMesh m_occluderMesh;
    eStaticModelTemplate m_occluderTemplate;
    eStaticModel m_occluder;
    eOcclusionAABBTree m_occluders;
    eOcclusionBuffer m_buffer;
};

TEST_F(StaticModelOcclusion, HiddenBoxesDropTheirSubtreeAndVisibleOnesStopTesting)
{
    const eDrawContext& dc = m_scene.Context();
    ASSERT_EQ(dc.IsOccluded(m_camera, mOCS::Identity(), Box(-8, 20, -2, -2, 21, 2)), 0) << "node 1 is hidden";
    ASSERT_EQ(dc.IsOccluded(m_camera, mOCS::Identity(), Box(2, 20, -2, 8, 21, 2)), 2) << "node 2 is visible";
    ASSERT_EQ(dc.IsOccluded(m_camera, mOCS::Identity(), Box(-8, 20, -2, 8, 21, 3)), 1) << "the root is partly";
    ASSERT_EQ(dc.IsOccluded(m_camera, mOCS::Identity(), Box(-7, 20, -1, -5, 21, 1)), 0) << "node 4 is hidden";

    eStaticModel* model = m_scene.AddModel(mOCS::Identity());
    model->Cull(m_scene.Context(), m_camera, 1, m_viewport, m_camera.GetFrustum(), 0x40, 1);
    EXPECT_EQ(Keys(), (std::set<uint32_t>{2, 4})) << "node 1 drops node 3; node 2 passes its state to node 4";

    // Without occlusion tests every node is drawn.
    m_scene.StartPass();
    model->Cull(m_scene.Context(), m_camera, 2, m_viewport, m_camera.GetFrustum(), 0x40, 2);
    EXPECT_EQ(Keys(), (std::set<uint32_t>{1, 2, 3, 4}));
}

TEST_F(StaticModelOcclusion, ASkyModelIsCentredOnTheCameraAndNeverOcclusionTested)
{
    mOCS far = mOCS::Identity();
    far.position = mVec3(500, 0, 0);
    eStaticModel* model = m_scene.AddModel(far, 1.0f, eGeom::kFlagScaleAxes, eGeom::kFlagViewerCentred);
    // Given a partly-visible state and a clip mask of 0 (outside), the sky
    // still tests every plane from the camera and asks no occlusion.
    model->Cull(m_scene.Context(), m_camera, 1, m_viewport, m_camera.GetFrustum(), 0, 1);
    EXPECT_EQ(Keys(), (std::set<uint32_t>{1, 2, 3, 4}));

    m_scene.StartPass();
    eStaticModel* placed = m_scene.AddModel(far);
    placed->Cull(m_scene.Context(), m_camera, 2, m_viewport, m_camera.GetFrustum(), 0x40, 2);
    EXPECT_EQ(m_scene.CountRecords(), 0) << "the same tree placed far to the side is out of view";
}
} // namespace
