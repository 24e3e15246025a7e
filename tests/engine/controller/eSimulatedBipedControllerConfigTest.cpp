/*
 * Writes description blocks for a config, its template and its controller into an in-memory object
 * file, reads them back with the engine classes and compares the fields. The stored values come
 * from one helper, so the tests share the same expected numbers. The version tests put a known
 * word straight after the block; reading it back shows where the reader left the file, whether the
 * block was accepted or refused. The remaining tests cut blocks short, which must make the read
 * fail, and copy a fully loaded config to compare it field by field.
 */
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "tests/engine/controller/ControllerFixture.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace eSimulatedBipedControllerConfigTest
{
// Written right after the block under test. A reader that stops short of the block's end or runs
// past it picks up other bytes here, so the comparison fails.
constexpr uint32_t kMarker = 0xC0FFEE44;
namespace CF = ControllerFiles;
using Cfg = eSimulatedBipedControllerConfig;

using BipedStoredParts = ControllerFixture;

// Distinct values for every field, so a field read in the wrong place shows.
CF::BipedConfig Stored(uint32_t version)
{
    // All fields are filled whatever the version, so for an old version the tests can tell a
    // default from a stored value: maxSlope is 31 here, while a version 2 read must give 45.
    CF::BipedConfig c;
    c.version = version;
    c.simulated.collider = "body";
    c.simulated.flags = 0x4;
    c.defaultFriction = 0.7f;
    c.maxSlope = 31.0f;
    c.bipedFlags = 0x4A;
    c.wallTurnRate = 90.0f;
    c.wallReleaseTime = 0.5f;
    c.probeDepth = 0.2f;
    c.clampDepth = 0.35f;
    c.castRadius = 0.3f;
    c.accelerationFactor = 11.0f;
    c.decelerationFactor = 12.0f;
    c.verticalAcceleration = 13.0f;
    c.unembedFactor = 0.4f;
    c.wallTurnFraction = 0.6f;
    return c;
}

// Every version of the config: each field from its version on, the later
// ones at their defaults; other versions are passed over.
TEST_F(BipedStoredParts, ConfigReadsEveryVersion)
{
    // 0 and 7 lie just outside the accepted range of 1 to 6.
    for (uint32_t version = 0; version <= 7; ++version)
    {
        const CF::BipedConfig stored = Stored(version);
        ObjectFileWriter w;
        // The refused versions get a handmade block with two arbitrary words as its body, which
        // the reader has to skip to reach the marker.
        if (version == 0 || version == 7)
            w.BeginBlock(version).U32(1).U32(2).EndBlock();
        else
            CF::BipedConfigBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        Cfg config;
        const bool ok = version >= 1 && version <= 6;
        const std::string at = "version " + std::to_string(version);
        EXPECT_EQ(config.Read(*file, &heap.pool), ok) << at;
        // Checked before the refused versions leave the loop, because they too must end exactly
        // behind their block.
        EXPECT_EQ(ReadMarker(*file), kMarker) << at;
        if (!ok)
            continue;
        // Supplies only the friction expected of version 1; the other defaults are spelled out
        // below, so changing one of them in the class fails this test.
        const Cfg d;
        EXPECT_STREQ(config.GetColliderName().Get(), "body") << at;
        EXPECT_EQ(config.m_flags, 0x4u) << at;
        EXPECT_EQ(config.m_defaultFriction, version >= 2 ? 0.7f : d.m_defaultFriction) << at;
        // Seven fields arrive together with version 3. A version 4 block, for example, gives slope
        // 31 and acceleration 11, but still the default 0.2 for both the unembed factor and the
        // wall turn fraction.
        const bool v3 = version >= 3;
        EXPECT_EQ(config.m_maxSlope, v3 ? 31.0f : 45.0f) << at;
        EXPECT_EQ(config.m_bipedFlags, v3 ? 0x4Au : 0u) << at;
        EXPECT_EQ(config.m_wallTurnRate, v3 ? 90.0f : 360.0f) << at;
        EXPECT_EQ(config.m_wallReleaseTime, v3 ? 0.5f : 0.25f) << at;
        EXPECT_EQ(config.m_probeDepth, v3 ? 0.2f : 0.0f) << at;
        EXPECT_EQ(config.m_clampDepth, v3 ? 0.35f : 0.0f) << at;
        EXPECT_EQ(config.m_castRadius, v3 ? 0.3f : 0.0f) << at;
        EXPECT_EQ(config.m_accelerationFactor, version >= 4 ? 11.0f : 20.0f) << at;
        EXPECT_EQ(config.m_decelerationFactor, version >= 4 ? 12.0f : 20.0f) << at;
        EXPECT_EQ(config.m_verticalAcceleration, version >= 4 ? 13.0f : 20.0f) << at;
        EXPECT_EQ(config.m_unembedFactor, version >= 5 ? 0.4f : 0.2f) << at;
        EXPECT_EQ(config.m_wallTurnFraction, version >= 6 ? 0.6f : 0.2f) << at;
    }
}

// The template's two versions, the controller's one, and what is passed
// over: other versions and a failing inner block.
TEST_F(BipedStoredParts, TemplateAndControllerBlocks)
{
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
        bool ok;
        // Expected after refused reads as well. Version 1 expects 0 although the writer is handed
        // 0x9.
        uint32_t wallWalkMask;
    };
    CF::TemplateBase base;
    base.collisionMask = 0x30;
    CF::BipedConfig arm = Stored(6);
    arm.simulated.collider = "arm";
    base.configs = {CF::BipedConfigElement(arm)};
    // In the last case the outer version 2 is valid but the inner version 9 is not. The mask 0x9
    // stored behind the inner block must then stay unread, and the marker must still be found
    // after the outer block.
    const Case cases[] = {
        {"template 2", [&](ObjectFileWriter& w) { CF::BipedTemplateBlock(w, base, 0.5f, 0x9, 2); }, true, 0x9},
        {"template 1", [&](ObjectFileWriter& w) { CF::BipedTemplateBlock(w, base, 0.5f, 0x9, 1); }, true, 0},
        {"template 3", [&](ObjectFileWriter& w) { CF::BipedTemplateBlock(w, base, 0.5f, 0x9, 3); }, false, 0},
        {"template 0", [&](ObjectFileWriter& w) { CF::BipedTemplateBlock(w, base, 0.5f, 0x9, 0); }, false, 0},
        {"template, bad inner",
         [&](ObjectFileWriter& w) { w.BeginBlock(2).BeginBlock(9).U32(0).EndBlock().U32(0x9).EndBlock(); }, false,
         0},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        c.write(w);
        w.U32(kMarker);
        auto file = Open(w);
        std::unique_ptr<eSimulatedBipedControllerTemplate> t(
            cPoolNew<eSimulatedBipedControllerTemplate>(&heap.pool, nullptr));
        EXPECT_EQ(t->Read(*file, &heap.pool), c.ok) << c.what;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.what;
        EXPECT_EQ(t->m_wallWalkMask, c.wallWalkMask) << c.what;
        if (!c.ok)
            continue;
        EXPECT_EQ(t->m_gravityScale, 0.5f) << c.what;
        EXPECT_EQ(t->m_collisionMask, 0x30u) << c.what;
        // These two checks assert because the lines after them depend on them: the first config
        // must exist and be exactly this type before the cast.
        ASSERT_EQ(t->GetNumConfigs(), 1) << c.what;
        ASSERT_TRUE(t->GetConfig(0)->IsExactlyA(Cfg::Type())) << c.what;
        const auto* read = static_cast<const Cfg*>(t->GetConfig(0));
        EXPECT_EQ(read->m_castRadius, 0.3f) << c.what;
        EXPECT_EQ(t->GetInstanceType(), eSimulatedBipedController::Type());

        // Only the version 2 case can show that the mask is copied, since version 1 expects 0.
        eSimulatedBipedControllerTemplate copy;
        copy.AssignCopy(t.get());
        EXPECT_EQ(copy.m_wallWalkMask, c.wallWalkMask);
    }
    for (uint32_t version : {1u, 2u, 0u})
    {
        ObjectFileWriter w;
        CF::BipedControllerBlock(w, version);
        w.U32(kMarker);
        auto file = Open(w);
        eSimulatedBipedController controller;
        EXPECT_EQ(controller.Read(*file, &heap.pool), version == 1) << "controller " << version;
        EXPECT_EQ(ReadMarker(*file), kMarker) << "controller " << version;
    }
}

