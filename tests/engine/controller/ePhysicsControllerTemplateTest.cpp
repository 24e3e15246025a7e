/*
 * Tests how controller templates and controllers are read from object files, how templates are
 * copied, and how a template fills or empties a model's controller slot. The reading tests write a
 * block, follow it with a marker word, read the block through the object under test and then read
 * the marker, so a reader is judged by its result and by where it leaves the file. The slot tests
 * pass one pointer through successive CreateAndResetInstance calls, each starting from what the
 * one before left there. ControllerFixture supplies the model, bodies and pool they share.
 */
#include "engine/controller/eAirVehicleControllerTemplate.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "engine/controller/eVehicleControllerTemplate.h"
#include "tests/engine/controller/ControllerFixture.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

namespace ePhysicsControllerTemplateTest
{
// Written straight after a block. It reads back intact only if the reader stopped exactly at the
// block's end, so it is checked after failed reads as well as good ones.
constexpr uint32_t kMarker = 0xC0FFEE11;
using CF = ControllerFiles::TemplateBase;

using ControllerTemplate = ControllerFixture;

// Each version reads its own words and masks and stops at the end of its
// block; unknown versions pass over the block and fail with the defaults.
TEST_F(ControllerTemplate, BaseBlockReadsTheFieldsOfItsVersion)
{
    struct Case
    {
        uint32_t version;
        bool ok;
        uint32_t collisionMask, ignoreMask;
        int configs;
    };
    // Every row sets the masks 0x30 and 0x5, so an expected 1 or 0 means the template kept its
    // default. Versions 3 and 4 yield configs but no mask, 5 adds the collision mask and 7 the
    // ignore mask. Versions 2 and 8 sit just outside the accepted range.
    const Case cases[] = {
        {3, true, 1, 0, 2}, {4, true, 1, 0, 2}, {5, true, 0x30, 0, 2}, {6, true, 0x30, 0, 2},
        {7, true, 0x30, 0x5, 2}, {2, false, 1, 0, 0}, {8, false, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        CF base;
        base.version = c.version;
        base.collisionMask = 0x30;
        base.ignoreMask = 0x5;
        base.configs = {ControllerFiles::KeyframedConfigElement("body"),
                        ControllerFiles::KeyframedConfigElement("arm")};
        ObjectFileWriter w;
        ControllerFiles::TemplateBaseBlock(w, base);
        w.U32(kMarker);
        auto file = Open(w);
        eKeyframedControllerTemplate* t = Template({});
        // The qualified name bypasses virtual dispatch and runs the base class's Read, because the
        // file holds a bare base block with no keyframed block around it.
        EXPECT_EQ(t->ePhysicsControllerTemplate::Read(*file, &heap.pool), c.ok) << c.version;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.version;
        EXPECT_EQ(t->m_collisionMask, c.collisionMask) << c.version;
        EXPECT_EQ(t->m_ignoreMask, c.ignoreMask) << c.version;
        // An assertion rather than an expectation, so that a wrong count ends the test before
        // GetConfig(1) is called.
        ASSERT_EQ(t->GetNumConfigs(), c.configs) << c.version;
        if (c.configs)
        {
            // Checking the second element shows that the configs keep their file order.
            EXPECT_STREQ(t->GetConfig(1)->GetColliderName().Get(), "arm");
            EXPECT_EQ(t->GetConfig(1)->GetOwner(), t);
        }
    }
}

// The keyframed kinds read only version 1 of their own block and of the
// base block inside it; anything else is passed over whole and fails.
TEST_F(ControllerTemplate, KeyframedBlocksReadOnlyVersionOne)
{
    struct Case
    {
        const char* kind;
        // The version of the kind's own block, then that of the base block nested in it.
        uint32_t outer, inner;
        bool ok;
    };
    // The template rows use 7 and 8 as inner versions because their inner block is the template
    // base block, whose newest accepted version is 7.
    const Case cases[] = {
        {"config", 1, 1, true},     {"config", 2, 1, false},     {"config", 1, 2, false},
        {"controller", 1, 1, true}, {"controller", 2, 1, false}, {"controller", 1, 2, false},
        {"template", 1, 7, true},   {"template", 2, 7, false},   {"template", 1, 8, false},
    };
    for (const Case& c : cases)
    {
        // A std::string makes the comparisons below compare text; with const char* they would
        // compare addresses.
        const std::string kind = c.kind;
        ObjectFileWriter w;
        if (kind == "config")
            ControllerFiles::KeyframedConfigBlock(w, "arm", c.outer, c.inner);
        else if (kind == "controller")
            ControllerFiles::KeyframedControllerBlock(w, c.outer, c.inner);
        else
        {
            CF base;
            base.version = c.inner;
            base.configs = {ControllerFiles::KeyframedConfigElement("arm")};
            ControllerFiles::KeyframedTemplateBlock(w, base, c.outer);
        }
        w.U32(kMarker);
        auto file = Open(w);
        eKeyframedControllerConfig config;
        eKeyframedController controller;
        // The casts give the branches a common pointer type, so one Read call serves all three
        // kinds.
        cBase* object = kind == "config" ? static_cast<cBase*>(&config)
                        : kind == "controller" ? static_cast<cBase*>(&controller)
                                               : Template({});
        EXPECT_EQ(object->Read(*file, &heap.pool), c.ok) << c.kind << " " << c.outer << "/" << c.inner;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.kind << " " << c.outer << "/" << c.inner;
        if (kind == "config")
        {
            // Compares two truths: the name must be "arm" after a good read and must not be after
            // a rejected one.
            EXPECT_EQ(config.m_name == cName("arm"), c.ok);
        }
    }
}

// A copy holds configs of its own with the same names.
TEST_F(ControllerTemplate, CopyOwnsCopiesOfTheConfigs)
{
    eKeyframedControllerTemplate* t = Template({"body", "arm"});
    // The two masks differ, so a copy that swapped them would fail.
    t->m_collisionMask = 6;
    t->m_ignoreMask = 3;
    auto* copy = static_cast<eKeyframedControllerTemplate*>(t->Copy(&heap.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    ASSERT_EQ(copy->GetNumConfigs(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NE(copy->GetConfig(i), t->GetConfig(i));
        EXPECT_EQ(copy->GetConfig(i)->GetOwner(), copy);
        EXPECT_TRUE(copy->GetConfig(i)->GetColliderName() == t->GetConfig(i)->GetColliderName());
        // The copied configs must keep their derived class, not just the base config's data.
        EXPECT_TRUE(copy->GetConfig(i)->IsExactlyA(eKeyframedControllerConfig::Type()));
    }
    EXPECT_EQ(copy->m_collisionMask, 6u);
    EXPECT_EQ(copy->m_ignoreMask, 3u);
}

// The slot keeps the controller of the same template (reset again), gets a
// new one for another template, and is emptied by a null template or a
// template whose controller class makes no objects.
TEST_F(ControllerTemplate, CreateAndResetInstanceKeepsTheSlotInStepWithTheTemplate)
{
    eKeyframedControllerTemplate* a = Template({"body"});
    eKeyframedControllerTemplate* b = Template({"arm"});
    ePhysicsController* slot = nullptr;

    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, a, &slot);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->IsExactlyA(eKeyframedController::Type()));
    // Remembered to tell a kept controller from a replaced one after the next call.
    ePhysicsController* first = slot;
    EXPECT_EQ(first->m_pTemplate, a);
    EXPECT_EQ(first->GetModel(), &model);
    EXPECT_EQ(first->GetOwner(), &model);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(first), &heap.pool);
    EXPECT_EQ(first->GetNumSubObjects(), 2) << "reset took the model's colliders";

    // With one collider instead of two, the count below drops from 2 to 1 only if the kept
    // controller was reset again.
    model.SetColliderStates(bodies, 1);
    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, a, &slot);
    EXPECT_EQ(slot, first);
    EXPECT_EQ(slot->GetNumSubObjects(), 1) << "kept and reset";

    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, b, &slot);
    ASSERT_NE(slot, nullptr);
    // Checks the template rather than comparing addresses with first, since a new controller could
    // occupy memory the old one gave back.
    EXPECT_EQ(slot->m_pTemplate, b);

    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);

    // The vehicle base class has no factory.
    eVehicleControllerTemplate vehicles;
    // Refills the slot first, so that the null afterwards shows it was emptied and not merely left
    // null.
    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, a, &slot);
    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, &vehicles, &slot);
    EXPECT_EQ(slot, nullptr);
}

