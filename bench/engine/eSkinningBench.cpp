// Skinning an animated model on the processor into the per-frame cache: a
// 60-bone skin of 10,000 vertices (40% one-weight in runs, 40% two-, 15%
// three- and 5% four-weight) in vertices per second, beside a plain Eigen
// loop that blends the same matrices per vertex and truncates the same way
// ("vs_eigen", ours over Eigen's); and the whole configured cache (18,432
// vertices) skinned in one frame.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "core/cEndian.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "engine/platform/wii/eSkinnedVertexCache.h"
#include "engine/platform/wii/eVideo.h"
#include "tools/objectfile/ModelFiles.h"

#include <Eigen/Core>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds a synthetic skinned mesh as file bytes, loads it through the engine's own reader and
// times the engine's skinning of it. Group makes the vertices, MeshBytes wraps them with a
// skeleton and scales, and SkinScene reads the result, sets up the vertex cache and makes a bone
// palette. Skin and SkinEigen then work from that same palette and the same loaded vertices, so
// their times can be compared. The position and output scales are shared constants because the
// mesh stores them while the peer applies them by hand.
constexpr int kBones = 60;
constexpr int kSkinVertices = 10000;
constexpr int kFullCache = eSkinnedVertexCache::kDefaultVerts;
constexpr float kPositionScale = 1.0f / 64.0f;
constexpr float kOutputScale = 64.0f;

// count vertices of one group: 40% one-weight (runs of one bone), 40% two,
// 15% three, 5% four, their bones spread over the skeleton.
ModelFiles::SkinGroup Group(int count)
{
    ModelFiles::SkinGroup group;
    for (int i = 0; i < count; ++i)
    {
        ModelFiles::SkinVertex v;
        // Each coordinate lies in -2000 to 2000, which is at most 31.25 units after the 1/64
        // position scale.
        v.x = static_cast<int16_t>((i * 37) % 4001 - 2000);
        v.y = static_cast<int16_t>((i * 91) % 4001 - 2000);
        v.z = static_cast<int16_t>((i * 53) % 4001 - 2000);
        v.nx = static_cast<int8_t>(i % 64);
        v.ny = static_cast<int8_t>(-(i % 50));
        v.nz = 40;
        // The first bone changes every 7 vertices, and further influences lie 11 bones apart, so
        // the up to four bones of a vertex are distinct. For i = 7000 the first two are 1000 % 60
        // = 40 and 1011 % 60 = 51.
        const auto bone = [i](int k) { return static_cast<uint8_t>((i / 7 + k * 11) % kBones); };
        // Splits the group into twentieths: 8, 8, 3 and 1 of them give the four shares. With
        // 10,000 vertices that is 4,000, 4,000, 1,500 and 500, in rising order of weight count.
        // The weights of a vertex add up to 255 in each branch.
        const int band = i * 20 / count;
        if (band < 8)
            v.weights = {{bone(0), 255}};
        else if (band < 16)
            v.weights = {{bone(0), 160}, {bone(1), 95}};
        else if (band < 19)
            v.weights = {{bone(0), 120}, {bone(1), 80}, {bone(2), 55}};
        else
            v.weights = {{bone(0), 100}, {bone(1), 70}, {bone(2), 50}, {bone(3), 35}};
        group.vertices.push_back(v);
    }
    // One triangle gives the group a list to draw; the vertices it leaves out are still skinned.
    group.lists = {{{{0, 1, 2}}}};
    return group;
}

std::vector<uint8_t> MeshBytes(int vertices)
{
    ModelFiles::VisualState state;
    state.skinGroups = {Group(vertices)};
    ModelFiles::DynamicMesh m;
    m.mesh.materialGroups = 1;
    m.mesh.positionScale = kPositionScale;
    m.mesh.skinnedOutputScale = kOutputScale;
    m.consoleVersion = 1;
    m.skeleton = ModelFiles::ChainSkeleton(kBones, kBones);
    m.visual = ModelFiles::BuildDynamicMeshVisual({state});
    ObjectFileWriter w;
    ModelFiles::DynamicMeshBlock(w, m);
    return w.Finish();
}

