// Loading a skeleton (125 nodes, 60 bones, 20 box colliders, look-ats, IK
// controls and joints, two states of occluders) record by record with its
// consistency check (bytes per second), and looking up 60 node names on a
// 125-node mesh (lookups per second).
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tools/objectfile/ModelFiles.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kNodes = 125;
constexpr int kBones = 60;
constexpr int kColliders = 20;
constexpr int kLookups = 60;
constexpr uint32_t kBoxTypeId = 0x229;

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
        base.baseShapeIndex = i - 1;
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
    ObjectFileWriter w;
    w.BeginBlock(1);
    ModelFiles::SkeletonFields(w, BenchSkeleton());
    w.EndBlock();
    return w.Finish();
}

void BM_DynamicMeshRead(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = SkeletonBytes();
    BenchDisc disc("bench-dynamic-mesh", "skeleton.bin", bytes);
    cDynamicMemPool pool("bench dynamic mesh", 16 * 1024 * 1024, 0);
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("skeleton.bin"))
        {
            state.SkipWithError("the skeleton file cannot be opened");
            return;
        }
        auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(&pool, nullptr));
        bool ok = false;
        {
            cReadBlock block(file);
            ok = mesh->ReadSkeleton(block);
        }
        file.Close(false);
        benchmark::DoNotOptimize(mesh->m_nodes.GetData());
        const bool complete = ok && mesh->m_nodes.GetSize() == kNodes && mesh->GetNumColliders() == kColliders;
        delete mesh;
        if (!complete)
        {
            state.SkipWithError("the skeleton was refused");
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
