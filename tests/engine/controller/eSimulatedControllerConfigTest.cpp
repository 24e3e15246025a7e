/*
 * Checks how a simulated controller, its template and its configs are read from stored blocks,
 * copied and reset. The read tests write a block with the ControllerFiles helpers, open the bytes
 * through the fixture and compare the result, for accepted version pairs as well as refused ones.
 * A config can write into its owner: an old stored collision mask ends up in the template, so both
 * objects are checked together. The controller tests never call Activate, so no bodies are taken
 * and the flags, masks and shape index can be checked alone.
 */
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "tests/engine/controller/ControllerFixture.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace eSimulatedControllerConfigTest
{
// Written straight after a block. Reading it back shows that Read stopped exactly at the block's
// end; a Read that took too few or too many bytes would return some other word here.
constexpr uint32_t kMarker = 0xC0FFEE22;
namespace CF = ControllerFiles;

using SimulatedStoredParts = ControllerFixture;

// Every stored form of the config: the flags, the old flag bytes, the
// dropped tuning values and the old collision mask, which goes into the
// owning template only while its mask is the default.
TEST_F(SimulatedStoredParts, ConfigReadsEveryVersion)
{
    // The version is that of the outer block and inner that of the block within it. Version 9 has
    // no inner version to vary, so its 0 is a filler. The flags and storesMask columns are
    // expectations, not stored values.
    struct Case
    {
        uint32_t version, inner;
        bool ok;
        uint32_t flags;
        bool storesMask;
    };
    // Inner versions 6 and up give back the stored flags 0x7. Inner 2 to 5 give 0x3, from the two
    // flag bytes, and inner 1 gives no flags at all. The last row group is refused: an inner
    // version above 8, and outer versions on either side of 1 to 9.
    const Case cases[] = {
        {9, 0, true, 0x7, false},  {8, 8, true, 0x7, false}, {8, 7, true, 0x7, false},
        {5, 6, true, 0x7, true},   {5, 5, true, 0x3, true},  {4, 4, true, 0x3, true},
        {3, 3, true, 0x3, true},   {2, 2, true, 0x3, true},  {1, 1, true, 0x0, true},
        {8, 9, false, 0x0, false}, {10, 0, false, 0x0, false}, {0, 0, false, 0x0, false},
    };
    for (const Case& c : cases)
    {
        // 1 is the template's default mask, which a stored mask may replace; 0x10 stands for a
        // mask already set, which has to survive.
        for (uint32_t templateMask : {1u, 0x10u})
        {
            CF::SimulatedConfig stored;
            stored.collider = "arm";
            stored.version = c.version;
            stored.innerVersion = c.inner;
            stored.flags = 0x7;
            stored.collisionMask = 0x44;
            // The bytes are 9 and 1 to show that a nonzero byte counts as set, whatever its value:
            // both together give 0x3.
            stored.flagBytes[0] = 9;
            stored.flagBytes[1] = 1;
            // Versions 0 and 10 get a block with a single word in it, because the version alone
            // must make Read fail. The marker behind it must still be reached.
            ObjectFileWriter w;
            if (c.version == 0 || c.version == 10)
                w.BeginBlock(c.version).U32(1).EndBlock();
            else
                CF::SimulatedConfigBlock(w, stored);
            w.U32(kMarker);
            auto file = Open(w);

            eSimulatedControllerTemplate owner;
            owner.m_collisionMask = templateMask;
            eSimulatedControllerConfig config(&owner);
            const std::string at = std::to_string(c.version) + "/" + std::to_string(c.inner);
            EXPECT_EQ(config.Read(*file, &heap.pool), c.ok) << at;
            // Holds for refused blocks too: a failed Read leaves the file positioned after the
            // block, so whatever follows can still be read.
            EXPECT_EQ(ReadMarker(*file), kMarker) << at;
            if (c.ok)
            {
                EXPECT_STREQ(config.GetColliderName().Get(), "arm") << at;
                EXPECT_EQ(config.m_flags, c.flags) << at;
            }
            // For 5/6 a template mask of 1 becomes 0x44 while 0x10 stays 0x10. For 8/8 both stay,
            // and a refused block must leave the owner's mask alone as well.
            const uint32_t mask = c.storesMask && templateMask == 1 ? 0x44u : templateMask;
            EXPECT_EQ(owner.m_collisionMask, mask) << at << " template mask " << templateMask;
        }
    }
}

// A config cut off anywhere fails without reading past the file.
TEST_F(SimulatedStoredParts, TruncatedConfigFails)
{
    for (uint32_t inner : {1u, 4u, 5u, 7u, 8u})
    {
        CF::SimulatedConfig stored;
        stored.collider = "arm";
        stored.version = 8;
        stored.innerVersion = inner;
        ObjectFileWriter w;
        CF::SimulatedConfigBlock(w, stored);
        const std::vector<uint8_t> whole = w.Finish();
        // Every cut before the trailing words of the two blocks.
        for (size_t cut = 8; cut + 8 < whole.size(); cut += 3)
        {
            auto file = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
            eSimulatedControllerConfig config;
            EXPECT_FALSE(config.Read(*file, &heap.pool)) << inner << " cut at " << cut;
        }
    }
}

// The template: version 7 directly, 2 to 6 through an inner block that must
// be version 6. The configs of an old template move their mask into it
// before its own mask is read.
TEST_F(SimulatedStoredParts, TemplateReadsEveryVersion)
{
    struct Case
    {
        uint32_t version, inner;
        bool ok;
    };
    // 4/7 fails although 7 is a valid outer version: an inner block has to be 6, neither older nor
    // newer. 1/6 and 8/6 fail on the outer version despite a good inner one.
    const Case cases[] = {{7, 0, true}, {6, 6, true}, {2, 6, true}, {4, 5, false}, {4, 7, false},
                          {1, 6, false}, {8, 6, false}};
    for (const Case& c : cases)
    {
        CF::TemplateBase base;
        base.collisionMask = 0x30;
        base.ignoreMask = 0x5;
        CF::SimulatedConfig arm;
        arm.collider = "arm";
        arm.flags = 0x5;
        // Two kinds of config in one list, so the reader has to create each element by its stored
        // type and keep the order.
        base.configs = {CF::SimulatedConfigElement(arm), CF::KeyframedConfigElement("body")};
        ObjectFileWriter w;
        CF::SimulatedTemplateBlock(w, base, 0.25f, c.version, c.inner);
        w.U32(kMarker);
        auto file = Open(w);
        // In the heap: the configs are made in the template's pool.
        std::unique_ptr<eSimulatedControllerTemplate> held(
            cPoolNew<eSimulatedControllerTemplate>(&heap.pool, nullptr));
        eSimulatedControllerTemplate& t = *held;
        const std::string at = std::to_string(c.version) + "/" + std::to_string(c.inner);
        EXPECT_EQ(t.Read(*file, &heap.pool), c.ok) << at;
        EXPECT_EQ(ReadMarker(*file), kMarker) << at;
        if (!c.ok)
        {
            // A refused template keeps the default scale of 1, so the stored 0.25 must not have
            // been applied.
            EXPECT_EQ(t.m_gravityScale, 1.0f) << at;
            continue;
        }
        // Exact comparison is fine here, as 0.25 has an exact binary form.
        EXPECT_EQ(t.m_gravityScale, 0.25f) << at;
        EXPECT_EQ(t.m_collisionMask, 0x30u) << at;
        EXPECT_EQ(t.m_ignoreMask, 0x5u) << at;
        ASSERT_EQ(t.GetNumConfigs(), 2) << at;
        ASSERT_NE(t.GetConfig(0), nullptr) << at;
        // Checked before the cast below, which does no type check of its own.
        ASSERT_TRUE(t.GetConfig(0)->IsExactlyA(eSimulatedControllerConfig::Type()));
        EXPECT_EQ(static_cast<const eSimulatedControllerConfig*>(t.GetConfig(0))->m_flags, 0x5u);
        EXPECT_STREQ(t.GetConfig(1)->GetColliderName().Get(), "body");
    }
}

TEST_F(SimulatedStoredParts, CopiesCarryTheKindsFields)
{
    eSimulatedControllerTemplate t;
    t.m_gravityScale = 0.5f;
    t.m_collisionMask = 0x9;
    auto* config = cPoolNew<eSimulatedControllerConfig>(&heap.pool, &t);
    config->m_name.SetText("arm");
    config->m_flags = 0x6;
    ASSERT_TRUE(t.m_configs.InsertAt(0, config));
    auto* copy = static_cast<eSimulatedControllerTemplate*>(t.Copy(&heap.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_gravityScale, 0.5f);
    EXPECT_EQ(copy->m_collisionMask, 0x9u);
    ASSERT_EQ(copy->GetNumConfigs(), 1);
    // The copy must have a config of its own; with a shared one, a change made through one
    // template would show in the other.
    ASSERT_NE(copy->GetConfig(0), config);
    EXPECT_EQ(static_cast<const eSimulatedControllerConfig*>(copy->GetConfig(0))->m_flags, 0x6u);
    delete copy;
}

// The controller stores only version 1 around the empty base block; a new
// controller is asleep with events allowed, and names itself after the
// model's owner.
TEST_F(SimulatedStoredParts, ControllerBlockDefaultsAndName)
{
    struct Case
    {
        uint32_t version, base;
        bool ok;
    };
    // One good pair, then each of the two versions wrong by itself, so neither check can hide
    // behind the other.
    for (const Case& c : {Case{1, 1, true}, Case{2, 1, false}, Case{1, 2, false}})
    {
        ObjectFileWriter w;
        CF::SimulatedControllerBlock(w, c.version, c.base);
        w.U32(kMarker);
        auto file = Open(w);
        eSimulatedController controller;
        EXPECT_EQ(controller.Read(*file, &heap.pool), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker);
    }

    eSimulatedController controller;
    EXPECT_EQ(controller.m_nPhysicsFlags, 0x84);
    EXPECT_TRUE(controller.IsSleeping());
    EXPECT_FALSE(controller.IsInUpdateList());
    controller.SetInUpdateList(true);
    controller.SetInSleepList(true);
    // The two setters add their own bits and leave the rest: 0x84 becomes 0x9C.
    EXPECT_EQ(controller.m_nPhysicsFlags, 0x84 | 0x8 | 0x10);

    // GetName receives only a pointer and cannot know the size, so the buffer must have the full
    // name capacity.
    char name[cHandle::kNameCapacity];
    controller.GetName(name);
    EXPECT_STREQ(name, "SC No Entity");
}

// Reset takes the template's masks only with a model and a config; a copy
// takes the plain fields but no state of its source; a shape change while
// not activated only stores the index.
TEST_F(SimulatedStoredParts, ResetCopyAndShapeIndex)
{
    // Declared before the controller and the copy, which refer to it by plain pointer, so it is
    // destroyed after them.
    std::unique_ptr<eSimulatedControllerTemplate> t(cPoolNew<eSimulatedControllerTemplate>(&heap.pool, nullptr));
    t->m_collisionMask = 0x21;
    t->m_ignoreMask = 0x4;
    for (const char* name : {"body", "arm"})
    {
        auto* config = cPoolNew<eSimulatedControllerConfig>(&heap.pool, t.get());
        config->m_name.SetText(name);
        // Inserting at the current size appends, which makes body shape 0 and arm shape 1.
        ASSERT_TRUE(t->m_configs.InsertAt(t->m_configs.GetSize(), config));
    }

    eSimulatedController controller;
    controller.m_pTemplate = t.get();
    controller.Reset(&heap.pool, true);
    EXPECT_EQ(controller.GetCollisionMask(), 0u) << "no model";
    controller.m_pModel = &model;
    // Stale bits that Reset has to overwrite: merging them with the defaults would give 0x9F
    // instead of 0x84.
    controller.m_nPhysicsFlags = 0x1F;
    controller.Reset(&heap.pool, true);
    EXPECT_EQ(controller.GetCollisionMask(), 0x21u);
    EXPECT_EQ(controller.GetIgnoreMask(), 0x4u);
    EXPECT_EQ(controller.m_nPhysicsFlags, 0x84);
    EXPECT_EQ(controller.GetNumSubObjects(), 0);
    EXPECT_EQ(controller.GetState(0), nullptr);
    mVec3 down;
    controller.GetGravityDirection(&down);
    EXPECT_EQ(down.z, -1.0f);

    struct Case
    {
        int shape;
        bool result;
        int current;
    };
    // The rows run in order on one controller. With two configs, 2 and -1 are out of range and
    // leave the index at 0; 1 and then 0 are stored, yet the result is still false because nothing
    // is active.
    for (const Case& c : {Case{2, false, 0}, Case{-1, false, 0}, Case{1, false, 1}, Case{0, false, 0}})
    {
        EXPECT_EQ(controller.ChangeShape(c.shape, mVec3::Zero(), true), c.result) << c.shape;
        EXPECT_EQ(controller.GetCurrentShape(), c.current) << c.shape;
    }
    // Set by hand, without any bodies: asking for the shape that is already current returns true
    // before bodies matter.
    controller.m_bActivated = true;
    EXPECT_TRUE(controller.ChangeShape(0, mVec3(1, 0, 0), true));
    EXPECT_EQ(controller.GetCurrentShape(), 0);
    // Cleared so that the next ChangeShape again only stores its index. That index is 1, not the
    // initial 0, so the copy below can be seen to carry it over.
    controller.m_bActivated = false;

    controller.ChangeShape(1, mVec3::Zero(), false);
    std::unique_ptr<cBase> copy(controller.Copy(&heap.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    auto& c = static_cast<eSimulatedController&>(*copy);
    EXPECT_EQ(c.GetCurrentShape(), 1);
    EXPECT_EQ(c.GetCollisionMask(), 0x21u);
    EXPECT_EQ(c.m_nPhysicsFlags, 0x84);
    EXPECT_EQ(c.GetNumSubObjects(), 0);
    EXPECT_EQ(c.GetNumJoints(), 0);
}
} // namespace eSimulatedControllerConfigTest
