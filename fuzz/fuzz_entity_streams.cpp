// Any bytes as the bit-stream data of the entities: the first byte picks
// the reader (0 the running attack's record, 1 the message queue, 2 the
// selected controller's movement record, read into an entity of the test
// controller while a lerp runs: as a partial update, then as a full one,
// 3 a planning state, which then runs a few updates and must write back to
// what it read, 4 a partial controller's replication group, as a save and
// as a network update, 5 an entity's replication groups read as save data,
// 6 the same as a client's network update, 7 both passes of the spawned
// entities' save data; from 0xD0 a character's: 0xD0 its groups, 0xD1 its
// network movement, 0xD2 its saved movement, 0xD3 each movement form
// skipped and read; from 0xF0 a sub-geometry controller's groups, read
// as a save and as a network update, then updated and written back: 0xF0
// a child model's, 0xF1 a light's, 0xF2 a particle system's, 0xF3 a
// beam's, and on), the rest is the stream. The entity of 5 and 6 is made
// afresh for each input from a template with every kind of group
// (variables, relationships, clocks, attack and planning state, a
// controller, a partial controller, a sub-geometry, a sound channel), with
// a parent entity its stream may name; after the read it is written back.
// A navigation path that its movement record holds is made in the
// navigation pool and freed with the entity.
// For the queue, the second byte is the number of records
// the pass expects and the rest fills the stream being processed; the pass
// must end cleanly whatever the bytes hold.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/geom/eOmniLight.h"
#include "engine/nav/eNavMesh.h"
#include "engine/world/ePoint.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/save/gcFloatSet.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/BipedEntityScene.h"
#include "tests/support/RecordingGeom.h"
#include "tests/support/TestEntity.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
// The objects are made with the pool's operator new and deleted through the
// class's destroying delete, which hands them back to that pool; GCC, inlining
// the destructors here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The template of the controlled entities (one test controller), built on
// first use and kept: no input reads into it.
gcEntityTemplate* ControlledTemplate()
{
    static gcEntityTemplate* made = [] {
        static cDynamicMemPool pool("fuzz entity streams", 256 * 1024, 0);
        auto* entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&pool, nullptr));
        cManager::Add(entityTemplate);
        entityTemplate->GetControllerTemplates().InsertAt(
            0, static_cast<gcEntityControllerTemplate*>(TestEntityControllerTemplate::New(&pool, entityTemplate)));
        return entityTemplate;
    }();
    return made;
}

// An entity with its test controller selected, made afresh for one input in
// a pool of its own and gone with it, so no input sees what another left.
class ControlledEntity
{
public:
    ControlledEntity()
    {
        m_entity = static_cast<gcEntity*>(gcEntity::New(&m_pool, nullptr));
        if (!m_entity)
            return;
        m_entity->SetTemplate(cHandleT<gcEntityTemplate>(ControlledTemplate()));
        m_entity->Reset(&m_pool, false);
        m_entity->SetPrimaryController(0);
    }
    ~ControlledEntity()
    {
        gcEntity::RemoveAllInactive();
        delete m_entity;
    }
    ControlledEntity(const ControlledEntity&) = delete;
    ControlledEntity& operator=(const ControlledEntity&) = delete;

    gcEntity* Get() const { return m_entity; }
    cMemPool* Pool() { return &m_pool; }

private:
    cDynamicMemPool m_pool{"fuzz controlled entity", 1u << 20, 0};
    gcEntity* m_entity = nullptr;
};

void ReadMovementRecord(const uint8_t* data, size_t size)
{
    ControlledEntity controlled;
    gcEntity* entity = controlled.Get();
    gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
    if (!controller)
        return;
    mOCS start = mOCS::Identity();
    entity->SnapTo(start, true, true);
    start.position = mVec3(1.0f, 2.0f, 3.0f);
    entity->LerpTo(start, 30, false);
    cInStream stream(data, static_cast<int>(size));
    controller->ReadMovement(stream, false, true, false);
    controller->ReadMovement(stream, false, true, true);
}

