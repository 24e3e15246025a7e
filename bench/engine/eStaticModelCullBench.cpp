// Culling 10,000 static models, each a 63-node tree over 64 item boxes, with
// a view that sees a quarter of them, their records filed into a draw
// context. The peer does with GLM what a user of it would: each model's
// world sphere against the world frustum first, and for a model not wholly
// outside, every item box against the frustum carried into the model's
// space, filing the same records; the ratio is ours over the peer's time in
// the same run.
//
// Both sides read the same data per record: the item's entry (its drawn bit
// and material index), the material it names, resolved from the model's
// material set once per run of items sharing an index, with its cull flags,
// and the material's further layers. Ours walks the model's visibility tree
// and keeps its node and item stamps; the peer tests every item box.
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "tests/engine/geom/GlmLocalFrustum.h"
#include "tests/engine/geom/StaticCullScene.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
constexpr int kSide = 100; // models a side
constexpr float kSpacing = 10.0f;
constexpr int kLevels = 6; // 63 nodes
constexpr int kLeafItems = 2;

// A balanced tree: 32 leaves of two items each, the items on an 8 by 8 grid
// of unit cells.
StaticCullTest::Tree BenchTree()
{
    StaticCullTest::Tree t;
    const int n = (1 << kLevels) - 1;
    t.nodes.resize(n);
    const int firstLeaf = (1 << (kLevels - 1)) - 1;
    for (int i = 0; i < n; ++i)
    {
        auto& node = t.nodes[static_cast<size_t>(i)];
        if (i < firstLeaf)
        {
            node.firstChild = 2 * i + 1;
            node.twoChildren = true;
            continue;
        }
        for (int k = 0; k < kLeafItems; ++k)
        {
            const int cell = (i - firstLeaf) * kLeafItems + k;
            const float x = static_cast<float>(cell % 8), y = static_cast<float>(cell / 8);
            mBox box;
            box.Set(mVec3(x, y, 0.0f), mVec3(x + 0.9f, y + 0.9f, 1.0f + 0.1f * static_cast<float>(k)));
            node.items.push_back(box);
            node.entries.push_back(eStaticMeshVisTree::kItemDrawn);
        }
    }
    t.Close();
    return t;
}

