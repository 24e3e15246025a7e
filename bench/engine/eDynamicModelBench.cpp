// Dynamic models made from a template: placing the collider bodies of 200
// active models of 10 keyframed bodies each, whose pose moves every frame,
// in a physics world's broadphase; and a 20-collider model changing mesh
// state back and forth.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

namespace eDynamicModelBenchNs
{
constexpr int kModels = 200;
constexpr int kFrames = 16;
constexpr int kStepTicks = 20;

// A physics world for the case, unless one runs already.
struct PhysicsWorld
{
    PhysicsWorld()
    {
        if (ePhysics::Get())
            return;
        config.emplace();
        config->m_nPhysicsMemPoolBaseSize = 16 << 20;
        own = ePhysics::Initialize();
    }
    ~PhysicsWorld()
    {
        if (own)
            ePhysics::Uninitialize();
    }
    std::optional<eConfigBase> config;
    bool own = false;
};

// A mesh of box colliders: shared ones on the root node, and as many of
// each further state.
struct ModelKind
{
    ModelKind(int shared, int perState, int states) : pool("dynamic model bench", 8 << 20, 0)
    {
        mesh.m_nodes.SetSize(2);
        mesh.m_nodes[0].m_parent = -1;
        mesh.m_nodes[1].m_parent = 0;
        mesh.m_nodes[1].m_restTransform.position = mVec3(0, 0, 1);
        for (int s = -1; s < states; ++s)
            for (int i = 0; i < (s < 0 ? shared : perState); ++i)
            {
                auto* box = new eBoxShape(&mesh);
                box->m_halfExtents = mVec3(0.2f, 0.2f, 0.2f);
                box->m_meshState = s;
                box->m_nodeIndex = s < 0 ? 0 : 1;
                box->m_localFrame.position = mVec3(0.5f * static_cast<float>(i), 0, 0);
                mesh.m_colliders.InsertAt(mesh.m_colliders.GetSize(), box);
            }
        mesh.m_nNumStates = states;
        mesh.SetRadius(5.0f);
        cManager::Add(&mesh);
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        modelTemplate.Reset(&pool, true);
    }
    ~ModelKind() { cManager::Remove(&mesh); }

    cDynamicMemPool pool;
    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
};

void BM_UpdateColliders(benchmark::State& state)
{
    PhysicsWorld physics;
    eWorld world;
    ModelKind kind(10, 0, 1);
    std::vector<std::unique_ptr<eDynamicModel>> models;
    std::vector<mOCS> frames(kFrames);
    for (int k = 0; k < kFrames; ++k)
    {
        frames[static_cast<size_t>(k)].basis.SetAxisAngle(mVec3(0, 0, 1), 5.0f * static_cast<float>(k));
        frames[static_cast<size_t>(k)].position = mVec3(0.05f * static_cast<float>(k), 0, 0);
    }
    for (int m = 0; m < kModels; ++m)
    {
        auto& model = *models.emplace_back(std::make_unique<eDynamicModel>());
        model.SetTemplatePointer(&kind.modelTemplate);
        model.Reset(&kind.pool, true);
        model.SetWorld(&world);
        model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    }
    int frame = 0;
    for (auto _ : state)
    {
        for (int m = 0; m < kModels; ++m)
        {
            eDynamicModel& model = *models[static_cast<size_t>(m)];
            mOCS at = frames[static_cast<size_t>(frame)];
            at.position.y = 3.0f * static_cast<float>(m);
            model.ApplyLocalToWorld(at);
            model.UpdateLocalToWorld();
            model.UpdateColliders(model.GetDynamicMesh(), cTimeValue(kStepTicks), false, false);
        }
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations() * kModels * 10);
    models.clear();
}
BENCHMARK(BM_UpdateColliders)->Unit(benchmark::kMicrosecond);

// Ten shared bodies and ten of each state: every iteration goes to state 1
// and back to 0.
void BM_TransitionMeshStates(benchmark::State& state)
{
    PhysicsWorld physics;
    eWorld world;
    ModelKind kind(10, 10, 2);
    eDynamicModel model;
    model.SetTemplatePointer(&kind.modelTemplate);
    model.Reset(&kind.pool, true);
    model.SetWorld(&world);
    model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    for (auto _ : state)
    {
        model.SetMeshState(1);
        model.SetMeshState(0);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TransitionMeshStates)->Unit(benchmark::kMicrosecond);
} // namespace eDynamicModelBenchNs