// An entity with planning and one test partial controller, made afresh for
// one input and gone with it.
class PlanningEntity
{
public:
    PlanningEntity()
    {
        m_entity = static_cast<gcEntity*>(gcEntity::New(&m_pool, nullptr));
        if (!m_entity)
            return;
        m_entity->EnablePlanning(true);
        m_template = static_cast<TestPartialTemplate*>(TestPartialTemplate::New(&m_pool, nullptr));
        gcPartialEntityControllerTemplate::CreateAndResetInstance(&m_pool, m_entity, m_template, &m_partial);
    }
    ~PlanningEntity()
    {
        delete m_partial;
        gcEntity::RemoveAllInactive();
        delete m_entity;
        delete m_template;
    }
    PlanningEntity(const PlanningEntity&) = delete;
    PlanningEntity& operator=(const PlanningEntity&) = delete;

    gcEntity* Get() const { return m_entity; }
    gcPartialEntityController* Partial() const { return m_partial; }

private:
    cDynamicMemPool m_pool{"fuzz entity planning", 1u << 20, 0};
    gcEntity* m_entity = nullptr;
    TestPartialTemplate* m_template = nullptr;
    gcPartialEntityController* m_partial = nullptr;
};

void ReadPlanningState(const uint8_t* data, size_t size)
{
    PlanningEntity planning;
    gcEntity* entity = planning.Get();
    gcEntityPlanningState* state = entity ? entity->GetPlanningState() : nullptr;
    if (!state)
        return;
    cInStream stream(data, static_cast<int>(size));
    if (!state->Read(stream))
        return;
    uint8_t written[1024] = {};
    cOutStream out(written, sizeof written);
    state->Write(out);
    gcEntityPlanningState again;
    cInStream back(written, out.NumBytesWritten());
    if (out.HasBufferOverflowed() || !again.Read(back))
        __builtin_trap();
    uint8_t rewritten[1024] = {};
    cOutStream out2(rewritten, sizeof rewritten);
    again.Write(out2);
    if (out2.bitPos != out.bitPos || std::memcmp(written, rewritten, static_cast<size_t>(out.NumBytesWritten())) != 0)
        __builtin_trap();
    for (int i = 0; i < 3; ++i)
        entity->UpdatePlanning(20);
    entity->AdvanceGoalTaskState();
    entity->ExecuteCurSubTask();
}

void ReadPartialGroup(const uint8_t* data, size_t size)
{
    PlanningEntity planning;
    gcPartialEntityController* partial = planning.Partial();
    if (!partial)
        return;
    cInStream stream(data, static_cast<int>(size));
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardRead, &stream);
    partial->Replicate(&save);
    gcReplicationVisitor update(gcReplicationVisitor::kUpdateRead, &stream);
    update.SetNetConnection(0);
    update.SetFullReplication(false);
    partial->Replicate(&update);
    partial->Update(20);
}
#pragma GCC diagnostic pop

// The template of the replicated entities, built on first use and kept,
// with a parent entity in the world, and the navigation pool in which a
// record's followed path is made (and freed with its entity).
struct ReplicationFixture
{
    cDynamicMemPool pool{"fuzz entity replication", 2u << 20, 0};
    eWorld world;
    gcEntityTemplate* entityTemplate = nullptr;
    gcEntity* parent = nullptr;

