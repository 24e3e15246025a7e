// Loading a whole skeletal mesh file (125 nodes, 60 bones, 20 box
// colliders, look-ats, IK controls and joints, occluders, and drawing data of
// 4 states holding 10,000 skin vertices and rigid lists) with every check
// (bytes per second), and looking up 60 node names on a 125-node mesh
// (lookups per second).
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tools/objectfile/ModelFiles.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// Builds model files in memory, puts them on a bench disc and times what eDynamicMesh does with
// them. One skeleton description serves both cases: the read benchmark writes it into a whole mesh
// together with drawing states and loads that anew in each iteration, while the lookup benchmark
// writes the skeleton alone and loads it once before timing. Several of these counts both shape
// the file and are what the loaded mesh is checked against, so a change here carries through to
// both.
constexpr int kNodes = 125;
constexpr int kBones = 60;
constexpr int kColliders = 20;
constexpr int kLookups = 60;
constexpr uint32_t kBoxTypeId = 0x229;
constexpr int kStates = 4;
constexpr int kSkinGroups = 2;
constexpr int kSkinVertices = 10000;

ModelFiles::Skeleton BenchSkeleton()
{
    ModelFiles::Skeleton s = ModelFiles::ChainSkeleton(kNodes, kBones);
    for (int i = 0; i < kNodes; ++i)
        s.nodes[i].name = "Bip01_Bone_" + std::to_string(i);
    s.firstSkinNode = 1;
    s.numOccluders = 2;
    s.firstOccluderNode = 10;
    for (int i = 0; i < kColliders; ++i)
    {
        CollisionFiles::ShapeBase base;
        base.name = "collider" + std::to_string(i);
        base.nodeIndex = i * 6;
        // A collider names the one before it as its base and the first gives -1, so references
        // point backwards. Nodes go up to 19 * 6 = 114, below the 125 there are.
        base.baseShapeIndex = i - 1;
        // The lambda holds its own copy of `base`, because the block is written later, when this
        // loop variable is gone.
        s.colliders.push_back(
            {kBoxTypeId, [base](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, base, {0.1f, 0.1f, 0.3f}); }});
    }
    for (int i = 0; i < 4; ++i)
    {
        ModelFiles::LookAt look;
        look.name = "look" + std::to_string(i);
        look.node = 100 + i;
        s.lookAts.push_back(look);
        ModelFiles::IkControl control;
        control.name = "ik" + std::to_string(i);
        // The chains are nodes 20 to 22, 30 to 32, 40 to 42 and 50 to 52, so they do not overlap.
        // Joint entries 0 and 1 stay within the two ikJoints made below.
        control.chainNodes = {20 + i * 10, 21 + i * 10, 22 + i * 10};
        control.chainJoints = {0, 1, -1};
        s.ikControls.push_back(control);
    }
    s.ikJoints.resize(2);
    ModelFiles::Occluder quad;
    quad.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, -1}};
    s.occluders = {{quad, quad}, {quad}};
    return s;
}

std::vector<uint8_t> SkeletonBytes()
{
    // The fields are wrapped in a block because the lookup benchmark hands ReadSkeleton a
    // cReadBlock opened on the file.
    ObjectFileWriter w;
    w.BeginBlock(1);
    ModelFiles::SkeletonFields(w, BenchSkeleton());
    w.EndBlock();
    return w.Finish();
}

// Per state and skin group 1,250 vertices (half of them one-weight in runs
// of ten on one bone, then 2-, 3- and 4-weight ones) with a list of two
// levels over them; per state four rigid lists of 50 triangles.
std::vector<ModelFiles::VisualState> BenchStates()
{
    const int perGroup = kSkinVertices / (kStates * kSkinGroups);
    std::vector<ModelFiles::VisualState> states(kStates);
    for (int s = 0; s < kStates; ++s)
    {
        ModelFiles::VisualState& visual = states[s];
        for (int g = 0; g < kSkinGroups; ++g)
        {
            ModelFiles::SkinGroup group;
            for (int i = 0; i < perGroup; ++i)
            {
                ModelFiles::SkinVertex v;
                v.x = static_cast<int16_t>(i);
                v.y = static_cast<int16_t>(s * 100 + g);
                v.s = static_cast<int16_t>(i * 4);
                const uint8_t bone = static_cast<uint8_t>((i / 10) % kBones);
                // `band` cuts the group into twentieths: vertices 0 to 624 get one weight, 625 to
                // 937 two, 938 to 1,124 three and the last 125 four. In each case the weights add
                // up to 255, as in 128 + 127 or 64 + 64 + 64 + 63, so changing one means changing
                // another.
                const int band = i * 20 / perGroup;
                if (band < 10)
                    v.weights = {{bone, 255}};
                else if (band < 15)
                    v.weights = {{bone, 128}, {static_cast<uint8_t>((bone + 1) % kBones), 127}};
                else if (band < 18)
                    v.weights = {{bone, 85}, {static_cast<uint8_t>((bone + 1) % kBones), 85}, {0, 85}};
                else
                    v.weights = {{bone, 64}, {1, 64}, {2, 64}, {3, 63}};
                group.vertices.push_back(v);
            }
            std::vector<std::array<uint16_t, 3>> fine, coarse;
            // Triangles run as (i, i + 1, i + 2), 1,248 of them in the fine level. Taking one in
            // four gives 312 for the coarse level, which indexes the same vertices.
            for (int i = 0; i + 2 < perGroup; ++i)
            {
                fine.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
                if (i % 4 == 0)
                    coarse.push_back(fine.back());
            }
            group.lists = {{fine, coarse}};
            visual.skinGroups.push_back(group);
        }
        visual.objectGroups.resize(1);
        for (int l = 0; l < 4; ++l)
        {
            ModelFiles::RigidList list;
            list.node = static_cast<int16_t>(10 + l);
            std::vector<SceneFiles::StaticTriangle> triangles;
            for (int t = 0; t < 50; ++t)
            {
                const int16_t x = static_cast<int16_t>(t * 8);
                triangles.push_back({SceneFiles::StaticVertex{x, 0, 0, 0, 0, 0xFFFF, 0},
                                     SceneFiles::StaticVertex{static_cast<int16_t>(x + 8), 0, 0, 0, 0, 0xF800, 1},
                                     SceneFiles::StaticVertex{x, 8, 0, 0, 0, 0x001F, 2}});
            }
            list.lods = {triangles};
            visual.objectGroups[0].push_back(list);
        }
    }
    return states;
}

