#pragma once
// The partial controller kinds on entities with a skeletal model: a mesh of
// four nodes (0 root; 1 "Spine" one unit up; 2 "Head" one unit above the
// spine; 3 "Hand" one unit to the spine's right) with two IK controls and
// two look-ats (the model template configures the first look-at only, for
// heading and pitch), a model of four animation layers, and two entities of
// one template ("self" and "other", loaded, so streams name them). Each
// controller is made through the slot rule with the entity as owner; its
// template runs a machine that logs the messages it is sent.
#include "core/cManager.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/script/StateMachineFixture.h"
#include "tests/support/TestEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PartialKindsTesting
{
using namespace StateMachineTesting;

// An entity that logs the system messages it is sent itself.
class MessageLoggingEntity : public gcEntity
{
public:
    float Send(gcStateMessages::gcSystemMessage message, const gcEventParams&, const gcEventStackData&) override
    {
        messages.push_back(message);
        return 0.0f;
    }
    std::vector<int> messages;
};

class PartialKindsFixture : public StateMachineFixture
{
protected:
    static constexpr int kHead = 2;
    static constexpr int kHand = 3;

    void SetUp() override
    {
        StateMachineFixture::SetUp();
        ASSERT_TRUE(eAnimation::Initialize());
        const char* names[] = {"Root", "Spine", "Head", "Hand"};
        const int parents[] = {-1, 0, 1, 1};
        const mVec3 offsets[] = {mVec3(0, 0, 0), mVec3(0, 0, 1), mVec3(0, 0, 1), mVec3(1, 0, 0)};
        mesh.m_nodes.SetSize(4);
        mesh.m_nodeOrder.SetSize(4);
        for (int i = 0; i < 4; ++i)
        {
            mesh.m_nodes[i].m_parent = parents[i];
            mesh.m_nodes[i].m_restTransform.position = offsets[i];
            mesh.m_nodes[i].m_name = cName(names[i]);
            mesh.m_nodeOrder[i] = i;
        }
        mesh.m_ikControls.SetSize(2);
        mesh.m_lookAts.SetSize(2);
        mesh.m_lookAts[0].m_node = kHead;
        mesh.m_lookAts[1].m_node = kHand;
        ASSERT_TRUE(cManager::Add(&mesh));

        modelTemplate = static_cast<TestEntityModelTemplate*>(
            game->CreateObject(TestEntityModelTemplate::Type(), cGUID(0x5C, 1), false, 0, false));
        ASSERT_NE(modelTemplate, nullptr);
        modelTemplate->SetMesh(cHandleT<eMesh>(&mesh));
        modelTemplate->m_extraAnimationLayers = 3;
        auto* lookAt = static_cast<eDynamicModelLookAtTemplate*>(
            eDynamicModelLookAtTemplate::New(&game.pool, modelTemplate));
        lookAt->m_maxSpeeds = mVec3(90.0f, 90.0f, 0.0f);
        modelTemplate->GetLookAtTemplates().SetSize(2);
        modelTemplate->GetLookAtTemplates().Set(0, lookAt);
        modelTemplate->Reset(&game.pool, true);
        modelTemplate->SetFlags(modelTemplate->GetFlags() | cObject::kFlagLoaded);

        entityTemplate = static_cast<gcEntityTemplate*>(
            game->CreateObject(gcEntityTemplate::Type(), cGUID(0x5C, 2), false, 0, false));
        ASSERT_NE(entityTemplate, nullptr);
        entityTemplate->SetFlags(entityTemplate->GetFlags() | cObject::kFlagLoaded);
        entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(modelTemplate));

        machine = NewMachine("Kind");
        idle = AddState(machine, "Idle");
        machine->SetDefaultState(idle);
        machine->Reset(&game.pool, false);

        self = MakeEntity(0x5D01, mVec3(0, 0, 0));
        other = MakeEntity(0x5D02, mVec3(10, 20, 0));
    }
    void TearDown() override
    {
        for (gcPartialEntityController*& slot : slots)
            gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, nullptr, nullptr, &slot);
        slots.clear();
        for (gcPartialEntityControllerTemplate* t : templates)
            delete t;
        templates.clear();
        for (gcEntity* entity : {self, other})
        {
            cManager::Remove(entity);
            delete entity;
        }
        cManager::Remove(&mesh);
        eAnimation::Uninitialize();
        StateMachineFixture::TearDown();
    }

    gcEntity* MakeEntity(uint32_t guid, const mVec3& position)
    {
        auto* entity = cPoolNew<MessageLoggingEntity>(&game.pool);
        entity->SetGUID(cGUID(0x5D, guid));
        entity->SetFlags(entity->GetFlags() | cObject::kFlagLoaded);
        EXPECT_TRUE(cManager::Add(entity));
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        entity->Reset(&game.pool, false);
        mOCS frame = mOCS::Identity();
        frame.position = position;
        eDynamicModel* model = entity->GetModel();
        model->SetLocalToWorld(frame);
        model->UpdateStatic(&mesh);
        return entity;
    }

    // A template of the kind, running the fixture's machine, kept to the end.
    template <class Template>
    Template* NewTemplate()
    {
        auto* t = static_cast<Template*>(Template::New(&game.pool, nullptr));
        t->SetStateMachine(cHandleT<gcStateMachine>(machine));
        templates.push_back(t);
        return t;
    }
    // A controller of the template on the entity.
    template <class Controller>
    Controller* ControllerOf(gcPartialEntityControllerTemplate* t, gcEntity* entity)
    {
        gcPartialEntityController* slot = nullptr;
        gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, entity, t, &slot);
        EXPECT_TRUE(slot && slot->IsExactlyA(Controller::Type()));
        slots.push_back(slot);
        return static_cast<Controller*>(slot);
    }

    // The groups of a controller as a pass of mode writes them (with full
    // replication or not).
    static std::vector<uint8_t> Written(gcPartialEntityController& c, uint32_t mode, bool full)
    {
        std::vector<uint8_t> bytes(1024);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(mode, &out);
        visitor.SetFullReplication(full);
        visitor.SetNetConnection(0);
        c.Replicate(&visitor);
        EXPECT_FALSE(out.HasBufferOverflowed());
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
    // Reads bytes into the controller with a pass of mode; whether the
    // stream held out.
    static bool ReadInto(gcPartialEntityController& c, const std::vector<uint8_t>& bytes, uint32_t mode, bool full)
    {
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(mode, &in);
        visitor.SetFullReplication(full);
        c.Replicate(&visitor);
        return !in.HasOverrun();
    }

    eDynamicMesh mesh;
    TestEntityModelTemplate* modelTemplate = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcStateMachine* machine = nullptr;
    gcStatePair idle;
    gcEntity* self = nullptr;
    gcEntity* other = nullptr;
    std::vector<gcPartialEntityControllerTemplate*> templates;
    std::vector<gcPartialEntityController*> slots;
};
} // namespace PartialKindsTesting