    ReplicationFixture()
    {
        eNavMesh::s_pool.GetAllocator()->AllocPoolMemory(1u << 20, nullptr);
        auto* values = static_cast<cEnumeration*>(cEnumeration::New(&pool, nullptr));
        values->SetGUID(cGUID(0xF0, 1));
        values->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < 3; ++i)
        {
            cEnumerationValue value;
            values->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        cManager::Add(values);
        auto* model = static_cast<TestEntityModelTemplate*>(TestEntityModelTemplate::New(&pool, nullptr));
        model->SetGUID(cGUID(0xF0, 2));
        cManager::Add(model);
        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&pool, nullptr));
        entityTemplate->SetGUID(cGUID(0xF0, 3));
        entityTemplate->SetTemplateFlags(gcEntityTemplate::kFlagAttackState | gcEntityTemplate::kFlagPlanning |
                                         gcEntityTemplate::kFlagDefaultRelationships);
        entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(model));
        auto* variables = static_cast<gcFloatSet*>(gcFloatSet::New(&pool, entityTemplate));
        variables->SetEnumeration(values);
        variables->SetSize(3);
        entityTemplate->GetVariableSets().InsertAt(0, variables);
        for (cArray<cHandleT<cEnumeration>>* sets : {&entityTemplate->GetTimerSets(), &entityTemplate->GetTimeSinceSets(),
                                                      &entityTemplate->GetRelationshipSets()})
        {
            sets->SetSize(1);
            (*sets)[0] = cHandleT<cEnumeration>(values);
        }
        entityTemplate->GetControllerTemplates().InsertAt(
            0, static_cast<gcEntityControllerTemplate*>(TestEntityControllerTemplate::New(&pool, entityTemplate)));
        entityTemplate->GetPartialControllerTemplates().InsertAt(
            0, static_cast<gcPartialEntityControllerTemplate*>(TestPartialTemplate::New(&pool, entityTemplate)));
        auto* geom = static_cast<gcEntityGeomConfig*>(TestControlledGeomConfig::New(&pool, entityTemplate));
        geom->SetGeomTemplate(cHandleT<eGeomTemplate>(model));
        geom->SetHasController(true);
        entityTemplate->GetSubGeomConfigs().InsertAt(0, geom);
        entityTemplate->GetSoundConfigs().InsertAt(
            0, static_cast<gcEntitySoundConfig*>(gcEntitySoundConfig::New(&pool, entityTemplate)));
        entityTemplate->Reset(&pool, false);
        cManager::Add(entityTemplate);
        parent = Make(&pool, 4);
    }

    gcEntity* Make(cMemPool* into, uint32_t guid)
    {
        auto* made = static_cast<gcEntity*>(gcEntity::New(into, nullptr));
        if (!made)
            return nullptr;
        made->SetGUID(cGUID(0xF1, guid));
        cManager::Add(made);
        made->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        made->Reset(into, false);
        made->AddToWorld(&world);
        return made;
    }
};

ReplicationFixture& Replication()
{
    static ReplicationFixture fixture;
    return fixture;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadReplicatedEntity(const uint8_t* data, size_t size, bool network)
{
    ReplicationFixture& fixture = Replication();
    cDynamicMemPool pool("fuzz replicated entity", 1u << 20, 0);
    gcEntity* entity = fixture.Make(&pool, 5);
    if (!entity)
        return;
    const uint32_t flags = gcNetGame::s_nFlags;
    const int32_t client = gcNetGame::s_nClientId;
    if (network)
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
        gcNetGame::s_nClientId = 1;
    }
    cInStream stream(data, static_cast<int>(size));
    gcReplicationVisitor reader(network ? gcReplicationVisitor::kUpdateRead : gcReplicationVisitor::kMemCardRead,
                                &stream);
    reader.SetNetConnection(0);
    entity->Replicate(&reader);
    uint8_t written[4096];
    cOutStream out(written, sizeof written);
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    entity->Replicate(&writer);
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_nClientId = client;
    gcEntity::RemoveAllInactive();
    delete entity;
}
#pragma GCC diagnostic pop

void ReadSpawnedEntities(const uint8_t* data, size_t size)
{
    Replication();
    cInStream stream(data, static_cast<int>(size));
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &stream);
    gcEntity::MemoryCardReplicateDynamic(reader, 0);
    gcEntity::MemoryCardReplicateDynamic(reader, 1);
    gcEntity::RemoveAllInactive();
    gcEntity::FreeAllDestroyed();
}

// The sub-geometry controller of a kind (a child model's, a light's, a
// particle system's, a curve's) with its geometry, on a controlled entity:
// all made afresh for one input and gone with it. The configs are kept: no
// input reads into them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadSubGeomGroups(int kind, const uint8_t* data, size_t size)
{
    static gcDynamicModelConfig modelConfig;
    static gcLightConfig lightConfig;
    static gcParticleSystemConfig particleConfig;
    static gcGeomCurveConfig curveConfig;
    static const bool configured = [] {
        for (gcEntityGeomConfig* config : std::initializer_list<gcEntityGeomConfig*>{&modelConfig, &lightConfig,
                                                                                    &particleConfig, &curveConfig})
            config->SetHasController(true);
        return true;
    }();
    (void)configured;
    ControlledEntity controlled;
    if (!controlled.Get())
        return;
    RecordingGeom model;
    eOmniLight light;
    eParticleSystem particles;
    eGeomCurve curve;
    gcEntityGeomConfig* configs[4] = {&modelConfig, &lightConfig, &particleConfig, &curveConfig};
    eDynamicGeom* geoms[4] = {&model, &light, &particles, &curve};
    gcSubGeomController* controller = nullptr;
    gcSubGeomController::CreateAndResetInstance(controlled.Pool(), controlled.Get(), configs[kind % 4],
                                                geoms[kind % 4], &controller);
    if (!controller)
        return;
    cInStream stream(data, static_cast<int>(size));
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardRead, &stream);
    controller->Replicate(&save);
    gcReplicationVisitor update(gcReplicationVisitor::kUpdateRead, &stream);
    update.SetNetConnection(0);
    update.SetFullReplication(false);
    controller->Replicate(&update);
    controller->Update(20);
    uint8_t written[512] = {};
    cOutStream out(written, sizeof written);
    gcReplicationVisitor write(gcReplicationVisitor::kMemCardWrite, &out);
    controller->Replicate(&write);
    delete controller;
}
#pragma GCC diagnostic pop

