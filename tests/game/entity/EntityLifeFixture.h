#pragma once
// Entities through their lives: a running game whose dynamic-instance pool
// spawns them, a world they enter, entities that log the system messages
// they are sent, and templates read with a recorded instance size.
#include "core/cManager.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntityTemplate.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/CameraScene.h"
#include "tests/support/TestUI.h"

#include <functional>
#include <memory>
#include <vector>

// An entity that logs the system messages it is sent (and may run a hook
// on each).
class LoggingEntity : public gcEntity
{
public:
    float Send(gcStateMessages::gcSystemMessage message, const gcEventParams&, const gcEventStackData&) override
    {
        messages.push_back(message);
        if (hook)
            hook(message);
        return 0.0f;
    }
    using gcEntity::SetModel;
    // A model with named nodes at frames a test sets.
    CameraTest::NodeModel& UseNodeModel()
    {
        auto* model = new CameraTest::NodeModel();
        SetModel(model);
        return *model;
    }
    int Count(int message) const
    {
        int count = 0;
        for (int m : messages)
            count += m == message ? 1 : 0;
        return count;
    }

    std::vector<int> messages;
    std::function<void(int)> hook;
};

class EntityLifeFixture : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        gcEntity::s_nActiveEntities = 0;
        game = std::make_unique<TestUIGame>(kDynamicBudget, m_globals);
    }
    void TearDown() override
    {
        for (LoggingEntity* entity : m_logged)
            delete entity;
        m_logged.clear();
        gcEntity::FreeAllDestroyed();
        // Spawned entities left standing go before the game's pool.
        std::vector<gcEntity*> spawned;
        ForEachInRing([&](gcEntity* entity) {
            if (cMemPool::GetPoolFromPtr(entity) == DynamicPool())
                spawned.push_back(entity);
        });
        for (gcEntity* entity : spawned)
            delete entity;
        gcEntity::s_nActiveEntities = 0;
        game.reset();
        EntityFixture::TearDown();
    }

    // A template of the recorded instance size (and node name), read from
    // its block, with sub-geometry configs and flags when given.
    gcEntityTemplate* SizedTemplate(uint32_t memorySize, const std::string& nodeName = "",
                                    EntityFiles::Elements subGeoms = {}, uint8_t flags = 0)
    {
        gcEntityTemplate* t = Make<gcEntityTemplate>("Spawned");
        EntityFiles::Template block;
        block.flags = flags;
        block.memorySize = memorySize;
        block.nodeName = nodeName;
        block.subGeomConfigs = std::move(subGeoms);
        EXPECT_TRUE(ReadTemplate(t, block));
        return t;
    }
    gcEntity* Spawn(const gcEntityTemplate* t, const cGUID& guid = cGUID(), int client = -1)
    {
        return t->CreateDynamicInstance(guid, gcEntity::tInitialState(), client, cHandleT<gcEntity>());
    }
    // A placed entity of the template that logs its messages, in the world.
    LoggingEntity* Logged(gcEntityTemplate* t)
    {
        auto* entity = new (Pool()) LoggingEntity();
        entity->SetGUID(cGUID(0xE8, ++m_loggedGuids));
        EXPECT_TRUE(cManager::Add(entity));
        entity->SetTemplate(cHandleT<gcEntityTemplate>(t));
        entity->Reset(Pool(), false);
        entity->AddToWorld(&world);
        m_logged.push_back(entity);
        return entity;
    }
    cMemPool* DynamicPool() const { return game->GetDynamicPool(); }
    unsigned DynamicUse() const { return DynamicPool()->GetAllocator()->GetUsedSize(); }
    template <class Visit>
    static void ForEachInRing(Visit visit)
    {
        if (gcEntity* first = gcEntity::s_pFirstEntity)
            for (gcEntity* at = first; at; at = at->GetNextEntity() != first ? at->GetNextEntity() : nullptr)
                visit(at);
    }
    static int RingCount()
    {
        int count = 0;
        ForEachInRing([&](gcEntity*) { ++count; });
        return count;
    }

    static constexpr unsigned kDynamicBudget = 0x100000;
    std::unique_ptr<TestUIGame> game;
    eWorld world;

private:
    std::vector<LoggingEntity*> m_logged;
    uint32_t m_loggedGuids = 0;
};