struct CullBench
{
    CullBench() : scene(200000, 32 * 1024 * 1024)
    {
        scene.AddMaterial(0);
        tree = BenchTree();
        scene.SetTree(tree);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                mOCS frame = mOCS::Identity();
                frame.position = mVec3(kSpacing * static_cast<float>(x), kSpacing * static_cast<float>(y), 0.0f);
                models.push_back(scene.AddModel(frame));
            }
        const eViewport vp(0, 0, 640, 480);
        camera.SetViewport(&vp, false);
        camera.SetFOV(60.0f, 1.0f, 1000.0f);
        camera.SetCameraToWorld(mOCS::Identity(), true, false);
        const float half = kSpacing * kSide / 2.0f - 1.0f;
        frustum = StaticCullTest::BoxFrustum(mVec3(-1.0f, -1.0f, -10.0f), mVec3(half, half, 10.0f));
    }

    void Ours()
    {
        scene.StartPass();
        ++cullId;
        for (const eStaticModel* model : models)
            model->Cull(scene.Context(), camera, cullId, viewport, frustum, 0x40, 2);
    }

    // The model's world sphere against the world frustum, then every drawn
    // item box of a model not wholly outside against the frustum carried
    // into the model's space, and the same records for each one inside: its
    // material's, then those of the material's further layers.
    void Peer()
    {
        scene.StartPass();
        eDrawContext& dc = scene.Context();
        const eMaterialSet& materials = scene.Materials();
        const int numMaterials = materials.m_materials.GetSize();
        const eStaticMeshVisTree& vis = scene.Mesh().GetVisTree();
        glm::vec4 worldPlanes[6];
        for (int i = 0; i < 6; ++i)
        {
            const mPlane& p = frustum.planes[i];
            worldPlanes[i] = glm::vec4(p.nx, p.ny, p.nz, p.offset);
        }
        for (const eStaticModel* model : models)
        {
            const eGeom::eGeomDrawState& ds = model->GetGeomDrawState();
            const mSphere& sphere = ds.GetWorldVisVolume();
            const glm::vec3 centre(sphere.x, sphere.y, sphere.z);
            bool away = false;
            for (int i = 0; i < 6 && !away; ++i)
                away = glm::dot(glm::vec3(worldPlanes[i]), centre) + sphere.radius < worldPlanes[i].w;
            if (away)
                continue;
            const StaticCullTest::GlmLocalFrustum local(frustum, ds.m_localToWorld);
            const float distance = camera.GetFOVDistanceTo(ds.GetWorldVisVolume().GetCenter());
            int materialIndex = -1;
            const eMaterial* material = nullptr;
            uint32_t cullFlags = 0;
            for (int node = 0; node < vis.m_nodes.GetSize(); ++node)
            {
                const eStaticMeshVisNode& nd = vis.m_nodes[node];
                for (int k = 0; k < nd.m_nNumItems; ++k)
                {
                    const uint16_t entry = vis.m_items[nd.m_nFirstItem + k];
                    if (!(entry & eStaticMeshVisTree::kItemDrawn))
                        continue;
                    const mBox& b = vis.m_itemBoxes[nd.m_nFirstItem + k];
                    const glm::vec3 lo(b.min.x, b.min.y, b.min.z), hi(b.max.x, b.max.y, b.max.z);
                    if (local.Outside(lo, hi))
                        continue;
                    const int index = entry & eStaticMeshVisTree::kItemMaterialMask;
                    if (index != materialIndex)
                    {
                        materialIndex = index;
                        material = index < numMaterials ? materials.m_materials[index].Get() : nullptr;
                        cullFlags = material ? material->GetCullFlags() : 0;
                    }
                    if (!material)
                        continue;
                    const uint32_t key = static_cast<uint32_t>(node) << 16 | static_cast<uint32_t>(k);
                    dc.AddInfo(material, 0, 1, cullFlags, 0, model, key, nullptr, distance, 1.0f);
                    const cArray<cHandleT<eMaterial>>& layers = material->m_layerMaterials;
                    for (int layer = 0; layer < layers.GetSize(); ++layer)
                        if (const eMaterial* further = layers[layer].Get())
                            dc.AddInfo(further, 0, 1, further->GetCullFlags(), static_cast<uint16_t>(layer + 1),
                                       model, key, nullptr, distance, 1.0f);
                }
            }
        }
    }

    StaticCullTest::Scene scene;
    StaticCullTest::Tree tree;
    std::vector<eStaticModel*> models;
    eCamera camera;
    eViewport viewport{0, 0, 640, 480};
    mFrustum frustum;
    unsigned cullId = 0;
};

// What tells one record from another, in an order of its own (the walk files
// a model's nodes in another order than the peer's loop).
using RecordKey = std::tuple<const eGeom*, uint32_t, const eMaterial*, uint32_t, float, float>;

std::vector<RecordKey> SortedRecords(const StaticCullTest::Scene& scene)
{
    std::vector<RecordKey> out;
    for (const eDrawContext::eInfo* info : scene.Records())
        out.emplace_back(info->m_pGeom, info->m_nTieBreak, info->m_pMaterial, info->m_nSortKey, info->m_fDepth,
                         info->m_fOpacity);
    std::sort(out.begin(), out.end());
    return out;
}

void BM_StaticModelCull(benchmark::State& state)
{
    CullBench bench;
    if (!bench.scene.IsReady())
    {
        state.SkipWithError("no draw records");
        return;
    }
    bench.Ours();
    const std::vector<RecordKey> ours = SortedRecords(bench.scene);
    const int records = static_cast<int>(ours.size());
    bench.Peer();
    if (SortedRecords(bench.scene) != ours || records != kSide * kSide / 4 * 64)
    {
        state.SkipWithError("the walk and the peer file different records");
        return;
    }
    for (auto _ : state)
        bench.Ours();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
    state.counters["records"] = records;
    SetPeerRatio(state, "vs_glm", [&] { bench.Ours(); }, [&] { bench.Peer(); });
    SetCpuPeerRatio(state, "vs_glm_cpu", [&] { bench.Ours(); }, [&] { bench.Peer(); });
}
BENCHMARK(BM_StaticModelCull)->Unit(benchmark::kMillisecond);
} // namespace