// An entity with a skeletal model (four nodes, two IK controls, two
// look-ats, the first configured for heading and pitch, four animation
// layers) and an IK, a look-at and a partial body controller (with attacks)
// on the first chain, joint and layer; beside it a loaded point, attack and
// animation that streams may name. Made afresh for each input and gone with
// it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
struct PartialKindsFixture
{
    cDynamicMemPool pool{"fuzz partial kinds", 1u << 20, 0};
    eDynamicMesh mesh;
    gcPartialEntityController* controllers[3] = {};
    // What the manager holds for the input, taken out again at its end.
    std::vector<cObject*> registered;
    gcEntity* entity = nullptr;
    gcPartialEntityControllerTemplate* templates[3] = {};

    PartialKindsFixture()
    {
        static const bool initialized = (eAnimation::Initialize(), true);
        (void)initialized;
        const int parents[] = {-1, 0, 1, 1};
        mesh.m_nodes.SetSize(4);
        mesh.m_nodeOrder.SetSize(4);
        for (int i = 0; i < 4; ++i)
        {
            mesh.m_nodes[i].m_parent = parents[i];
            mesh.m_nodes[i].m_restTransform.position = mVec3(0.0f, 0.0f, i == 0 ? 0.0f : 1.0f);
            mesh.m_nodeOrder[i] = i;
        }
        mesh.m_ikControls.SetSize(2);
        mesh.m_lookAts.SetSize(2);
        mesh.m_lookAts[1].m_node = 3;
        mesh.SetGUID(cGUID(0xF2, 1));
        cManager::Add(&mesh);
        auto* model = static_cast<TestEntityModelTemplate*>(TestEntityModelTemplate::New(&pool, nullptr));
        model->SetGUID(cGUID(0xF2, 2));
        model->SetMesh(cHandleT<eMesh>(&mesh));
        model->m_extraAnimationLayers = 3;
        auto* lookAt = static_cast<eDynamicModelLookAtTemplate*>(eDynamicModelLookAtTemplate::New(&pool, model));
        lookAt->m_maxSpeeds = mVec3(90.0f, 90.0f, 0.0f);
        model->GetLookAtTemplates().SetSize(2);
        model->GetLookAtTemplates().Set(0, lookAt);
        model->Reset(&pool, true);
        Register(model);
        auto* entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&pool, nullptr));
        entityTemplate->SetGUID(cGUID(0xF2, 3));
        entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(model));
        Register(entityTemplate);
        entity = static_cast<gcEntity*>(gcEntity::New(&pool, nullptr));
        entity->SetGUID(cGUID(0xF2, 4));
        entity->AddFlags(cObject::kFlagLoaded);
        Register(entity);
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        entity->Reset(&pool, false);
        entity->GetModel()->UpdateStatic(&mesh);
        for (uint32_t i = 0; i < 3; ++i)
        {
            cObject* named = i == 0 ? static_cast<cObject*>(ePoint::New(&pool, nullptr))
                                    : i == 1 ? static_cast<cObject*>(gcEntityAttack::New(&pool, nullptr))
                                             : static_cast<cObject*>(eAnimation::New(&pool, nullptr));
            named->SetGUID(cGUID(0xF2, 5 + i));
            named->AddFlags(cObject::kFlagLoaded);
            Register(named);
        }
        auto* ik = static_cast<gcIkControllerTemplate*>(gcIkControllerTemplate::New(&pool, nullptr));
        ik->SetIkIndex(0);
        auto* look = static_cast<gcLookAtControllerTemplate*>(gcLookAtControllerTemplate::New(&pool, nullptr));
        look->SetLookAtIndex(0);
        auto* body = static_cast<gcPartialBodyControllerTemplate*>(gcPartialBodyControllerTemplate::New(&pool, nullptr));
        body->SetAttacks(true);
        templates[0] = ik;
        templates[1] = look;
        templates[2] = body;
        for (int i = 0; i < 3; ++i)
            gcPartialEntityControllerTemplate::CreateAndResetInstance(&pool, entity, templates[i], &controllers[i]);
    }
    ~PartialKindsFixture()
    {
        for (gcPartialEntityController*& controller : controllers)
            gcPartialEntityControllerTemplate::CreateAndResetInstance(&pool, entity, nullptr, &controller);
        for (gcPartialEntityControllerTemplate* controllerTemplate : templates)
            delete controllerTemplate;
        // The entity first (its model names the template), then the rest,
        // newest first.
        gcEntity::RemoveAllInactive();
        for (auto it = registered.rbegin(); it != registered.rend(); ++it)
            if (*it == entity)
            {
                cManager::Remove(entity);
                delete entity;
            }
        for (auto it = registered.rbegin(); it != registered.rend(); ++it)
            if (*it != entity)
            {
                cManager::Remove(*it);
                delete *it;
            }
        cManager::Remove(&mesh);
    }
    PartialKindsFixture(const PartialKindsFixture&) = delete;
    PartialKindsFixture& operator=(const PartialKindsFixture&) = delete;

    void Register(cObject* object)
    {
        cManager::Add(object);
        registered.push_back(object);
    }
};
#pragma GCC diagnostic pop

