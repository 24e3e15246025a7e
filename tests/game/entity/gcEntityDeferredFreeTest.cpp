// A dynamic entity destroyed and freed from inside a message delivered to
// it lives until that delivery returns.
#include "game/entity/gcEntity.h"
#include "tests/game/script/StateMachineFixture.h"

using namespace StateMachineTesting;

namespace
{
using EntityDeferredFreeTest = StateMachineFixture;

TEST_F(EntityDeferredFreeTest, AnEntityFreedInsideItsOwnDeliveryGoesWhenTheDeliveryReturns)
{
    gcStateMachine* machine = NewMachine("M");
    const gcStatePair a = AddState(machine, "A");
    machine->SetDefaultState(a);
    machine->Reset(&game.pool, false);

    auto* entity = cPoolNew<gcEntity>(&game.pool, static_cast<cBase*>(nullptr));
    entity->SetGUID(cGUID(0xDF, 1));
    ASSERT_TRUE(cManager::Add(entity));
    entity->SetEntityFlags(gcEntity::kFlagDynamic);
    // Once the entity is freed its raw pointer dangles, so the check after the delivery goes
    // through this handle, which must then read null.
    const cHandleT<gcEntity> handle(entity);
    const int tableBefore = gcEntity::s_nActiveEntities;
    // Starts false, so the later check also fails if the probe never runs.
    bool aliveInside = false;
    AddProbe(a, Message(30), [&] {
        entity->Destroy(0);
        gcEntity::RemoveAllInactive();
        // The two calls above have put the entity at the head of the delete list; the free pass
        // below empties that list, yet the handle must still resolve.
        EXPECT_EQ(gcEntity::s_pFirstDeleteEntity, entity);
        gcEntity::FreeAllDestroyed();
        EXPECT_EQ(gcEntity::s_pFirstDeleteEntity, nullptr);
        aliveInside = handle.Get() == entity;
        // The handler goes on using its entity.
        EXPECT_TRUE(entity->IsMarkedForDestroy());
    });
    // This reference comes from the entity, so neither it nor the entity pointer may be used once
    // Send has returned.
    gcStateInfo& record = entity->GetStateInfo();
    record.Reset(cHandleT<gcStateMachine>(machine), a);
    record.Send(Message(30), nullptr, gcEventParams(entity), gcEventStackData());
    EXPECT_TRUE(aliveInside) << "not freed inside the delivery";
    EXPECT_EQ(handle.Get(), nullptr) << "freed once it returned";
    EXPECT_EQ(gcEntity::s_nActiveEntities, tableBefore);
}
} // namespace