// Blocks cut off anywhere fail without reading past the file.
TEST_F(BipedStoredParts, TruncatedBlocksFail)
{
    CF::TemplateBase base;
    base.configs = {CF::BipedConfigElement(Stored(6))};
    // The order matters: the loop reads the first two entries as configs and any later one as a
    // template, so a new config writer must go before the template and the limit of 2 must grow
    // with it.
    const std::function<void(ObjectFileWriter&)> writers[] = {
        [](ObjectFileWriter& w) { CF::BipedConfigBlock(w, Stored(6)); },
        [](ObjectFileWriter& w) { CF::BipedConfigBlock(w, Stored(3)); },
        [&](ObjectFileWriter& w) { CF::BipedTemplateBlock(w, base, 1.0f, 0x3, 2); },
    };
    int kind = 0;
    for (const auto& write : writers)
    {
        ObjectFileWriter w;
        write(w);
        const std::vector<uint8_t> whole = w.Finish();
        // Steps of 3 let the cuts fall at every offset within a four-byte word: 8, 11, 14, 17. For
        // 100 bytes the last cut is 89. Adding 8 to the cut, not subtracting it from the size,
        // keeps the unsigned comparison from wrapping on a tiny file.
        for (size_t cut = 8; cut + 8 < whole.size(); cut += 3)
        {
            auto file = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
            if (kind < 2)
            {
                // A new object for each cut, so nothing read from an earlier, longer or shorter
                // piece can affect the result.
                Cfg config;
                EXPECT_FALSE(config.Read(*file, &heap.pool)) << kind << " cut at " << cut;
            }
            else
            {
                std::unique_ptr<eSimulatedBipedControllerTemplate> t(
                    cPoolNew<eSimulatedBipedControllerTemplate>(&heap.pool, nullptr));
                EXPECT_FALSE(t->Read(*file, &heap.pool)) << kind << " cut at " << cut;
            }
        }
        ++kind;
    }
}