// A kind that keeps the defaults: masks 0, animation enabled, no bodies
// driving nodes; the keyframed controller activates without taking the
// activated state.
TEST_F(ControllerTemplate, DefaultAnswers)
{
    eSimulatedBipedControllerTemplate bipeds;
    ePhysicsController* slot = nullptr;
    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, &bipeds, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsExactlyA(eSimulatedBipedController::Type()));
    EXPECT_EQ(slot->GetCollisionMask(), 0u);
    EXPECT_EQ(slot->GetIgnoreMask(), 0u);
    EXPECT_TRUE(slot->IsAnimationEnabled());
    EXPECT_TRUE(slot->m_bGravityEnabled);
    // Starts at neither 0 nor -1, so the -1 below must have been written by the call.
    int cursor = 3;
    EXPECT_EQ(slot->GetNextRigidBodyNode(&cursor), nullptr);
    EXPECT_EQ(cursor, -1);

    eKeyframedControllerTemplate* keyframed = Template({});
    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, keyframed, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Activate());
    EXPECT_FALSE(slot->IsActivated());
    EXPECT_FALSE(slot->ChangeShape(1, mVec3(1, 0, 0), true));
    // The slot is a raw pointer that releases nothing by itself, so a null template empties it
    // before the test ends.
    ePhysicsControllerTemplate::CreateAndResetInstance(&heap.pool, &model, nullptr, &slot);
}

// Kinds given a block of a version they do not know pass over it.
TEST_F(ControllerTemplate, DeclaredKindsPassOverTheirBlock)
{
    eAirVehicleControllerTemplate air;
    eSimulatedBipedController biped;
    for (cBase* object : {static_cast<cBase*>(&air), static_cast<cBase*>(&biped)})
    {
        ObjectFileWriter w;
        // The two words are filler: a reader that stopped before them would make ReadMarker return
        // 1 instead of the marker.
        w.BeginBlock(3).U32(1).U32(2).EndBlock();
        w.U32(kMarker);
        auto file = Open(w);
        EXPECT_FALSE(object->Read(*file, &heap.pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
    }
}
} // namespace ePhysicsControllerTemplateTest
