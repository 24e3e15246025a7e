// One update pass over 500 active entities, each with an IK controller
// aiming its model's chain at a fixed frame, a look-at controller tracking a
// point and a partial body controller with an attack state, all switched on:
// microseconds a frame. No other implementation of these controllers exists
// to run beside them.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "engine/config/eConfigBase.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/runtime/gcGameGlobals.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gcPartialControllersBenchNs
{
namespace
{
// Builds everything one update needs, from the skeleton up: mesh, model template, entity template
// with three partial controllers, then the entities themselves. The timed part is only
// gcEntity::UpdateAll, which reaches the entities through their activation, not through a list
// passed to it. The setup changes shared state, namely the current config, the animation system
// and the objects registered with cManager, and the end of the function undoes it in an order that
// follows who uses what.
constexpr int kEntities = 500;

void BM_PartialControllers(benchmark::State& state)
{
    cDynamicMemPool pool{"partial controllers bench", 32u << 20, 0};
    gcGameGlobals* globals = new (&pool) gcGameGlobals();
    // An animation pool that holds every chain's target state.
    eConfigBase config;
    // Has to be set, and the config made current, before eAnimation::Initialize runs, since the
    // pool is created there.
    config.m_nAnimationMemPoolSize = 0x40000;
    // Kept so that it can be put back at the end; config is a local and must not stay current
    // after the function returns.
    eConfigBase* const previousConfig = eConfigBase::s_pInstance;
    eConfigBase::s_pInstance = &config;
    if (!eAnimation::Initialize())
    {
        state.SkipWithError("no animation pool");
        return;
    }
    // A skeleton of four nodes with an IK chain, a look-at and two layers.
    eDynamicMesh mesh;
    mesh.m_nodes.SetSize(4);
    mesh.m_nodeOrder.SetSize(4);
    for (int i = 0; i < 4; ++i)
    {
        // Makes a single chain: node 0 gets parent -1 and is the root, node 3 hangs from node 2.
        // The node order lists each parent ahead of its child.
        mesh.m_nodes[i].m_parent = i - 1;
        mesh.m_nodes[i].m_restTransform.position = mVec3(0.0f, 0.0f, i == 0 ? 0.0f : 1.0f);
        mesh.m_nodeOrder[i] = i;
    }
    // The one IK control and the one look-at sit at index 0, which the controller templates select
    // below through SetIkIndex(0) and SetLookAtIndex(0). The look-at works on node 3, the end of
    // the chain.
    mesh.m_ikControls.SetSize(1);
    mesh.m_lookAts.SetSize(1);
    mesh.m_lookAts[0].m_node = 3;
    // Registered before a handle to it is made for the model. The mesh lives on the stack, so it
    // must be removed from the manager again before the function ends.
    cManager::Add(&mesh);
    auto* model = new (&pool) TestEntityModelTemplate();
    model->SetMesh(cHandleT<eMesh>(&mesh));
    model->m_extraAnimationLayers = 1;
    auto* lookAt = static_cast<eDynamicModelLookAtTemplate*>(eDynamicModelLookAtTemplate::New(&pool, model));
    lookAt->m_maxSpeeds = mVec3(90.0f, 90.0f, 0.0f);
    model->GetLookAtTemplates().SetSize(1);
    model->GetLookAtTemplates().Set(0, lookAt);
    // Comes after the mesh, the extra layer and the look-at template are in place, so that the
    // reset sees the finished model.
    model->Reset(&pool, true);
    auto* names = new (&pool) cEnumeration();
    names->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    cEnumerationValue name;
    // Creates one entry and receives its value in name, which serves as the name of all three
    // controllers.
    names->CreateSubObject(cEnumerationEntry::Type(), &name);
    auto* point = new (&pool) ePoint();
    point->m_frame.position = mVec3(5.0f, 5.0f, 1.0f);
    auto* entityTemplate = new (&pool) gcEntityTemplate();
    for (cObject* object : std::initializer_list<cObject*>{model, names, point, entityTemplate})
    {
        object->AddFlags(cObject::kFlagLoaded);
        cManager::Add(object);
    }
    entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(model));
    auto* ik = static_cast<gcIkControllerTemplate*>(gcIkControllerTemplate::New(&pool, entityTemplate));
    ik->SetIkIndex(0);
    auto* look = static_cast<gcLookAtControllerTemplate*>(gcLookAtControllerTemplate::New(&pool, entityTemplate));
    look->SetLookAtIndex(0);
    auto* body =
        static_cast<gcPartialBodyControllerTemplate*>(gcPartialBodyControllerTemplate::New(&pool, entityTemplate));
    body->SetAttacks(true);
    gcPartialEntityControllerTemplate* kinds[] = {ik, look, body};
    for (int i = 0; i < 3; ++i)
    {
        // With the name shared, one ActivatePartialController call per entity can address the
        // three together, while the lookups by name also pass a type to tell the IK controller
        // from the look-at one.
        kinds[i]->SetControllerName(name);
        entityTemplate->GetPartialControllerTemplates().InsertAt(i, kinds[i]);
    }

    mOCS goal;
    goal.basis.SetHPR(30.0f, 0.0f, 0.0f);
    goal.position = mVec3(1.0f, 1.0f, 2.0f);
    std::vector<gcEntity*> entities;
    std::vector<gcIkController*> chains;
    for (int i = 0; i < kEntities; ++i)
    {
        auto* entity = static_cast<gcEntity*>(gcEntity::New(&pool, nullptr));
        if (!entity)
        {
            state.SkipWithError("the pool is too small");
            break;
        }
        cManager::Add(entity);
        // Recorded before the controllers are checked, so that an entity which fails the check is
        // still removed and deleted at the end.
        entities.push_back(entity);
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        entity->Reset(&pool, false);
        entity->AddToWorld(nullptr);
        entity->Activate(true);
        auto* ikController =
            static_cast<gcIkController*>(entity->GetPartialController(name, nullptr, gcIkController::Type(), false));
        auto* lookController = static_cast<gcLookAtController*>(
            entity->GetPartialController(name, nullptr, gcLookAtController::Type(), false));
        // Finding the controllers is not enough: the IK controller must also have its model chain
        // and the look-at controller its joint, or the update would have little to do.
        if (!ikController || !lookController || !ikController->GetModelIkController() || !lookController->GetJoint())
        {
            state.SkipWithError("the entity did not get its controllers");
            break;
        }
        chains.push_back(ikController);
        ikController->TargetOCS(goal, gcIkTarget::kModePositionOrientation);
        lookController->LookAt(cHandleT<ePoint>(point));
        entity->ActivatePartialController(name, true, 60);
    }
    // The first updates and the activation updates.
    gcEntity::UpdateAll(20);
    gcEntity::UpdateAll(20);
    for (gcIkController* c : chains)
        if (!c->IsActive() || c->GetModelIkController()->m_numTargetStates != 1)
        {
            state.SkipWithError("a controller does not run");
            break;
        }
    for (auto _ : state)
        gcEntity::UpdateAll(20);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);

    // Entities go first because they use the templates, the point and the mesh; the entity
    // template then goes before the model it refers to.
    for (gcEntity* entity : entities)
    {
        cManager::Remove(entity);
        delete entity;
    }
    for (cObject* object : std::initializer_list<cObject*>{entityTemplate, point, names, model})
    {
        cManager::Remove(object);
        delete object;
    }
    cManager::Remove(&mesh);
    // Waits until the entities are gone, since the target states of their chains are held in the
    // animation pool.
    eAnimation::Uninitialize();
    eConfigBase::s_pInstance = previousConfig;
    delete globals;
}
BENCHMARK(BM_PartialControllers)->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace gcPartialControllersBenchNs
