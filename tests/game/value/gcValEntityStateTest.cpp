// The entity state tests (valid, locally controlled, in fluid, active,
// declaring variables, timers, time-since counters or constants) and the
// mesh state.
#include "game/value/gcValEntityHasConstants.h"
#include "game/value/gcValEntityHasTimeSince.h"
#include "game/value/gcValEntityHasTimer.h"
#include "game/value/gcValEntityHasVariables.h"
#include "game/value/gcValEntityIsActive.h"
#include "game/value/gcValEntityIsInFluid.h"
#include "game/value/gcValEntityIsLocallyControlled.h"
#include "game/value/gcValEntityIsValid.h"
#include "game/value/gcValEntityMeshState.h"
#include "engine/controller/eFluidVolume.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/game/value/EntityValueFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace
{
// Runs entity-state value nodes against a small built scene: each test writes a node's bytes,
// reads them back as a value object, and evaluates it with a chosen entity or with none. The
// static helpers return Body callbacks that write one reference block each, so a test composes a
// node from the parts it needs. The fluid test also ties an entity's model to this fixture's own
// level, and that link must be undone before the level is destroyed, which TearDown does.
class EntityStateValues : public EntityValueFixture
{
protected:
    // level is a member of this derived class, so it is destroyed before the members of the base
    // fixture. A model still pointing at the level's world and room would then outlive both. The
    // unlinking runs ahead of the base TearDown because m_inFluid must still point at a live
    // entity here. Tests that never call GiveFluid leave m_inFluid null and skip it.
    void TearDown() override
    {
        // The model leaves the level's world before the level goes.
        if (m_inFluid)
            if (eDynamicModel* model = m_inFluid->GetModel())
            {
                model->SetPrimaryRoom(nullptr);
                model->SetWorld(nullptr);
            }
        EntityValueFixture::TearDown();
    }
    // The model stands in a world whose one room (a box of half size 10
    // about the origin) holds a fluid volume of half size 1 about the
    // origin.
    bool GiveFluid(gcEntity& entity)
    {
        eDynamicModel* model = entity.GetModel();
        eRoom* room = model ? level.MakeRoom({-10, -10, -10}, {10, 10, 10}) : nullptr;
        auto* volume = room ? cPoolNew<eFluidVolume>(&level.map.pool, room) : nullptr;
        if (!volume)
            return false;
        volume->m_pHull = cPoolNew<eBspTree>(&level.map.pool, volume);
        if (!volume->m_pHull)
            return false;
        FillBsp(*volume->m_pHull, LevelFiles::BoxBsp({-1, -1, -1}, {1, 1, 1}));
        // Inserting at the current size appends the volume; by now its hull is filled, so the room
        // never lists a volume without one.
        room->m_fluidVolumes.InsertAt(room->m_fluidVolumes.GetSize(), volume);
        model->SetWorld(&level.world);
        model->SetPrimaryRoom(room);
        m_inFluid = &entity;
        return true;
    }
    // The type id and GUID are copied when the callback is made, so it doesn't depend on the value
    // staying alive. The value must hold an enumeration, as Get() is dereferenced without a check.
    static Body EnumHandle(const cEnumerationValue& value)
    {
        return [typeId = value.Get()->GetType()->GetTypeId(), guid = value.Get()->GetGUID()](W& w) {
            RefWriter::Handle(w, {typeId, guid});
        };
    }
    static Body NoHandle()
    {
        return [](W& w) { RefWriter::Handle(w, {}); };
    }
    // An entry reference naming value explicitly.
    static Body Entry(const cEnumerationValue& value)
    {
        // The sub-handle picks the entry within the enumeration, so two entries of one enumeration
        // differ in this field alone.
        return [guid = value.Get()->GetGUID(), sub = static_cast<uint32_t>(value.GetSubHandle())](W& w) {
            RefWriter::Entry e;
            e.source = 1;
            e.enumeration = guid;
            e.sub = sub;
            RefWriter::EntryBlock(w, e);
        };
    }
    static Body NoTemplate()
    {
        return [](W& w) { RefWriter::EntityTemplateBlock(w, RefWriter::EntityTemplate{}); };
    }
    static Body TemplateRef(const cObject* entityTemplate)
    {
        return [typeId = entityTemplate->GetType()->GetTypeId(), guid = entityTemplate->GetGUID()](W& w) {
            RefWriter::EntityTemplate t;
            t.object = {typeId, guid};
            RefWriter::EntityTemplateBlock(w, t);
        };
    }

    LevelFixture level;

private:
    gcEntity* m_inFluid = nullptr;
};

// Is Valid with and without the template check; a destroyed entity.
TEST_F(EntityStateValues, IsValid)
{
    gcEntity& walker = world.Walker();
    gcEntityTemplate* other = world.Plain();
    // The last argument turns the template check on. This node names a template that isn't the
    // walker's but leaves the check off, so it still gives 1; the same template with the check on
    // gives 0 below.
    auto* any = Stored<gcValEntityIsValid>(
        [&](W& w) { ValueWriter::EntityIsValidNode(w, FirstObject(), TemplateRef(other), false); });
    auto* own = Stored<gcValEntityIsValid>(
        [&](W& w) { ValueWriter::EntityIsValidNode(w, FirstObject(), TemplateRef(world.walkerTemplate), true); });
    auto* another = Stored<gcValEntityIsValid>(
        [&](W& w) { ValueWriter::EntityIsValidNode(w, FirstObject(), TemplateRef(other), true); });
    EXPECT_EQ(Evaluate(any, &walker), 1.0f);
    EXPECT_EQ(Evaluate(own, &walker), 1.0f);
    EXPECT_EQ(Evaluate(another, &walker), 0.0f);
    EXPECT_EQ(Evaluate(any, nullptr), 0.0f);

    // Named by its stored handle, then destroyed: the handle is stale.
    gcEntity* doomed = world.factory.Make<gcEntity>(cGUID(0xD00, 1));
    ASSERT_NE(doomed, nullptr);
    // The last argument reads the node against the pool of the factory that made the entity, where
    // its handle belongs. Evaluating with no current entity then shows that the result comes from
    // the stored handle alone.
    auto* named = Stored<gcValEntityIsValid>(
        [&](W& w) { ValueWriter::EntityIsValidNode(w, Named(doomed), NoTemplate(), false); }, nullptr,
        &world.factory.Pool());
    EXPECT_EQ(Evaluate(named, nullptr), 1.0f);
    // The factory's list holds a raw pointer, so the entry goes before the delete; otherwise the
    // list would keep a pointer to freed memory.
    std::erase(world.factory.objects, doomed);
    delete doomed;
    EXPECT_EQ(Evaluate(named, nullptr), 0.0f);
}

// Locally controlled and active; the three declaration tests, which use
// only the enumeration of their name.
TEST_F(EntityStateValues, ControlActivityAndDeclarations)
{
    gcEntity& walker = world.Walker();
    auto* local = Stored<gcValEntityIsLocallyControlled>(
        [&](W& w) { ValueWriter::EntityIsLocallyControlledNode(w, FirstObject()); });
    auto* active = Stored<gcValEntityIsActive>([&](W& w) { ValueWriter::EntityIsActiveNode(w, FirstObject()); });
    EXPECT_EQ(Evaluate(local, &walker), 1.0f);
    EXPECT_EQ(Evaluate(active, &walker), 1.0f);
    // The walker stays inactive for the rest of the test, so the declaration rows below also show
    // that their results don't depend on the entity being active.
    walker.Activate(false);
    EXPECT_EQ(Evaluate(active, &walker), 0.0f);
    EXPECT_EQ(Evaluate(local, nullptr), 0.0f);
    EXPECT_EQ(Evaluate(active, nullptr), 0.0f);

    struct Row
    {
        const char* what;
        Body entry;
        float expected;
    };
    // Each callback captures by reference and runs inside this test, while world and the fixture
    // are alive. The rows pair a declared enumeration with one declared for another purpose: the
    // timers' enumeration gives 1 as a timer but 0 as variables or as a time-since counter.
    const Row rows[] = {
        {"variables declared", [&](W& w) { ValueWriter::EntityHasVariablesNode(w, FirstObject(), EnumHandle(world.variables[0])); }, 1.0f},
        {"variables of another enumeration", [&](W& w) { ValueWriter::EntityHasVariablesNode(w, FirstObject(), EnumHandle(world.timers[0])); }, 0.0f},
        {"variables of a null enumeration", [&](W& w) { ValueWriter::EntityHasVariablesNode(w, FirstObject(), NoHandle()); }, 0.0f},
        {"timer entry 0", [&](W& w) { ValueWriter::EntityHasTimerNode(w, FirstObject(), Entry(world.timers[0])); }, 1.0f},
        {"timer entry 1", [&](W& w) { ValueWriter::EntityHasTimerNode(w, FirstObject(), Entry(world.timers[1])); }, 1.0f},
        {"timer undeclared", [&](W& w) { ValueWriter::EntityHasTimerNode(w, FirstObject(), Entry(world.undeclared[1])); }, 0.0f},
        {"timer empty name", [&](W& w) { ValueWriter::EntityHasTimerNode(w, FirstObject(), [](W& out) { RefWriter::EntryBlock(out, RefWriter::Entry{}); }); }, 0.0f},
        {"time-since entry 0", [&](W& w) { ValueWriter::EntityHasTimeSinceNode(w, FirstObject(), Entry(world.timeSince[0])); }, 1.0f},
        {"time-since entry 1", [&](W& w) { ValueWriter::EntityHasTimeSinceNode(w, FirstObject(), Entry(world.timeSince[1])); }, 1.0f},
        {"time-since of the timers", [&](W& w) { ValueWriter::EntityHasTimeSinceNode(w, FirstObject(), Entry(world.timers[0])); }, 0.0f},
        {"constants of the template", [&](W& w) { ValueWriter::EntityHasConstantsNode(w, TemplateRef(world.walkerTemplate), EnumHandle(world.constants[0])); }, 1.0f},
        {"constants of another template", [&](W& w) { ValueWriter::EntityHasConstantsNode(w, TemplateRef(world.Plain()), EnumHandle(world.constants[0])); }, 0.0f},
        // Version 1: the template of the entity the stored reference finds.
        {"constants through the found entity", [&](W& w) { ValueWriter::EntityHasConstantsNode(w, FirstObject(), EnumHandle(world.constants[0]), 1); }, 1.0f},
        {"constants of another enumeration through the entity", [&](W& w) { ValueWriter::EntityHasConstantsNode(w, FirstObject(), EnumHandle(world.variables[0]), 1); }, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        W w;
        row.entry(w);
        auto file = Open(w);
        // A node starts with its four-byte type id, stored big-endian. The id must be consumed
        // here, since Read continues from the byte after it, and it selects the class to create,
        // which lets one loop serve four node types.
        uint8_t id[4] = {};
        file->ReadBytes(id, 4);
        const cType* type = cType::GetTypeFromId(cLoadBE32(id));
        ASSERT_NE(type, nullptr);
        auto* value = static_cast<gcValue*>(type->New(world.scene.Pool(), nullptr));
        // Added to nodes before the read is asserted, so the fixture knows of the object even when
        // that assertion ends the test early.
        nodes.push_back(value);
        ASSERT_TRUE(value->Read(*file, world.scene.Pool()));
        EXPECT_EQ(Evaluate(value, &walker), row.expected);
        // A template named directly needs no entity.
        if (std::string_view(row.what).find(" template") == std::string_view::npos)
        {
            EXPECT_EQ(Evaluate(value, nullptr), 0.0f);
        }
    }
}

// A version-1 block's entity reference becomes the template reference's
// owned sub-reference, replacing one that was there.
TEST_F(EntityStateValues, OldConstantsBlockInstallsTheEntityReference)
{
    auto* node = Node<gcValEntityHasConstants>();
    auto* previous = static_cast<gcDesiredEntity*>(gcDesiredEntity::New(world.scene.Pool(), nullptr));
    // The template reference takes over previous, so after the read the pointer is compared as an
    // address and not dereferenced.
    node->GetTemplate().SetEntity(previous);
    W w;
    ValueWriter::EntityHasConstantsNode(w, FirstObject(), NoHandle(), 1);
    auto file = Open(w);
    uint8_t id[4] = {};
    // Skips the type id, because the node already exists and its Read expects the position just
    // after it.
    file->ReadBytes(id, 4);
    ASSERT_TRUE(node->Read(*file, world.scene.Pool()));
    ASSERT_NE(node->GetTemplate().GetEntity(), nullptr);
    EXPECT_NE(node->GetTemplate().GetEntity(), previous);
    EXPECT_EQ(node->GetTemplate().GetEntity()->GetOwner(), &node->GetTemplate());
}

// Is In Fluid at the entity's origin and at a node whose stored name is in
// capitals.
TEST_F(EntityStateValues, InFluid)
{
    gcEntity& walker = world.Walker();
    ASSERT_TRUE(GiveFluid(walker));
    // The cast relies on the walker having been made as the scene's own entity type, whose Model()
    // gives access to AddNode.
    auto& model = static_cast<EntityActionScene::Entity&>(walker).Model();
    mOCS inside = mOCS::Identity();
    // With the entity at the origin, x = 0.5 lies inside the fluid box, which ends at x = 1. The
    // other node's x = 20 is past both that box and the room, which ends at x = 10.
    inside.position = mVec3(0.5f, 0.0f, 0.0f);
    mOCS outside = mOCS::Identity();
    outside.position = mVec3(20.0f, 0.0f, 0.0f);
    model.AddNode("hand", inside);
    model.AddNode("foot", outside);

    auto* origin = Stored<gcValEntityIsInFluid>([&](W& w) { ValueWriter::EntityIsInFluidNode(w, FirstObject(), ""); });
    auto* hand = Stored<gcValEntityIsInFluid>([&](W& w) { ValueWriter::EntityIsInFluidNode(w, FirstObject(), "HAND"); });
    auto* foot = Stored<gcValEntityIsInFluid>([&](W& w) { ValueWriter::EntityIsInFluidNode(w, FirstObject(), "Foot"); });
    // A node the model lacks must give 0. Falling back to the entity's origin would give 1 here,
    // since the origin is in the fluid.
    auto* missing = Stored<gcValEntityIsInFluid>([&](W& w) { ValueWriter::EntityIsInFluidNode(w, FirstObject(), "tail"); });
    // The name is stored as "HAND" but held in lower case after the read, and its checksum matches
    // that of "hand", which is how the node added above is found.
    EXPECT_STREQ(hand->GetNodeName().Get(), "hand");
    EXPECT_EQ(hand->GetNodeName().GetChecksum(), cName("hand").GetChecksum());
    EXPECT_EQ(Evaluate(origin, &walker), 1.0f);
    EXPECT_EQ(Evaluate(hand, &walker), 1.0f);
    EXPECT_EQ(Evaluate(foot, &walker), 0.0f);
    EXPECT_EQ(Evaluate(missing, &walker), 0.0f);
    EXPECT_EQ(Evaluate(origin, nullptr), 0.0f);
    mOCS away = mOCS::Identity();
    away.position = mVec3(30.0f, 0.0f, 0.0f);
    // Moving the entity to x = 30 takes its origin out of the fluid, so the same node now gives 0:
    // the position is looked up at each evaluation.
    walker.SetLocalToWorld(away);
    EXPECT_EQ(Evaluate(origin, &walker), 0.0f);
}

// The mesh state reads the model's and asks for the value truncated toward
// zero, only on an entity this peer controls.
TEST_F(EntityStateValues, MeshState)
{
    gcEntity& walker = world.Walker();
    world.GiveMeshStates(walker, 4);
    auto* state = Stored<gcValEntityMeshState>([&](W& w) { ValueWriter::EntityMeshStateNode(w, FirstObject()); });
    world.With(&walker, [&] {
        // Row order matters, as the state carries over. With four states, 0 to 3 are valid. 2.9
        // becomes 2, and -0.5 becomes 0, where rounding down would give -1. The 1.0 row sets a
        // known state, so 7 and -3, both out of range, show that a refused value leaves 1 in
        // place.
        const float rows[][2] = {{2.9f, 2.0f}, {-0.5f, 0.0f}, {3.0f, 3.0f}, {1.0f, 1.0f}, {7.0f, 1.0f}, {-3.0f, 1.0f}};
        for (const auto& row : rows)
        {
            state->Set(row[0]);
            EXPECT_EQ(state->Evaluate(), row[1]) << row[0];
        }
    });
    EntityValueScene::MakeRemote(walker);
    world.With(&walker, [&] {
        // 3 is a valid state, accepted above while the walker was locally controlled, so the 1
        // left by the earlier rows shows that control alone blocks the change. Reading still works
        // on the remote entity.
        state->Set(3.0f);
        EXPECT_EQ(state->Evaluate(), 1.0f) << "another peer drives it";
    });
    world.With(nullptr, [&] { EXPECT_EQ(state->Evaluate(), 0.0f); });
}
} // namespace