void ReadPartialKindGroups(int kind, const uint8_t* data, size_t size)
{
    PartialKindsFixture fixture;
    gcPartialEntityController* controller = fixture.controllers[kind % 3];
    if (!controller)
        return;
    cInStream stream(data, static_cast<int>(size));
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardRead, &stream);
    controller->Replicate(&save);
    gcReplicationVisitor update(gcReplicationVisitor::kUpdateRead, &stream);
    update.SetNetConnection(0);
    update.SetFullReplication(false);
    controller->Replicate(&update);
    controller->Update(20);
    if (gcEntity* entity = controller->GetEntity())
        entity->GetModel()->Update(20, 20);
    uint8_t written[1024] = {};
    cOutStream out(written, sizeof written);
    gcReplicationVisitor write(gcReplicationVisitor::kMemCardWrite, &out);
    controller->Replicate(&write);
}

// A character on the real character physics controller in a world of its
// own, with a plain shape 0 and a wall-walking shape 1; built on first use
// and kept for the process (never torn down).
constexpr int kPlainShape = 0;
gcEntity* BipedEntity()
{
    static gcEntity* entity = [] {
        auto* scene = new BipedEntityScene();
        if (!scene->started)
            return static_cast<gcEntity*>(nullptr);
        scene->Config();
        scene->AddBipedConfig(eSimulatedBipedControllerConfig::kFlagSphereCast |
                                  eSimulatedBipedControllerConfig::kFlagWallWalk,
                              0.2f, 0.3f, 0.1f);
        scene->biped->m_wallWalkMask = 0x30;
        return scene->NewEntity(mVec3(0.0f, 0.0f, 0.0f));
    }();
    return entity;
}

