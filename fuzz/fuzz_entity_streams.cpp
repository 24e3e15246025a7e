// Any bytes as the bit-stream data of the entities: the first byte picks
// the reader (0 the running attack's record, 1 the message queue, 2 the
// selected controller's movement record, read into an entity of the test
// controller while a lerp runs: as a partial update, then as a full one,
// 3 a planning state, which then runs a few updates and must write back to
// what it read, 4 a partial controller's replication group, as a save and
// as a network update; from 0xF0 a sub-geometry controller's groups, read as
// a save and as a network update, then updated and written back: 0xF0 a
// child model's, 0xF1 a light's, 0xF2 a particle system's, 0xF3 a beam's,
// and on), the rest is the stream. For the queue, the second byte is the number of records
// the pass expects and the rest fills the stream being processed; the pass
// must end cleanly whatever the bytes hold.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/geom/eOmniLight.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcPartialEntityController.h"
#include "network/gcReplicationVisitor.h"
#include "tests/support/RecordingGeom.h"
#include "tests/support/TestEntity.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// One entity with a selected test controller, built on first use and kept.
gcEntity* ControlledEntity()
{
    static gcEntity* entity = [] {
        static cDynamicMemPool pool("fuzz entity streams", 1u << 20, 0);
        auto* entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&pool, nullptr));
        cManager::Add(entityTemplate);
        entityTemplate->GetControllerTemplates().InsertAt(
            0, static_cast<gcEntityControllerTemplate*>(TestEntityControllerTemplate::New(&pool, entityTemplate)));
        auto* made = static_cast<gcEntity*>(gcEntity::New(&pool, nullptr));
        cManager::Add(made);
        made->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        made->Reset(&pool, false);
        made->SetPrimaryController(0);
        return made;
    }();
    return entity;
}

void ReadMovementRecord(const uint8_t* data, size_t size)
{
    gcEntity* entity = ControlledEntity();
    gcEntityController* controller = entity->GetPrimaryController();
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

// An entity with planning and one test partial controller, built on first
// use and kept.
gcEntity* PlanningEntity(gcPartialEntityController** partial)
{
    static gcPartialEntityController* controller = nullptr;
    static gcEntity* entity = [] {
        static cDynamicMemPool pool("fuzz entity planning", 1u << 20, 0);
        auto* made = static_cast<gcEntity*>(gcEntity::New(&pool, nullptr));
        made->EnablePlanning(true);
        auto* controllerTemplate = static_cast<TestPartialTemplate*>(TestPartialTemplate::New(&pool, nullptr));
        gcPartialEntityControllerTemplate::CreateAndResetInstance(&pool, made, controllerTemplate, &controller);
        return made;
    }();
    *partial = controller;
    return entity;
}

void ReadPlanningState(const uint8_t* data, size_t size)
{
    gcPartialEntityController* partial = nullptr;
    gcEntityPlanningState* state = PlanningEntity(&partial)->GetPlanningState();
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
    gcEntity* entity = PlanningEntity(&partial);
    for (int i = 0; i < 3; ++i)
        entity->UpdatePlanning(20);
    entity->AdvanceGoalTaskState();
    entity->ExecuteCurSubTask();
}

void ReadPartialGroup(const uint8_t* data, size_t size)
{
    gcPartialEntityController* partial = nullptr;
    PlanningEntity(&partial);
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
    // The test double logs its hooks: let the log go with every input.
    std::vector<TestPartialController::Hook>().swap(static_cast<TestPartialController*>(partial)->hooks);
}
// The sub-geometry controllers of each kind with their geometries, built on
// first use and kept (their owner is the controlled entity).
gcSubGeomController* SubGeomController(int kind)
{
    static gcSubGeomController* controllers[4] = {};
    static const bool built = [] {
        static cDynamicMemPool pool("fuzz sub-geometries", 256 * 1024, 0);
        static gcDynamicModelConfig modelConfig;
        static gcLightConfig lightConfig;
        static gcParticleSystemConfig particleConfig;
        static gcGeomCurveConfig curveConfig;
        static RecordingGeom model;
        static eOmniLight light;
        static eParticleSystem particles;
        static eGeomCurve curve;
        gcEntityGeomConfig* configs[4] = {&modelConfig, &lightConfig, &particleConfig, &curveConfig};
        eDynamicGeom* geoms[4] = {&model, &light, &particles, &curve};
        for (int i = 0; i < 4; ++i)
        {
            configs[i]->SetHasController(true);
            gcSubGeomController::CreateAndResetInstance(&pool, ControlledEntity(), configs[i], geoms[i],
                                                        &controllers[i]);
        }
        return true;
    }();
    (void)built;
    return controllers[kind % 4];
}

void ReadSubGeomGroups(int kind, const uint8_t* data, size_t size)
{
    gcSubGeomController* controller = SubGeomController(kind);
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
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    if (selector >= 0xF0)
    {
        ReadSubGeomGroups(selector - 0xF0, data, size);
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
