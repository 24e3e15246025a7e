// One update of 100 look-at controllers, each over its own 60-node pose
// with a point target and a running blend (look-ats per second), and
// rebuilding the node-controller list of a 125-node mesh with 12 IK joints,
// 4 look-ats and 20 colliders matched by a simulated controller template
// (load-time work; rebuilds per second).
#include "core/cMemPool.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelLookAtController.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "math/mOCS.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kPoseNodes = 60;
constexpr int kLookAts = 100;
constexpr int kMeshNodes = 125;
constexpr int kColliders = 20;

// A chain of nodes, composed in index order.
eDynamicMesh* ChainMesh(cMemPool* pool, int nodes)
{
    // Both the mesh and its arrays' contents are set up by hand. The caller owns the mesh and must
    // delete it while the pool still exists.
    auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(pool, nullptr));
    mesh->m_nodes.SetSize(nodes);
    mesh->m_nodeOrder.SetSize(nodes);
    for (int i = 0; i < nodes; ++i)
    {
        // Node 0 gets parent -1 and is the root. Each later node hangs from the one before it, so
        // index order puts parents ahead of their children.
        mesh->m_nodes[i].m_parent = i - 1;
        mesh->m_nodes[i].m_name.Set("node%d", i);
        mesh->m_nodeOrder[i] = i;
    }
    return mesh;
}

struct Pose
{
    eModelLookAtController controller;
    mOCS frames[kPoseNodes];
    eAnimationClipKey keys[kPoseNodes];
};

void BM_LookAt(benchmark::State& state)
{
    cDynamicMemPool pool("bench look-at", 1024 * 1024, 0);
    eDynamicMesh* mesh = ChainMesh(&pool, kPoseNodes);
    mesh->m_lookAts.SetSize(1);
    // Node 40 has 40 ancestors (0 to 39) and 19 nodes below it (41 to 59).
    mesh->m_lookAts[0].m_node = 40;
    eDynamicModelLookAtTemplate lookAt;
    lookAt.m_minAngles = mVec3(-60, -30, 0);
    lookAt.m_maxAngles = mVec3(60, 30, 0);
    lookAt.m_maxSpeeds = mVec3(180, 90, 0);
    std::vector<Pose> poses(kLookAts);
    for (int m = 0; m < kLookAts; ++m)
    {
        Pose& p = poses[static_cast<size_t>(m)];
        for (int i = 0; i < kPoseNodes; ++i)
        {
            p.keys[i].position = mVec3(0.0f, 0.0f, 0.1f);
            // The angles repeat every seven nodes, from 0 to 6.
            p.keys[i].rotation.SetAxisAngle(mVec3(0, 0, 1), static_cast<float>(i % 7));
            p.keys[i].scale = mVec3(1, 1, 1);
            p.frames[i] = mOCS::Identity();
            p.frames[i].position = mVec3(0.0f, 0.0f, 0.1f * static_cast<float>(i));
        }
        p.controller.m_flags = eModelLookAtController::kEnabled | eModelLookAtController::kActive |
                               eModelLookAtController::kLookAtPoint;
        // Targets differ per pose: x runs from -5 to 4, y stays at 10 and z is 0, 1 or 2. Pose 27
        // aims at (2, 10, 0).
        p.controller.m_target = mVec3(static_cast<float>(m % 10) - 5.0f, 10.0f, static_cast<float>(m % 3));
        // With 100 poses the remainder is m itself, so the blends start staggered from 0 to 99 and
        // do not wrap in the same iteration.
        p.controller.m_blendTicks = static_cast<int16_t>(m % 150);
    }
    for (auto _ : state)
    {
        for (Pose& p : poses)
        {
            // Keep the blend running so each update slerps.
            if (p.controller.m_blendTicks >= 140)
                p.controller.m_blendTicks = 0;
            p.controller.LookAt(p.frames, p.keys, cTimeValue(10), &lookAt, 0, mesh);
        }
        benchmark::DoNotOptimize(poses.data());
    }
    state.SetItemsProcessed(state.iterations() * kLookAts);
    // The pool is declared first and so is destroyed last, after this delete.
    delete mesh;
}

void BM_InitializeNodeControllers(benchmark::State& state)
{
    cDynamicMemPool pool("bench node controllers", 2 * 1024 * 1024, 0);
    eDynamicMesh* mesh = ChainMesh(&pool, kMeshNodes);
    mesh->m_lookAts.SetSize(4);
    mesh->m_ikControls.SetSize(4);
    for (int i = 0; i < 4; ++i)
    {
        // Look-ats take nodes 100 to 103. The IK chains take 20 to 22, 30 to 32, 40 to 42 and 50
        // to 52, so these sixteen nodes are all different.
        mesh->m_lookAts[i].m_node = 100 + i;
        mesh->m_ikControls[i].m_chainNodes.SetSize(3);
        for (int l = 0; l < 3; ++l)
            mesh->m_ikControls[i].m_chainNodes[l] = 20 + i * 10 + l;
    }
    auto* t = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&pool, nullptr));
    auto* sim = static_cast<eSimulatedControllerTemplate*>(eSimulatedControllerTemplate::New(&pool, t));
    for (int c = 0; c < kColliders; ++c)
    {
        auto* box = static_cast<eBoxShape*>(eBoxShape::New(&pool, mesh));
        box->m_name.Set("collider%d", c);
        // 37 and 125 share no factor, so the 20 colliders get 20 different nodes. Collider 4 lands
        // on 148 - 125 = 23. Colliders 11 and 18 land on 32 and 41, which are also IK joints.
        box->m_nodeIndex = (c * 37) % kMeshNodes;
        box->m_meshState = c % 2 == 0 ? -1 : 0;
        mesh->m_colliders.InsertAt(c, box);
        auto* config = static_cast<eSimulatedControllerConfig*>(eSimulatedControllerConfig::New(&pool, sim));
        // The config carries the same name as its collider, and this is what pairs the two.
        config->m_name.Set("collider%d", c);
        sim->m_configs.InsertAt(c, config);
    }
    t->GetPhysicsControllerTemplates().InsertAt(0, sim);
    // The first build is untimed and checks the setup: 12 + 4 + 20 = 36 controllers. If names
    // stopped matching, the loop would otherwise time less work without notice.
    t->InitializeNodeControllers(mesh);
    if (t->GetNodeControllers().GetSize() != 12 + 4 + kColliders)
    {
        state.SkipWithError("unexpected node-controller count");
        delete t;
        delete mesh;
        return;
    }
    for (auto _ : state)
    {
        // Each timed call rebuilds over the list left by the call before, not from an empty
        // template.
        t->InitializeNodeControllers(mesh);
        benchmark::DoNotOptimize(t->GetNodeControllers().GetData());
    }
    state.SetItemsProcessed(state.iterations());
    delete t;
    delete mesh;
}
} // namespace

BENCHMARK(BM_LookAt);
BENCHMARK(BM_InitializeNodeControllers);