// A copy of a config takes every field.
TEST_F(BipedStoredParts, ConfigCopyTakesEveryField)
{
    ObjectFileWriter w;
    // Version 6 stores every field, with values unlike the defaults spelled out in the version
    // test, so a field the copy misses shows up as its default.
    CF::BipedConfigBlock(w, Stored(6));
    auto file = Open(w);
    Cfg config;
    ASSERT_TRUE(config.Read(*file, &heap.pool));
    Cfg copy;
    copy.AssignCopy(&config);
    EXPECT_EQ(copy.m_bipedFlags, 0x4Au);
    EXPECT_EQ(copy.m_defaultFriction, 0.7f);
    EXPECT_EQ(copy.m_maxSlope, 31.0f);
    EXPECT_EQ(copy.m_probeDepth, 0.2f);
    EXPECT_EQ(copy.m_clampDepth, 0.35f);
    EXPECT_EQ(copy.m_castRadius, 0.3f);
    EXPECT_EQ(copy.m_wallTurnRate, 90.0f);
    EXPECT_EQ(copy.m_wallTurnFraction, 0.6f);
    EXPECT_EQ(copy.m_wallReleaseTime, 0.5f);
    EXPECT_EQ(copy.m_accelerationFactor, 11.0f);
    EXPECT_EQ(copy.m_decelerationFactor, 12.0f);
    EXPECT_EQ(copy.m_verticalAcceleration, 13.0f);
    EXPECT_EQ(copy.m_unembedFactor, 0.4f);
    EXPECT_EQ(copy.m_flags, 0x4u);
    EXPECT_STREQ(copy.GetColliderName().Get(), "body");
}
} // namespace eSimulatedBipedControllerConfigTest