void ReadBipedStreams(int kind, const uint8_t* data, size_t size)
{
    gcEntity* entity = BipedEntity();
    gcBipedController* controller = BipedEntityScene::BipedOf(entity);
    eSimulatedBipedController* physics = entity && entity->GetModel() ? BipedScene::Biped(*entity->GetModel()) : nullptr;
    if (!controller || !physics)
        return;
    // Every input starts from the same character: standing at the origin,
    // plain shape, default masks and gravity.
    physics->ChangeShape(kPlainShape, mVec3(0.0f, 0.0f, 0.0f), false);
    if (const ePhysicsControllerTemplate* physicsTemplate = physics->m_pTemplate)
    {
        physics->SetCollisionMask(physicsTemplate->m_collisionMask);
        physics->SetIgnoreMask(physicsTemplate->m_ignoreMask);
    }
    physics->SetGravityDirection(mVec3(0.0f, 0.0f, -1.0f));
    physics->m_bGravityEnabled = true;
    mOCS start = mOCS::Identity();
    start.position = mVec3(0.0f, 0.0f, 0.5f);
    entity->SnapTo(start, true, true);
    BipedScene::Place(physics, mVec3(0.0f, 0.0f, 0.0f));

    cInStream stream(data, static_cast<int>(size));
    if (kind == 3)
    {
        // Each record form skipped, then read from the same bytes: the skip
        // passes over exactly what the read takes, and changes nothing.
        struct Form
        {
            bool memoryCard, network, full;
        };
        for (const Form form : {Form{false, true, true}, Form{false, true, false}, Form{true, false, false}})
        {
            // Zeroed: the bits after a record's last one in its last byte
            // are the buffer's own and are compared too.
            uint8_t before[8192] = {};
            cOutStream saved(before, sizeof before);
            controller->WriteMovement(saved, form.memoryCard, form.network, form.full);
            cInStream skip(data, static_cast<int>(size));
            controller->SkipMovement(skip, form.memoryCard, form.network, form.full);
            uint8_t after[8192] = {};
            cOutStream unchanged(after, sizeof after);
            controller->WriteMovement(unchanged, form.memoryCard, form.network, form.full);
            if (unchanged.bitPos != saved.bitPos ||
                std::memcmp(before, after, static_cast<size_t>(saved.NumBytesWritten())) != 0)
                __builtin_trap();
            cInStream read(data, static_cast<int>(size));
            controller->ReadMovement(read, form.memoryCard, form.network, form.full);
            if (!skip.HasOverrun() && !read.HasOverrun() && skip.GetCurrentOffset() != read.GetCurrentOffset())
                __builtin_trap();
        }
    }
    else if (kind == 0)
    {
        gcReplicationVisitor save(gcReplicationVisitor::kMemCardRead, &stream);
        controller->Replicate(&save);
        gcReplicationVisitor update(gcReplicationVisitor::kUpdateRead, &stream);
        update.SetNetConnection(0);
        update.SetFullReplication(false);
        controller->Replicate(&update);
    }
    else if (kind == 1)
    {
        controller->ReadMovement(stream, false, true, false);
        controller->ReadMovement(stream, false, true, true);
    }
    else
    {
        controller->ReadMovement(stream, true, false, false);
    }
    uint8_t written[8192];
    cOutStream out(written, sizeof written);
    gcReplicationVisitor write(gcReplicationVisitor::kMemCardWrite, &out);
    controller->Replicate(&write);
    controller->WriteMovement(out, false, true, true);
    controller->WriteMovement(out, true, false, false);
    BipedScene::Step();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    if (selector >= 0xE0 && selector < 0xF0)
    {
        ReadPartialKindGroups(selector - 0xE0, data, size);
        return 0;
    }
    if (selector >= 0xF0)
    {
        ReadSubGeomGroups(selector - 0xF0, data, size);
        return 0;
    }
    if (selector >= 0xD0)
    {
        ReadBipedStreams(selector - 0xD0 < 4 ? selector - 0xD0 : 2, data, size);
        return 0;
    }
    if (selector % 8 >= 5)
    {
        if (selector % 8 == 7)
            ReadSpawnedEntities(data, size);
        else
            ReadReplicatedEntity(data, size, selector % 8 == 6);
        return 0;
    }
    if (selector % 5 == 3)
    {
        ReadPlanningState(data, size);
        return 0;
    }
    if (selector % 5 == 4)
    {
        ReadPartialGroup(data, size);
        return 0;
    }
    if (selector % 5 == 2)
    {
        ReadMovementRecord(data, size);
        return 0;
    }
    if (selector % 5 == 0)
    {
        gcEntityAttackState state;
        cInStream stream(data, static_cast<int>(size));
        state.Read(stream);
        state.Read(stream);
        return 0;
    }
    if (size < 1)
        return 0;
    const int count = data[0];
    ++data;
    --size;
    // Empty both streams first, then fill the one the next pass reads.
    gcEntity::ProcessQueuedMessages();
    gcEntity::ProcessQueuedMessages();
    cOutStream* queue = gcEntity::s_pMsgQueue;
    const size_t bytes = size < static_cast<size_t>(queue->capacity) ? size : static_cast<size_t>(queue->capacity);
    std::memset(queue->data, 0, static_cast<size_t>(queue->capacity));
    std::memcpy(queue->data, data, bytes);
    gcEntity::s_nMsgQueue = count;
    gcEntity::ProcessQueuedMessages();
    return 0;
}