// A model of a one-group skin with its palette, and the cache.
class SkinScene
{
public:
    // Any failed stage leaves m_ok false, and callers must check IsValid before skinning, because
    // the model, palette and vertex pointers are filled in only after the first check.
    explicit SkinScene(int vertices)
        : m_pool("bench skinning", 16 * 1024 * 1024, 0), m_video("bench skinning video", 16 * 1024 * 1024, 0)
    {
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
        const std::string name = "skin" + std::to_string(vertices) + ".bin";
        BenchDisc disc("bench-skinning", name.c_str(), MeshBytes(vertices));
        cFile file;
        m_mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(&m_pool, nullptr));
        // The conditions short-circuit, so the mesh is registered only after it has been read, and
        // the cache below is initialized only for a mesh with exactly one visual state.
        m_ok = file.Open(name.c_str()) && m_mesh->Read(file, &m_pool) && cManager::Add(m_mesh);
        file.Close(false);
        const eDynamicMeshVisData* vis = m_mesh->GetDrawData();
        m_ok = m_ok && vis && vis->m_states.GetSize() == 1 && eSkinnedVertexCache::Initialize() &&
               eSkinnedVertexCache::s_nAllocatedVerts >= vertices;
        if (!m_ok)
            return;
        m_template.SetMesh(cHandleT<eMesh>(m_mesh));
        m_model = std::make_unique<eDynamicModel>();
        m_model->SetTemplatePointer(&m_template);
        m_model->Reset(&m_pool, true);
        for (int b = 0; b < kBones; ++b)
        {
            // Bone b turns by 0.1 * b radians with a slight squash and shear, and the last row
            // holds its translation, as row vectors need. Bone 59 moves by (29.5, -14.75, 1).
            // Results stay below 92 units, or 5,888 after the output scale, so positions don't
            // reach the 16-bit limits.
            const float a = 0.1f * b, c = std::cos(a), s = std::sin(a);
            mMatrix4 m;
            m.row[0].Set(c, s, 0.0f, 0.0f);
            m.row[1].Set(-s * 0.9f, c * 0.9f, 0.1f, 0.0f);
            m.row[2].Set(0.0f, -0.1f, 1.0f, 0.0f);
            m.row[3].Set(0.5f * b, -0.25f * b, 1.0f, 1.0f);
            m_palette.push_back(m);
        }
        m_list = &vis->m_states[0].m_skinLists[0][0];
        m_vertices = vis->m_skinVertices.GetData() + m_list->m_nFirstSkinVertex;
        // The peer walks this list's weight counts, so the list must hold the whole skin for both
        // sides to do equal work and for the peer buffers to fit: 6 bytes per position and 3 per
        // normal.
        m_ok = m_list->GetNumVertices() == vertices;
        m_peerPositions.resize(static_cast<size_t>(vertices) * 6);
        m_peerNormals.resize(static_cast<size_t>(vertices) * 3);
    }
    // The model goes before the mesh it uses, and the mesh leaves the manager before it is
    // deleted. The pools are the first members, so they outlive everything allocated from them.
    ~SkinScene()
    {
        m_model.reset();
        eSkinnedVertexCache::Uninitialize();
        if (m_mesh)
        {
            cManager::Remove(m_mesh);
            delete m_mesh;
        }
    }

    bool IsValid() const { return m_ok; }

    // One frame: the flip, then the group skinned.
    void Skin()
    {
        eSkinnedVertexCache::Flip();
        // Moves the frame number on together with the flip, so that each call counts as a new
        // frame.
        ++eVideo::s_nCurFrame;
        m_model->SkinVertices(0, 0, m_palette.data());
        benchmark::DoNotOptimize(eSkinnedVertexCache::GetPositions());
    }

    // The peer: per vertex, the weighted sum of its bones' matrices, then the
    // position and normal through it, truncated and saturated as ours.
    void SkinEigen()
    {
        using Matrix = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
        uint8_t* position = m_peerPositions.data();
        int8_t* normal = m_peerNormals.data();
        const eDynamicMeshSkinVertex* v = m_vertices;
        // Section s holds the vertices with s + 1 weights. The vertex and output pointers run on
        // across sections, so the order must match the order in which the list stores them.
        for (int section = 0; section < 4; ++section)
            for (int k = 0; k < m_list->m_nWeightCounts[section]; ++k, ++v)
            {
                const uint8_t bones[4] = {v->m_nBone0, v->m_nBone1, v->m_nBone2, v->m_nBone3};
                // One-weight vertices keep this full weight, and their stored weights are not
                // read.
                float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
                if (section > 0)
                    for (int b = 0; b < 3; ++b)
                        w[b] = v->m_nWeights[b] / 255.0f;
                // A vertex stores three weights, so the fourth is what remains: stored 100, 70 and
                // 50 leave 35/255, about 0.137.
                if (section == 3)
                    w[3] = 1.0f - (w[0] + w[1] + w[2]);
                // Maps the palette in place, which relies on the four rows of mMatrix4 being 16
                // floats in a row.
                Matrix m = w[0] * Eigen::Map<const Matrix>(&m_palette[bones[0]].row[0].x);
                for (int b = 1; b <= section; ++b)
                    m += w[b] * Eigen::Map<const Matrix>(&m_palette[bones[b]].row[0].x);
                const Eigen::RowVector4f p(v->m_position[0] * kPositionScale, v->m_position[1] * kPositionScale,
                                           v->m_position[2] * kPositionScale, 1.0f);
                // The zero in w keeps the bones' translation out of the normal, which is not
                // normalized again afterwards.
                const Eigen::RowVector4f n(v->m_normal[0] / 64.0f, v->m_normal[1] / 64.0f, v->m_normal[2] / 64.0f,
                                           0.0f);
                const Eigen::RowVector4f pm = p * m;
                const Eigen::RowVector4f nm = n * m;
                for (int i = 0; i < 3; ++i)
                {
                    // Stored high byte first. A stored x of 640 is 10.0 units; bone 0 leaves x
                    // unchanged, the output scale makes it 640 again, and the bytes are 0x02 0x80.
                    cStoreBE16(position + 2 * i, static_cast<uint16_t>(cSaturate<int16_t>(pm[i] * kOutputScale)));
                    normal[i] = cSaturate<int8_t>(nm[i] * 64.0f);
                }
                position += 6;
                normal += 3;
            }
        benchmark::DoNotOptimize(m_peerPositions.data());
        benchmark::DoNotOptimize(m_peerNormals.data());
    }

