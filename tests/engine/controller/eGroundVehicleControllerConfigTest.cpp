// The ground vehicle's stored blocks: the support config (versions 2 to 4),
// the ground config (1 to 6), the template and the controller, what other
// versions and cut-off data do, the copies and the flag accessors.
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eGroundVehicleSupportConfig.h"
#include "tests/engine/controller/ControllerFixture.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace eGroundVehicleControllerConfigTest
{
// Written straight after the block under test. Reading it back intact shows that the reader
// stopped exactly at the block's end, after an accepted block as well as a rejected one.
constexpr uint32_t kMarker = 0xC0FFEE66;
namespace CF = ControllerFiles;
using SC = eGroundVehicleSupportConfig;
using Cfg = eGroundVehicleControllerConfig;

using GroundVehicleStoredParts = ControllerFixture;

// Distinct values for every field, so a field read in the wrong place shows.
CF::GroundVehicleSupportConfig StoredSupport(uint32_t version)
{
    CF::GroundVehicleSupportConfig s;
    // Only the version word follows the argument. The other fields are filled whatever the
    // version, so a test can ask for any version and compare with these same numbers.
    s.version = version;
    s.upTravel = 0.3f;
    s.downTravel = 0.4f;
    // Versions 2 and 3 are expected to turn this into loads of 0 and 2 x 150 = 300. The version 4
    // loads below, 50 and 450, differ from both, so a mix-up of the two layouts shows.
    s.restLoad = 150.0f;
    s.damping = 0.6f;
    s.minSteer = -30.0f;
    s.maxSteer = 35.0f;
    s.reservedWord = 0xABCD1234;
    // A mixed pattern: 0x40, 0x10, 0x8, 0x2 and 0x1 are set, 0x20 and 0x4 are clear, so a read
    // that drops or shifts bits gives another number.
    s.flags = 0x5B;
    s.attachNode = "hub_fl";
    s.wheelNode = "tyre_fl";
    s.radius = 0.35f;
    s.brakeStrength = 0.8f;
    s.extendedLoad = 50.0f;
    s.compressedLoad = 450.0f;
    return s;
}

// The ground config that the tests below store, with two supports. The version reaches only the
// config's own block; the supports inside carry versions of their own.
CF::GroundVehicleConfig StoredConfig(uint32_t version)
{
    CF::GroundVehicleConfig c;
    c.version = version;
    c.simulated.collider = "chassis";
    c.simulated.flags = 0x4;
    // Two support versions in one config: each inner block is read by its own version, not by the
    // config's. Slot 0 must end with a compressed load of 450, slot 1 with 2 x 150 = 300.
    c.supports = {StoredSupport(4), StoredSupport(2)};
    c.maxSpeed = 33.0f;
    c.sphereContactOffset = 0.05f;
    c.maxSteerRate = 200.0f;
    c.steerDamping = 0.2f;
    c.steerFadeStartSpeed = 11.0f;
    c.steerFadeEndSpeed = 44.0f;
    c.highSpeedSteerFactor = 0.3f;
    c.forwardGrip = 1.5f;
    c.lateralGrip = 2.5f;
    // One component of each vector is changed, and neighbouring vectors change different ones. The
    // rest keep the stored struct's defaults, so this one is expected back as (1, 0.5, 1) and
    // swapped components show.
    c.driveRowScale[1] = 0.5f;
    c.lateralRowScale[2] = 0.25f;
    c.linearDamping = 0.125f;
    c.angularDamping = 3.0f;
    c.bodyName = "chassis";
    c.driveForceFactor = 1.75f;
    c.reservedFactor = 9.0f;
    c.hprMaxRate[0] = 90.0f;
    c.hprAccelTime[1] = 0.75f;
    c.hprDecelTime[2] = 0.25f;
    c.brakeGrip = 0.6f;
    c.tyreSurfaceSub = 0x30002;
    return c;
}

// Every version of the support config, with the versions either side
// passed over: versions 2 and 3 turn the rest load into no load extended
// and twice the load compressed; 3 adds the braking share, 4 the loads.
TEST_F(GroundVehicleStoredParts, SupportConfigReadsEveryVersion)
{
    for (uint32_t version = 0; version <= 5; ++version)
    {
        ObjectFileWriter w;
        // A rejected version has no layout to follow, so two arbitrary floats stand in the block.
        // The reader has to pass over them by the block's extent, not by parsing fields.
        if (version < 2 || version > 4)
            w.BeginBlock(version).F32(1.0f).F32(2.0f).EndBlock();
        else
            CF::GroundVehicleSupportConfigBlock(w, StoredSupport(version));
        w.U32(kMarker);
        auto file = Open(w);
        SC s;
        const bool ok = version >= 2 && version <= 4;
        const std::string at = "version " + std::to_string(version);
        EXPECT_EQ(s.Read(*file, &heap.pool), ok) << at;
        EXPECT_EQ(ReadMarker(*file), kMarker) << at;
        // An untouched config supplies the expected defaults, so the checks follow a change of
        // most defaults without being edited.
        const SC d;
        if (!ok)
        {
            // The block's first float is 1.0 while the default travel is 0.5, so a reader that
            // stored anything before checking the version would be noticed here.
            EXPECT_EQ(s.m_upTravel, d.m_upTravel) << at;
            EXPECT_EQ(s.m_compressedLoad, d.m_compressedLoad) << at;
            continue;
        }
        // Exact comparison is right for these floats: the same 32-bit value is written and read
        // back with no arithmetic between.
        EXPECT_EQ(s.m_upTravel, 0.3f) << at;
        EXPECT_EQ(s.m_downTravel, 0.4f) << at;
        EXPECT_EQ(s.m_damping, 0.6f) << at;
        EXPECT_EQ(s.m_minSteer, -30.0f) << at;
        EXPECT_EQ(s.m_maxSteer, 35.0f) << at;
        EXPECT_EQ(s.m_reservedWord, 0xABCD1234u) << at;
        EXPECT_EQ(s.m_flags, 0x5Bu) << at;
        EXPECT_STREQ(s.m_attachNodeName.Get(), "hub_fl") << at;
        EXPECT_STREQ(s.m_wheelNodeName.Get(), "tyre_fl") << at;
        EXPECT_EQ(s.m_radius, 0.35f) << at;
        // Version 2 stores no braking share, so the constructor's value has to survive the read.
        EXPECT_EQ(s.m_brakeStrength, version >= 3 ? 0.8f : d.m_brakeStrength) << at;
        EXPECT_EQ(s.m_extendedLoad, version >= 4 ? 50.0f : 0.0f) << at;
        EXPECT_EQ(s.m_compressedLoad, version >= 4 ? 450.0f : 300.0f) << at;
        char name[64];
        s.GetName(name);
        // The support takes its name from the attachment node, not from the wheel node, which is
        // "tyre_fl" here.
        EXPECT_STREQ(name, "hub_fl") << at;
    }
}

// The flag accessors the model template and the controller read.
TEST_F(GroundVehicleStoredParts, SupportFlagAccessors)
{
    // Each row sets one bit, apart from the first with none and the last with all seven, so an
    // accessor that tests a wrong bit fails in at least one row. Bit 0x4 turns on none of the
    // answers.
    const struct
    {
        uint32_t flags;
        // CanBrake follows this strength, not a flag: 1.0 and 0.5 give true, 0.0 and -1.0 give
        // false, so the strength must be above zero.
        float brake;
        // The animation answer is true as soon as one of rotation (0x8), steering (0x10) or
        // position (0x20) is set. The sphere cast bit 0x40 does not count toward it.
        bool powered, steerable, brakes, sphere, rotation, steering, position, animation;
    } cases[] = {
        {0x0, 1.0f, false, false, true, false, false, false, false, false},
        {0x4, 0.0f, false, false, false, false, false, false, false, false},
        {0x1, -1.0f, true, false, false, false, false, false, false, false},
        {0x2, 0.5f, false, true, true, false, false, false, false, false},
        {0x8, 1.0f, false, false, true, false, true, false, false, true},
        {0x10, 1.0f, false, false, true, false, false, true, false, true},
        {0x20, 1.0f, false, false, true, false, false, false, true, true},
        {0x40, 1.0f, false, false, true, true, false, false, false, false},
        {0x7F, 1.0f, true, true, true, true, true, true, true, true},
    };
    for (const auto& k : cases)
    {
        SC s;
        s.m_flags = k.flags;
        s.m_brakeStrength = k.brake;
        // The message prints the flags in decimal, so a failure in the 0x40 row reads 64.
        EXPECT_EQ(s.IsPowered(), k.powered) << k.flags;
        EXPECT_EQ(s.IsSteerable(), k.steerable) << k.flags;
        EXPECT_EQ(s.CanBrake(), k.brakes) << k.flags;
        EXPECT_EQ(s.IsSphereCast(), k.sphere) << k.flags;
        EXPECT_EQ(s.UsesMeshRotation(), k.rotation) << k.flags;
        EXPECT_EQ(s.UsesMeshSteering(), k.steering) << k.flags;
        EXPECT_EQ(s.UsesMeshPosition(), k.position) << k.flags;
        EXPECT_EQ(s.UsesMeshAnimation(), k.animation) << k.flags;
    }
}

// Every version of the ground config: each field from its version on, the
// later ones at their defaults, the dropped values of the old versions
// passed over; other versions and a failing vehicle block are passed over.
TEST_F(GroundVehicleStoredParts, ConfigReadsEveryVersion)
{
    for (uint32_t version = 0; version <= 7; ++version)
    {
        ObjectFileWriter w;
        if (version == 0 || version == 7)
            w.BeginBlock(version).U32(1).U32(2).EndBlock();
        else
            CF::GroundVehicleConfigBlock(w, StoredConfig(version));
        w.U32(kMarker);
        auto file = Open(w);
        // In a pool, so that the supports array can make its elements.
        std::unique_ptr<Cfg> made(cPoolNew<Cfg>(&heap.pool, nullptr));
        Cfg& config = *made;
        const bool ok = version >= 1 && version <= 6;
        const std::string at = "version " + std::to_string(version);
        EXPECT_EQ(config.Read(*file, &heap.pool), ok) << at;
        EXPECT_EQ(ReadMarker(*file), kMarker) << at;
        // For a rejected version only the result and the marker are checked.
        if (!ok)
            continue;
        const Cfg d(nullptr);
        EXPECT_STREQ(config.GetColliderName().Get(), "chassis") << at;
        EXPECT_EQ(config.m_flags, 0x4u) << at;
        // Asserted, not just expected, because the lines below dereference the supports. With too
        // few of them the test has to stop instead of following a null pointer.
        ASSERT_EQ(config.m_supports.GetSize(), 2) << at;
        ASSERT_NE(config.GetSupport(1), nullptr) << at;
        EXPECT_EQ(config.GetSupport(0)->m_compressedLoad, 450.0f) << at;
        EXPECT_EQ(config.GetSupport(1)->m_compressedLoad, 300.0f) << at;
        // An index equal to the count answers null, so callers can probe past the end.
        EXPECT_EQ(config.GetSupport(2), nullptr) << at;
        EXPECT_EQ(config.m_maxSpeed, 33.0f) << at;
        EXPECT_EQ(config.m_sphereContactOffset, 0.05f) << at;
        EXPECT_EQ(config.m_maxSteerRate, 200.0f) << at;
        EXPECT_EQ(config.m_steerDamping, 0.2f) << at;
        EXPECT_EQ(config.m_steerFadeStartSpeed, 11.0f) << at;
        EXPECT_EQ(config.m_steerFadeEndSpeed, 44.0f) << at;
        EXPECT_EQ(config.m_highSpeedSteerFactor, 0.3f) << at;
        EXPECT_EQ(config.m_forwardGrip, 1.5f) << at;
        EXPECT_EQ(config.m_lateralGrip, 2.5f) << at;
        EXPECT_TRUE(config.m_driveRowScale == mVec3(1.0f, 0.5f, 1.0f)) << at;
        EXPECT_TRUE(config.m_lateralRowScale == mVec3(1.0f, 1.0f, 0.25f)) << at;
        EXPECT_EQ(config.m_linearDamping, 0.125f) << at;
        EXPECT_EQ(config.m_angularDamping, 3.0f) << at;
        EXPECT_STREQ(config.m_bodyName.Get(), "chassis") << at;
        EXPECT_EQ(config.m_driveForceFactor, 1.75f) << at;
        EXPECT_EQ(config.m_reservedFactor, version >= 2 ? 9.0f : 0.0f) << at;
        // The three hpr vectors arrive together with version 3. In each, one component comes from
        // StoredConfig and the other two are the stored struct's 120 or 0.5; before version 3 the
        // config keeps its own defaults.
        const bool v3 = version >= 3;
        EXPECT_TRUE(config.m_hprMaxRate == (v3 ? mVec3(90, 120, 120) : d.m_hprMaxRate)) << at;
        EXPECT_TRUE(config.m_hprAccelTime == (v3 ? mVec3(0.5f, 0.75f, 0.5f) : d.m_hprAccelTime)) << at;
        EXPECT_TRUE(config.m_hprDecelTime == (v3 ? mVec3(0.5f, 0.5f, 0.25f) : d.m_hprDecelTime)) << at;
        // Version 5 brings the brake grip and version 6 the tyre surface. Version 4 is expected to
        // give the same values as version 3, as none of these checks has its threshold there.
        EXPECT_EQ(config.m_brakeGrip, version >= 5 ? 0.6f : 1.0f) << at;
        EXPECT_EQ(static_cast<uint32_t>(config.m_tyreSurface.GetSubHandle()), version >= 6 ? 0x30002u : 0u) << at;
    }
}

// The template's and the controller's single versions, and what is passed
// over: other versions, a failing vehicle level, and a support config of
// a rejected version, which leaves its slot empty while the config reads on.
TEST_F(GroundVehicleStoredParts, TemplateControllerAndInnerBlocks)
{
    // The writers below capture this by reference and run later in the loop, so it has to stay
    // alive and unchanged until they have run.
    CF::TemplateBase base;
    base.collisionMask = 0x30;
    base.configs = {CF::GroundVehicleConfigElement(StoredConfig(6))};
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
        bool ok;
    };
    // The trailing arguments are the template version and then the vehicle version. Left out, they
    // take values the reader accepts, so each failing case spoils just one level.
    const Case templates[] = {
        {"template 1", [&](ObjectFileWriter& w) { CF::GroundVehicleTemplateBlock(w, base, 0.5f); }, true},
        {"template 2", [&](ObjectFileWriter& w) { CF::GroundVehicleTemplateBlock(w, base, 0.5f, 2); }, false},
        {"template, vehicle 2", [&](ObjectFileWriter& w) { CF::GroundVehicleTemplateBlock(w, base, 0.5f, 1, 2); },
         false},
    };
    for (const Case& c : templates)
    {
        ObjectFileWriter w;
        c.write(w);
        w.U32(kMarker);
        auto file = Open(w);
        std::unique_ptr<eGroundVehicleControllerTemplate> t(
            cPoolNew<eGroundVehicleControllerTemplate>(&heap.pool, nullptr));
        EXPECT_EQ(t->Read(*file, &heap.pool), c.ok) << c.what;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.what;
        // Checked before the failed cases are skipped: the instance type belongs to the class and
        // does not depend on what was read.
        EXPECT_EQ(t->GetInstanceType(), eGroundVehicleController::Type());
        if (!c.ok)
            continue;
        EXPECT_EQ(t->m_gravityScale, 0.5f);
        EXPECT_EQ(t->m_collisionMask, 0x30u);
        ASSERT_EQ(t->GetNumConfigs(), 1);
        // The template hands out its configs by a general type. This assertion is what makes the
        // static_cast on the next line valid.
        ASSERT_TRUE(t->GetConfig(0)->IsExactlyA(Cfg::Type()));
        EXPECT_EQ(static_cast<const Cfg*>(t->GetConfig(0))->m_supports.GetSize(), 2);
    }

    const struct
    {
        uint32_t version, vehicleVersion;
        bool ok;
    } controllers[] = {{1, 1, true}, {2, 1, false}, {0, 1, false}, {1, 2, false}};
    // Only version 1 at both levels is accepted. The message shows the pair, such as 1/2 for a
    // good controller block around a wrong vehicle level.
    for (const auto& k : controllers)
    {
        ObjectFileWriter w;
        CF::GroundVehicleControllerBlock(w, k.version, k.vehicleVersion);
        w.U32(kMarker);
        auto file = Open(w);
        eGroundVehicleController controller;
        EXPECT_EQ(controller.Read(*file, &heap.pool), k.ok) << k.version << "/" << k.vehicleVersion;
        EXPECT_EQ(ReadMarker(*file), kMarker) << k.version << "/" << k.vehicleVersion;
    }

    // A vehicle level of another version fails the config.
    {
        CF::GroundVehicleConfig stored = StoredConfig(6);
        stored.vehicleVersion = 2;
        ObjectFileWriter w;
        CF::GroundVehicleConfigBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        Cfg config(nullptr);
        EXPECT_FALSE(config.Read(*file, &heap.pool));
        // The failure happens in a level inside the config's block, yet the whole outer block has
        // to be consumed.
        EXPECT_EQ(ReadMarker(*file), kMarker);
    }
    // A support config of version 1 is passed over; its slot stays empty.
    {
        CF::GroundVehicleConfig stored = StoredConfig(6);
        stored.supports[0].version = 1;
        ObjectFileWriter w;
        CF::GroundVehicleConfigBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        std::unique_ptr<Cfg> made(cPoolNew<Cfg>(&heap.pool, nullptr));
        Cfg& config = *made;
        EXPECT_TRUE(config.Read(*file, &heap.pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        ASSERT_EQ(config.m_supports.GetSize(), 2);
        // The rejected support is not closed up: the second one keeps index 1 and the size stays
        // 2. Code that walks the supports must therefore expect null even for an index below the
        // size.
        EXPECT_EQ(config.GetSupport(0), nullptr);
        ASSERT_NE(config.GetSupport(1), nullptr);
        EXPECT_EQ(config.m_maxSpeed, 33.0f);
    }
}

// Every field a read may write, as text: a failed read changes none.
std::string Fields(const Cfg& c)
{
    // The bars keep neighbouring values apart. The supports enter by their count alone, and each
    // vector below by a single component.
    std::string out = std::string(c.GetColliderName().Get()) + "|" + std::to_string(c.m_flags) + "|" +
                      c.m_bodyName.Get() + "|" + std::to_string(c.m_supports.GetSize());
    // The braced list needs one common element type, so a member that is not a float cannot be
    // added here without a cast.
    for (float f : {c.m_maxSpeed, c.m_driveForceFactor, c.m_sphereContactOffset, c.m_maxSteerRate, c.m_steerDamping,
                    c.m_steerFadeStartSpeed, c.m_steerFadeEndSpeed, c.m_highSpeedSteerFactor, c.m_forwardGrip,
                    c.m_lateralGrip, c.m_brakeGrip, c.m_driveRowScale.x, c.m_lateralRowScale.z, c.m_hprMaxRate.y,
                    c.m_hprAccelTime.x, c.m_hprDecelTime.z, c.m_reservedFactor, c.m_linearDamping,
                    c.m_angularDamping})
    {
        out += '|';
        // std::to_string prints six decimals, so a difference smaller than that does not show in
        // the text.
        out += std::to_string(f);
    }
    out += '|';
    // The surface enters as 1 when it equals that of a fresh config and 0 otherwise, so the text
    // of an untouched config ends in 1.
    out += std::to_string(c.m_tyreSurface == Cfg().m_tyreSurface);
    return out;
}

// Blocks cut off anywhere fail without reading past the file, and leave a
// config as it was.
TEST_F(GroundVehicleStoredParts, TruncatedBlocksFail)
{
    CF::TemplateBase base;
    base.configs = {CF::GroundVehicleConfigElement(StoredConfig(6))};
    // The order matters: the loop picks the reader by position. Positions 0 and 1 are support
    // configs, 2 and 3 ground configs, and 4 the template, so a new writer needs the kind tests
    // below adjusted.
    const std::function<void(ObjectFileWriter&)> writers[] = {
        [](ObjectFileWriter& w) { CF::GroundVehicleSupportConfigBlock(w, StoredSupport(4)); },
        [](ObjectFileWriter& w) { CF::GroundVehicleSupportConfigBlock(w, StoredSupport(2)); },
        [](ObjectFileWriter& w) { CF::GroundVehicleConfigBlock(w, StoredConfig(6)); },
        [](ObjectFileWriter& w) { CF::GroundVehicleConfigBlock(w, StoredConfig(1)); },
        [&](ObjectFileWriter& w) { CF::GroundVehicleTemplateBlock(w, base, 1.0f); },
    };
    int kind = 0;
    for (const auto& write : writers)
    {
        ObjectFileWriter w;
        write(w);
        const std::vector<uint8_t> whole = w.Finish();
        // Every third length is tried, from 8 bytes up to at least 9 short of the whole. A block
        // of 40 bytes would be cut at 8, 11 and so on to 29. Adding 8 to the cut, instead of
        // subtracting it from the size, avoids unsigned wrap-around on a short block.
        for (size_t cut = 8; cut + 8 < whole.size(); cut += 3)
        {
            auto file = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
            bool read = false;
            if (kind < 2)
            {
                SC s;
                read = s.Read(*file, &heap.pool);
                // The default is 0.5 and the stored value 0.3, so a field written before the read
                // failed would show.
                EXPECT_EQ(s.m_upTravel, 0.5f) << kind << " cut at " << cut; // unchanged
            }
            else if (kind < 4)
            {
                std::unique_ptr<Cfg> config(cPoolNew<Cfg>(&heap.pool, nullptr));
                read = config->Read(*file, &heap.pool);
                // Holds even for a cut far into the block, when many values have already been met:
                // a config takes over all of the checked fields or none.
                EXPECT_EQ(Fields(*config), Fields(Cfg())) << kind << " cut at " << cut;
            }
            else
            {
                std::unique_ptr<eGroundVehicleControllerTemplate> t(
                    cPoolNew<eGroundVehicleControllerTemplate>(&heap.pool, nullptr));
                read = t->Read(*file, &heap.pool);
            }
            EXPECT_FALSE(read) << kind << " cut at " << cut;
        }
        ++kind;
    }
}

// Copies take every field; a config's supports are copied, not shared.
TEST_F(GroundVehicleStoredParts, CopiesTakeEveryField)
{
    ObjectFileWriter w;
    CF::GroundVehicleConfigBlock(w, StoredConfig(6));
    auto file = Open(w);
    std::unique_ptr<Cfg> config(cPoolNew<Cfg>(&heap.pool, nullptr));
    // Without a successful read the comparisons below would only set defaults against defaults.
    ASSERT_TRUE(config->Read(*file, &heap.pool));
    std::unique_ptr<Cfg> copy(cPoolNew<Cfg>(&heap.pool, nullptr));
    copy->AssignCopy(config.get());
    EXPECT_STREQ(copy->m_bodyName.Get(), "chassis");
    EXPECT_STREQ(copy->GetColliderName().Get(), "chassis");
    EXPECT_EQ(copy->m_maxSpeed, 33.0f);
    EXPECT_EQ(copy->m_driveForceFactor, 1.75f);
    EXPECT_EQ(copy->m_sphereContactOffset, 0.05f);
    EXPECT_EQ(copy->m_maxSteerRate, 200.0f);
    EXPECT_EQ(copy->m_steerDamping, 0.2f);
    EXPECT_EQ(copy->m_steerFadeStartSpeed, 11.0f);
    EXPECT_EQ(copy->m_steerFadeEndSpeed, 44.0f);
    EXPECT_EQ(copy->m_highSpeedSteerFactor, 0.3f);
    EXPECT_TRUE(copy->m_tyreSurface == config->m_tyreSurface);
    EXPECT_EQ(copy->m_forwardGrip, 1.5f);
    EXPECT_EQ(copy->m_lateralGrip, 2.5f);
    EXPECT_EQ(copy->m_brakeGrip, 0.6f);
    // Comparing with the source is enough for the vectors, since the block stored at least one
    // component of each away from the others.
    EXPECT_TRUE(copy->m_driveRowScale == config->m_driveRowScale);
    EXPECT_TRUE(copy->m_lateralRowScale == config->m_lateralRowScale);
    EXPECT_TRUE(copy->m_hprMaxRate == config->m_hprMaxRate);
    EXPECT_TRUE(copy->m_hprAccelTime == config->m_hprAccelTime);
    EXPECT_TRUE(copy->m_hprDecelTime == config->m_hprDecelTime);
    EXPECT_EQ(copy->m_reservedFactor, 9.0f);
    EXPECT_EQ(copy->m_linearDamping, 0.125f);
    EXPECT_EQ(copy->m_angularDamping, 3.0f);
    ASSERT_EQ(copy->m_supports.GetSize(), 2);
    // A different address shows that the copy made its own element. Its owner must be the copy as
    // well, since a support still pointing at the source would depend on that config's lifetime.
    EXPECT_NE(copy->GetSupport(0), config->GetSupport(0));
    EXPECT_EQ(copy->GetSupport(0)->GetOwner(), copy.get());

    // A single support is copied too, without a config around it. The source is slot 0, read from
    // a version 4 block, so its loads are the stored 50 and 450 and not derived ones.
    const SC* from = config->GetSupport(0);
    SC s;
    s.AssignCopy(from);
    EXPECT_EQ(s.m_flags, from->m_flags);
    EXPECT_STREQ(s.m_attachNodeName.Get(), "hub_fl");
    EXPECT_STREQ(s.m_wheelNodeName.Get(), "tyre_fl");
    EXPECT_EQ(s.m_radius, from->m_radius);
    EXPECT_EQ(s.m_upTravel, from->m_upTravel);
    EXPECT_EQ(s.m_downTravel, from->m_downTravel);
    EXPECT_EQ(s.m_extendedLoad, from->m_extendedLoad);
    EXPECT_EQ(s.m_compressedLoad, from->m_compressedLoad);
    EXPECT_EQ(s.m_damping, from->m_damping);
    EXPECT_EQ(s.m_minSteer, from->m_minSteer);
    EXPECT_EQ(s.m_maxSteer, from->m_maxSteer);
    EXPECT_EQ(s.m_brakeStrength, from->m_brakeStrength);
    EXPECT_EQ(s.m_reservedWord, from->m_reservedWord);
}
} // namespace eGroundVehicleControllerConfigTest
