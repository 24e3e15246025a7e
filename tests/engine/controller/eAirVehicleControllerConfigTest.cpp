// The stored parts of the air vehicle kinds and the vehicle level they
// share: every version of the air config with the conversion of the old
// accelerations, the template and controller blocks, failing inner blocks,
// and blocks cut off anywhere.
#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/eAirVehicleControllerTemplate.h"
#include "tests/engine/controller/ControllerFixture.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eAirVehicleControllerConfigTest
{
constexpr uint32_t kMarker = 0xC0FFEE66;
namespace CF = ControllerFiles;
using Cfg = eAirVehicleControllerConfig;

using AirStoredParts = ControllerFixture;

// Distinct values for every field, so a field read in the wrong place shows.
CF::AirConfig Stored(uint32_t version)
{
    CF::AirConfig c;
    c.version = version;
    c.simulated.collider = "body";
    c.simulated.flags = 0x4;
    c.bodyName = "hull";
    c.acceleration = 10.0f;
    c.deceleration = 80.0f;
    c.angularAcceleration = 90.0f;
    c.angularDeceleration = 720.0f;
    c.maxSpeed = 30.0f;
    c.maxTurnRate = 120.0f;
    c.accelTime = 1.5f;
    c.decelTime = 0.75f;
    c.turnAccelTime = 0.6f;
    c.turnDecelTime = 0.3f;
    c.alignVelocity = 7;
    return c;
}

// Every version: the times stored from version 3 on, made from the old
// accelerations before; the dropped byte of versions 4 and 5 never reaches
// alignVelocity; other versions are passed over.
TEST_F(AirStoredParts, ConfigReadsEveryVersion)
{
    struct Expect
    {
        float maxSpeed, maxTurnRate, accelTime, decelTime, turnAccelTime, turnDecelTime;
        bool align;
    };
    // Version 1: 20 / 10, 20 / 80, 180 / 90, 180 / 720. Version 2: the
    // stored top speed 30 over the same accelerations.
    const Expect v1{20.0f, 180.0f, 2.0f, 0.25f, 2.0f, 0.25f, false};
    const Expect v2{30.0f, 180.0f, 3.0f, 0.375f, 2.0f, 0.25f, false};
    const Expect v3{30.0f, 120.0f, 1.5f, 0.75f, 0.6f, 0.3f, false};
    const Expect v5{30.0f, 120.0f, 1.5f, 0.75f, 0.6f, 0.3f, true};
    const Expect expected[] = {v1, v1, v2, v3, v3, v5, v5, v1};
    for (uint32_t version = 0; version <= 7; ++version)
    {
        ObjectFileWriter w;
        if (version == 0 || version == 7)
            w.BeginBlock(version).U32(1).U32(2).EndBlock();
        else
            CF::AirConfigBlock(w, Stored(version));
        w.U32(kMarker);
        auto file = Open(w);
        Cfg config;
        const bool ok = version >= 1 && version <= 6;
        const std::string at = "version " + std::to_string(version);
        EXPECT_EQ(config.Read(*file, &heap.pool), ok) << at;
        EXPECT_EQ(ReadMarker(*file), kMarker) << at;
        if (!ok)
            continue;
        const Expect& e = expected[version];
        EXPECT_STREQ(config.GetColliderName().Get(), "body") << at;
        EXPECT_EQ(config.m_flags, 0x4u) << at;
        EXPECT_STREQ(config.m_bodyName.Get(), "hull") << at;
        EXPECT_EQ(config.m_maxSpeed, e.maxSpeed) << at;
        EXPECT_EQ(config.m_maxTurnRate, e.maxTurnRate) << at;
        EXPECT_FLOAT_EQ(config.m_accelTime, e.accelTime) << at;
        EXPECT_FLOAT_EQ(config.m_decelTime, e.decelTime) << at;
        EXPECT_FLOAT_EQ(config.m_turnAccelTime, e.turnAccelTime) << at;
        EXPECT_FLOAT_EQ(config.m_turnDecelTime, e.turnDecelTime) << at;
        EXPECT_EQ(config.m_alignVelocity, e.align) << at;

        Cfg copy;
        copy.AssignCopy(&config);
        EXPECT_STREQ(copy.m_bodyName.Get(), "hull") << at;
        EXPECT_EQ(copy.m_maxSpeed, config.m_maxSpeed) << at;
        EXPECT_EQ(copy.m_maxTurnRate, config.m_maxTurnRate) << at;
        EXPECT_EQ(copy.m_accelTime, config.m_accelTime) << at;
        EXPECT_EQ(copy.m_decelTime, config.m_decelTime) << at;
        EXPECT_EQ(copy.m_turnAccelTime, config.m_turnAccelTime) << at;
        EXPECT_EQ(copy.m_turnDecelTime, config.m_turnDecelTime) << at;
        EXPECT_EQ(copy.m_alignVelocity, config.m_alignVelocity) << at;
        EXPECT_EQ(copy.m_flags, 0x4u) << at;
    }
}

// The old accelerations become times over the top speed (20 in version 1,
// stored in version 2) and the turn rate 180. An acceleration of 0 or less
// was unbounded: it becomes a time of 0, an instant change.
TEST_F(AirStoredParts, OldAccelerationsBecomeTimes)
{
    struct Case
    {
        uint32_t version;
        float maxSpeed, accel, decel, turnAccel, turnDecel;
        float accelTime, decelTime, turnAccelTime, turnDecelTime;
    };
    const Case cases[] = {
        {1, 99.0f, 20.0f, 40.0f, 180.0f, 360.0f, 1.0f, 0.5f, 1.0f, 0.5f},
        {2, 10.0f, 20.0f, 40.0f, 180.0f, 360.0f, 0.5f, 0.25f, 1.0f, 0.5f},
        {1, 99.0f, 0.0f, -5.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {2, 5.0f, -2.0f, 0.0f, 45.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        CF::AirConfig stored = Stored(c.version);
        stored.maxSpeed = c.maxSpeed;
        stored.acceleration = c.accel;
        stored.deceleration = c.decel;
        stored.angularAcceleration = c.turnAccel;
        stored.angularDeceleration = c.turnDecel;
        ObjectFileWriter w;
        CF::AirConfigBlock(w, stored);
        auto file = Open(w);
        Cfg config;
        const std::string at = "version " + std::to_string(c.version) + " accel " + std::to_string(c.accel);
        ASSERT_TRUE(config.Read(*file, &heap.pool)) << at;
        EXPECT_EQ(config.m_maxSpeed, c.version == 1 ? 20.0f : c.maxSpeed) << at;
        EXPECT_EQ(config.m_maxTurnRate, 180.0f) << at;
        EXPECT_FLOAT_EQ(config.m_accelTime, c.accelTime) << at;
        EXPECT_FLOAT_EQ(config.m_decelTime, c.decelTime) << at;
        EXPECT_FLOAT_EQ(config.m_turnAccelTime, c.turnAccelTime) << at;
        EXPECT_FLOAT_EQ(config.m_turnDecelTime, c.turnDecelTime) << at;
    }
}

// Template, controller and config blocks of every level's versions: only
// version 1 of each vehicle and air level reads; a failing inner block
// fails the enclosing one, and every failure passes over the whole block.
TEST_F(AirStoredParts, EveryLevelAndFailingInnerBlocks)
{
    CF::TemplateBase base;
    base.collisionMask = 0x30;
    CF::AirConfig arm = Stored(6);
    arm.simulated.collider = "arm";
    base.configs = {CF::AirConfigElement(arm)};
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
        bool ok;
    };
    const Case templates[] = {
        {"template", [&](ObjectFileWriter& w) { CF::AirTemplateBlock(w, base, 0.5f); }, true},
        {"template 2", [&](ObjectFileWriter& w) { CF::AirTemplateBlock(w, base, 0.5f, 2); }, false},
        {"template 0", [&](ObjectFileWriter& w) { CF::AirTemplateBlock(w, base, 0.5f, 0); }, false},
        {"vehicle template 2", [&](ObjectFileWriter& w) { CF::AirTemplateBlock(w, base, 0.5f, 1, 2); }, false},
        {"simulated template 8",
         [&](ObjectFileWriter& w) { w.BeginBlock(1).BeginBlock(1).BeginBlock(8).EndBlock().EndBlock().EndBlock(); },
         false},
    };
    for (const Case& c : templates)
    {
        ObjectFileWriter w;
        c.write(w);
        w.U32(kMarker);
        auto file = Open(w);
        std::unique_ptr<eAirVehicleControllerTemplate> t(cPoolNew<eAirVehicleControllerTemplate>(&heap.pool, nullptr));
        EXPECT_EQ(t->Read(*file, &heap.pool), c.ok) << c.what;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.what;
        if (!c.ok)
            continue;
        EXPECT_EQ(t->m_gravityScale, 0.5f) << c.what;
        EXPECT_EQ(t->m_collisionMask, 0x30u) << c.what;
        ASSERT_EQ(t->GetNumConfigs(), 1) << c.what;
        ASSERT_TRUE(t->GetConfig(0)->IsExactlyA(Cfg::Type())) << c.what;
        EXPECT_EQ(static_cast<const Cfg*>(t->GetConfig(0))->m_turnAccelTime, 0.6f) << c.what;
        EXPECT_EQ(t->GetInstanceType(), eAirVehicleController::Type());
    }

    const Case controllers[] = {
        {"controller", [](ObjectFileWriter& w) { CF::AirControllerBlock(w); }, true},
        {"controller 2", [](ObjectFileWriter& w) { CF::AirControllerBlock(w, 2); }, false},
        {"controller 0", [](ObjectFileWriter& w) { CF::AirControllerBlock(w, 0); }, false},
        {"vehicle controller 2", [](ObjectFileWriter& w) { CF::AirControllerBlock(w, 1, 2); }, false},
        {"simulated controller 2",
         [](ObjectFileWriter& w) {
             w.BeginBlock(1).BeginBlock(1);
             CF::SimulatedControllerBlock(w, 2);
             w.EndBlock().EndBlock();
         },
         false},
    };
    for (const Case& c : controllers)
    {
        ObjectFileWriter w;
        c.write(w);
        w.U32(kMarker);
        auto file = Open(w);
        eAirVehicleController controller;
        EXPECT_EQ(controller.Read(*file, &heap.pool), c.ok) << c.what;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.what;
    }

    // A failing vehicle or simulated block inside the config: the fields
    // after it are not read and the whole air block is passed over.
    for (uint32_t vehicle : {2u, 0u})
    {
        CF::AirConfig stored = Stored(6);
        stored.vehicleVersion = vehicle;
        ObjectFileWriter w;
        CF::AirConfigBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        Cfg config;
        EXPECT_FALSE(config.Read(*file, &heap.pool)) << "vehicle config " << vehicle;
        EXPECT_EQ(ReadMarker(*file), kMarker) << "vehicle config " << vehicle;
        EXPECT_EQ(config.m_maxSpeed, 20.0f);
    }
    CF::AirConfig badInner = Stored(6);
    badInner.simulated.version = 10;
    ObjectFileWriter w;
    CF::AirConfigBlock(w, badInner);
    w.U32(kMarker);
    auto file = Open(w);
    Cfg config;
    EXPECT_FALSE(config.Read(*file, &heap.pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
}

// Every field a read may write, as text: a failed read changes none.
std::string Fields(const Cfg& c)
{
    return std::string(c.GetColliderName().Get()) + "|" + std::to_string(c.m_flags) + "|" + c.m_bodyName.Get() + "|" +
           std::to_string(c.m_maxSpeed) + "|" + std::to_string(c.m_maxTurnRate) + "|" + std::to_string(c.m_accelTime) +
           "|" + std::to_string(c.m_decelTime) + "|" + std::to_string(c.m_turnAccelTime) + "|" +
           std::to_string(c.m_turnDecelTime) + "|" + std::to_string(c.m_alignVelocity);
}

// Blocks of every version cut off anywhere before their last trailer word
// fail without reading past the file, and leave a config as it was.
TEST_F(AirStoredParts, TruncatedBlocksFail)
{
    CF::TemplateBase base;
    base.configs = {CF::AirConfigElement(Stored(6))};
    struct Writer
    {
        bool isTemplate;
        std::function<void(ObjectFileWriter&)> write;
    };
    std::vector<Writer> writers;
    for (uint32_t version = 1; version <= 6; ++version)
        writers.push_back({false, [version](ObjectFileWriter& w) { CF::AirConfigBlock(w, Stored(version)); }});
    writers.push_back({true, [&](ObjectFileWriter& w) { CF::AirTemplateBlock(w, base, 1.0f); }});
    for (size_t kind = 0; kind < writers.size(); ++kind)
    {
        ObjectFileWriter w;
        writers[kind].write(w);
        const std::vector<uint8_t> whole = w.Finish();
        // The file's own header (8 bytes) is never cut.
        for (size_t cut = 8; cut + 4 < whole.size(); ++cut)
        {
            auto file = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
            std::unique_ptr<cBase> object(writers[kind].isTemplate
                                              ? static_cast<cBase*>(cPoolNew<eAirVehicleControllerTemplate>(&heap.pool, nullptr))
                                              : static_cast<cBase*>(cPoolNew<Cfg>(&heap.pool, nullptr)));
            EXPECT_FALSE(object->Read(*file, &heap.pool)) << kind << " cut at " << cut;
            if (!writers[kind].isTemplate)
            {
                EXPECT_EQ(Fields(static_cast<const Cfg&>(*object)), Fields(Cfg())) << kind << " cut at " << cut;
            }
        }
    }
}
} // namespace eAirVehicleControllerConfigTest