private:
    cDynamicMemPool m_pool;
    cDynamicMemPool m_video;
    eDynamicMesh* m_mesh = nullptr;
    eDynamicModelTemplate m_template;
    std::unique_ptr<eDynamicModel> m_model;
    std::vector<mMatrix4> m_palette;
    const eDynamicMeshSkinTriList* m_list = nullptr;
    const eDynamicMeshSkinVertex* m_vertices = nullptr;
    std::vector<uint8_t> m_peerPositions;
    std::vector<int8_t> m_peerNormals;
    bool m_ok = false;
};

void BM_CpuSkinning(benchmark::State& state)
{
    SkinScene scene(kSkinVertices);
    if (!scene.IsValid())
    {
        state.SkipWithError("the skin was refused");
        return;
    }
    for (auto _ : state)
        scene.Skin();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSkinVertices);
    // Runs after the timed loop, so the peer's work does not count toward the vertices per second.
    SetPeerRatio(
        state, "vs_eigen", [&] { scene.Skin(); }, [&] { scene.SkinEigen(); }, 21);
}
BENCHMARK(BM_CpuSkinning)->Unit(benchmark::kMicrosecond);

void BM_SkinFullCache(benchmark::State& state)
{
    // Asks for as many vertices as the cache holds by default; if fewer were allocated, the scene
    // is invalid and the benchmark reports an error instead of a time.
    SkinScene scene(kFullCache);
    if (!scene.IsValid())
    {
        state.SkipWithError("the skin was refused");
        return;
    }
    for (auto _ : state)
        scene.Skin();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFullCache);
}
BENCHMARK(BM_SkinFullCache)->Unit(benchmark::kMicrosecond);
} // namespace
