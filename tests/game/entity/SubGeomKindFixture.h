#pragma once
// Sub-geometry controllers of each kind, made through the slot rule for an
// entity (with a model) and a geometry the test holds, and their replication
// groups written and read through a save pass.
#include "engine/effects/eParticleSystem.h"
#include "game/entity/gcSubGeomController.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/EntityFixture.h"

#include <cstdint>
#include <vector>

class SubGeomKindFixture : public EntityFixture
{
protected:
    void TearDown() override
    {
        for (gcSubGeomController* controller : m_controllers)
            delete controller;
        m_controllers.clear();
        EntityFixture::TearDown();
    }

    // An entity with a model, loaded (streams name it by key).
    gcEntity* ModelEntity(const std::string& name = "Entity")
    {
        gcEntityTemplate* entityTemplate = Make<gcEntityTemplate>(name + " template");
        entityTemplate->SetGeomTemplate(Make<TestEntityModelTemplate>(name + " model"));
        gcEntity* entity = EntityOf(entityTemplate);
        entity->AddFlags(cObject::kFlagLoaded);
        return entity;
    }

    // The controller the config's kind gets for geom, owned by entity.
    template <class Controller>
    Controller* ControllerFor(gcEntity* entity, gcEntityGeomConfig* config, eDynamicGeom* geom)
    {
        config->SetHasController(true);
        gcSubGeomController* slot = nullptr;
        gcSubGeomController::CreateAndResetInstance(Pool(), entity, config, geom, &slot);
        if (slot)
            m_controllers.push_back(slot);
        EXPECT_TRUE(slot && slot->IsExactlyA(Controller::Type()));
        return static_cast<Controller*>(slot);
    }

    // The controller's groups written as a save; the bytes.
    static std::vector<uint8_t> Saved(gcSubGeomController& controller)
    {
        std::vector<uint8_t> bytes(1024);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        controller.Replicate(&visitor);
        EXPECT_FALSE(out.HasBufferOverflowed());
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
    // Reads saved bytes into controller; whether the stream held out.
    static bool Restore(gcSubGeomController& controller, const std::vector<uint8_t>& bytes)
    {
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        controller.Replicate(&visitor);
        return !in.HasOverrun();
    }
    // A save stream holding controller's fade group, then what tail writes
    // as the next group's fields (its presence bit included).
    template <class Tail>
    static std::vector<uint8_t> FadeThen(gcSubGeomController& controller, Tail tail)
    {
        std::vector<uint8_t> bytes(256);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        controller.gcSubGeomController::Replicate(&visitor);
        out.Write(true);
        tail(out);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }

    std::vector<gcSubGeomController*> m_controllers;
};