std::vector<uint8_t> MeshBytes()
{
    ModelFiles::DynamicMesh m;
    m.mesh.materialGroups = kSkinGroups;
    m.consoleVersion = 1;
    m.skeleton = BenchSkeleton();
    m.visual = ModelFiles::BuildDynamicMeshVisual(BenchStates());
    ObjectFileWriter w;
    ModelFiles::DynamicMeshBlock(w, m);
    return w.Finish();
}

void BM_DynamicMeshRead(benchmark::State& state)
{
    // Static, so the file is built once although Google Benchmark may call this function several
    // times.
    static const std::vector<uint8_t> bytes = MeshBytes();
    BenchDisc disc("bench-dynamic-mesh", "mesh.bin", bytes);
    cDynamicMemPool pool("bench dynamic mesh", 16 * 1024 * 1024, 0);
    cDynamicMemPool video("bench dynamic mesh video", 16 * 1024 * 1024, 0);
    // Read is handed `pool` alone, so the video pool is attached to it under its id before the
    // first read.
    pool.SetValue(eVideo::GetVideoPoolId(), &video);
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("mesh.bin"))
        {
            state.SkipWithError("the mesh file cannot be opened");
            return;
        }
        auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(&pool, nullptr));
        const bool ok = mesh->Read(file, &pool);
        file.Close(false);
        benchmark::DoNotOptimize(mesh->m_nodes.GetData());
        // `ok` is tested first, so the counts of a refused mesh are not looked at. HasSkins asks
        // for state 3, group 1, the last skin group put into the file.
        const bool complete = ok && mesh->m_nodes.GetSize() == kNodes && mesh->GetNumColliders() == kColliders &&
                              mesh->GetNumStates() == kStates && mesh->HasSkins(kStates - 1, kSkinGroups - 1);
        // Deleting before the test frees the mesh on the error path too, while its pool still
        // exists.
        delete mesh;
        if (!complete)
        {
            state.SkipWithError("the mesh was refused");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DynamicMeshRead)->Unit(benchmark::kMicrosecond);

void BM_GetNodeIndex(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = SkeletonBytes();
    BenchDisc disc("bench-node-index", "skeleton.bin", bytes);
    cDynamicMemPool pool("bench node index", 16 * 1024 * 1024, 0);
    auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(&pool, nullptr));
    cFile file;
    bool ok = file.Open("skeleton.bin");
    if (ok)
    {
        // The inner scope ends the read block before the file under it is closed.
        cReadBlock block(file);
        ok = mesh->ReadSkeleton(block);
    }
    file.Close(false);
    if (!ok)
    {
        state.SkipWithError("the skeleton was refused");
        delete mesh;
        return;
    }
    // The last 60 nodes: names that share their first characters and
    // lengths with many others.
    std::vector<cName> names;
    // The names are made before the loop, so building a cName is not part of the lookup time. They
    // are in lower case while the skeleton is written with "Bip01_Bone_", so finding them depends
    // on names matching without regard to case.
    for (int i = kNodes - kLookups; i < kNodes; ++i)
        names.emplace_back(("bip01_bone_" + std::to_string(i)).c_str());
    for (auto _ : state)
    {
        int sum = 0;
        for (const cName& name : names)
            sum += mesh->GetNodeIndex(name, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookups);
    delete mesh;
}
BENCHMARK(BM_GetNodeIndex);
} // namespace
