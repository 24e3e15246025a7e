// Builds the seed inputs of the controller-template fuzz target and checks
// that the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
//   fuzz_controller_templates: the kind's selector byte (0 keyframed
//     template, 1 keyframed config, then the other kinds' templates and
//     configs in pairs (8 and 9 the air vehicle's), then 10 the
//     movable-fluid template and 11 the movable fluid), then an object file
//     holding its block and, after a template's, the block of the
//     controller or fluid it makes.
#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/eAirVehicleControllerTemplate.h"
#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eDynamicFluidTemplate.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "tests/engine/controller/ControllerFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ControllerFuzzCorpusTest
{
// Builds small object files in memory, one per seed, and uses the same list for two checks. The
// builder functions fill descriptions with chosen versions and values and write them as blocks;
// Seeds() gathers the results with a name and the selector of the class that reads them. ReadWhole
// then feeds each file to that class, so a seed that is refused early is noticed, and
// SeedsMatchTheFormat compares the files with the stored corpus or rewrites them. The name is also
// the file name there, so it has to be unique.
struct Seed
{
    const char* name;
    uint8_t selector;
    std::vector<uint8_t> file;
};

// Two configs, then the controller's block in the same file. ReadWhole reads the controller from
// where the template stopped, so the order of the two block calls has to stay.
std::vector<uint8_t> KeyframedTemplateFile(uint32_t baseVersion)
{
    ControllerFiles::TemplateBase base;
    base.version = baseVersion;
    base.collisionMask = 0x11;
    base.ignoreMask = 0x4;
    base.configs = {ControllerFiles::KeyframedConfigElement("body"), ControllerFiles::KeyframedConfigElement("arm")};
    ObjectFileWriter w;
    ControllerFiles::KeyframedTemplateBlock(w, base);
    ControllerFiles::KeyframedControllerBlock(w);
    return w.Finish();
}

// A simulated template of the version whose configs are of the stored
// config version and inner version, then the controller's block.
std::vector<uint8_t> SimulatedTemplateFile(uint32_t version, uint32_t configVersion, uint32_t configInner)
{
    ControllerFiles::TemplateBase base;
    // The base block stays at version 6 while the template around it varies, since the two carry
    // separate version numbers.
    base.version = 6;
    base.collisionMask = 0x11;
    ControllerFiles::SimulatedConfig config;
    config.collider = "body";
    config.version = configVersion;
    config.innerVersion = configInner;
    config.flags = 0x5;
    config.collisionMask = 0x9;
    // The first flag byte is set here and the second in the separate config seed, so between them
    // both positions occur with a value other than zero.
    config.flagBytes[0] = 1;
    base.configs = {ControllerFiles::SimulatedConfigElement(config)};
    ObjectFileWriter w;
    ControllerFiles::SimulatedTemplateBlock(w, base, 0.5f, version);
    ControllerFiles::SimulatedControllerBlock(w);
    return w.Finish();
}

// A biped template of the version with one ray-cast config of the config
// version, then the controller's block.
std::vector<uint8_t> BipedTemplateFile(uint32_t version, uint32_t configVersion)
{
    ControllerFiles::TemplateBase base;
    base.collisionMask = 0x11;
    ControllerFiles::BipedConfig config;
    config.version = configVersion;
    config.simulated.collider = "body";
    config.simulated.flags = 0x4;
    // Bits 1, 3 and 6. The separate biped config uses 0x25, bits 0, 2 and 5, so the two seeds
    // share no flag and together give a mutating fuzzer more branches to start from.
    config.bipedFlags = 0x4A;
    config.probeDepth = 0.2f;
    config.castRadius = 0.3f;
    config.clampDepth = 0.1f;
    base.configs = {ControllerFiles::BipedConfigElement(config)};
    ObjectFileWriter w;
    ControllerFiles::BipedTemplateBlock(w, base, 1.0f, 0x6, version);
    ControllerFiles::BipedControllerBlock(w);
    return w.Finish();
}

// An air template with two configs (an old one, whose times come from its
// accelerations, and the newest), then the controller's block.
std::vector<uint8_t> AirTemplateFile()
{
    ControllerFiles::TemplateBase base;
    base.collisionMask = 0x11;
    ControllerFiles::AirConfig old;
    // Set for this config alone; the newest one below keeps the version its description starts
    // with. One list then holds two layouts, and the reader has to go by each element's own
    // version.
    old.version = 2;
    old.simulated.collider = "body";
    old.bodyName = "body";
    old.maxSpeed = 25.0f;
    ControllerFiles::AirConfig newest;
    newest.simulated.collider = "arm";
    newest.simulated.flags = 0x4;
    newest.bodyName = "arm";
    newest.alignVelocity = 1;
    // Both elements must come through: ReadWhole expects two configs, so a reader that drops the
    // old one or loses its place after it fails there.
    base.configs = {ControllerFiles::AirConfigElement(old), ControllerFiles::AirConfigElement(newest)};
    ObjectFileWriter w;
    ControllerFiles::AirTemplateBlock(w, base, 0.5f);
    ControllerFiles::AirControllerBlock(w);
    return w.Finish();
}

// A single config block with no template around it and no controller after it, as the config
// selectors expect. Seeds() asks for versions 1, 4 and 6, while the template seed covers 2.
std::vector<uint8_t> AirConfigFile(uint32_t version)
{
    ControllerFiles::AirConfig c;
    c.version = version;
    c.simulated.collider = "arm";
    c.bodyName = "arm";
    ObjectFileWriter w;
    ControllerFiles::AirConfigBlock(w, c);
    return w.Finish();
}

std::vector<Seed> Seeds()
{
    ObjectFileWriter config;
    ControllerFiles::KeyframedConfigBlock(config, "arm");
    ObjectFileWriter oldConfig;
    ControllerFiles::SimulatedConfig stored;
    stored.collider = "arm";
    // Version 8 with inner version 5. The template seeds use 8 with 4 and 9 with 0, so this adds a
    // third pairing.
    stored.version = 8;
    stored.innerVersion = 5;
    stored.flagBytes[1] = 1;
    ControllerFiles::SimulatedConfigBlock(oldConfig, stored);
    ControllerFiles::DynamicFluidTemplate fluidTemplate;
    fluidTemplate.base.name = "pool";
    // ReadWhole looks for this 1.5 in m_fSizeZ, so the two must change together. The value is
    // exact in binary, which makes the plain comparison there valid.
    fluidTemplate.size[2] = 1.5f;
    fluidTemplate.density = 1.2f;
    fluidTemplate.drag = 0.1f;
    ObjectFileWriter fluidTemplateFile;
    ControllerFiles::DynamicFluidTemplateBlock(fluidTemplateFile, fluidTemplate);
    // Goes into the same writer as the template, behind it. The writer below gets the same block
    // on its own, for the selector that reads a fluid without a template.
    ControllerFiles::DynamicFluidBlock(fluidTemplateFile);
    ObjectFileWriter fluidFile;
    ControllerFiles::DynamicFluidBlock(fluidFile);
    ObjectFileWriter bipedConfig;
    ControllerFiles::BipedConfig biped;
    biped.version = 6;
    biped.simulated.collider = "arm";
    biped.bipedFlags = 0x25;
    biped.castRadius = 0.25f;
    ControllerFiles::BipedConfigBlock(bipedConfig, biped);
    // The selector has to fit the builder: it picks the class that reads the file, and a wrong
    // number would hand the block to another kind's reader. Two seeds of one kind differ in their
    // versions, so that older layouts are in the corpus too.
    return {
        {"keyframed_template_v7", 0, KeyframedTemplateFile(7)},
        {"keyframed_template_v4", 0, KeyframedTemplateFile(4)},
        {"keyframed_config", 1, config.Finish()},
        {"simulated_template_v7", 2, SimulatedTemplateFile(7, 9, 0)},
        {"simulated_template_v3", 2, SimulatedTemplateFile(3, 8, 4)},
        {"simulated_config_inner5", 3, oldConfig.Finish()},
        {"dynamic_fluid_template", 10, fluidTemplateFile.Finish()},
        {"dynamic_fluid", 11, fluidFile.Finish()},
        {"biped_template_v2", 4, BipedTemplateFile(2, 6)},
        {"biped_template_v1", 4, BipedTemplateFile(1, 3)},
        {"biped_config_v6", 5, bipedConfig.Finish()},
        {"air_template", 8, AirTemplateFile()},
        {"air_config_v1", 9, AirConfigFile(1)},
        {"air_config_v4", 9, AirConfigFile(4)},
        {"air_config_v6", 9, AirConfigFile(6)},
    };
}

using ControllerFuzzSeeds = ControllerFixture;

// The seeds are files the readers take whole.
TEST_F(ControllerFuzzSeeds, ReadWhole)
{
    for (const Seed& s : Seeds())
    {
        // A fresh file for each seed, read from its start. In the template branches the template
        // and the controller share it, so the second Read also checks that the first stopped at
        // the end of its block.
        auto file = Open(s.file);
        if (s.selector == 8)
        {
            // The template is made in the fixture's heap and deleted at the end of this branch,
            // before the next seed is read. The controller is declared later and so is destroyed
            // first.
            std::unique_ptr<eAirVehicleControllerTemplate> t(
                cPoolNew<eAirVehicleControllerTemplate>(&heap.pool, nullptr));
            EXPECT_TRUE(t->Read(*file, &heap.pool)) << s.name;
            EXPECT_EQ(t->GetNumConfigs(), 2) << s.name;
            eAirVehicleController controller;
            EXPECT_TRUE(controller.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 9)
        {
            eAirVehicleControllerConfig config;
            EXPECT_TRUE(config.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 4)
        {
            std::unique_ptr<eSimulatedBipedControllerTemplate> t(
                cPoolNew<eSimulatedBipedControllerTemplate>(&heap.pool, nullptr));
            EXPECT_TRUE(t->Read(*file, &heap.pool)) << s.name;
            // BipedTemplateFile writes one config, unlike the air and keyframed builders with two,
            // so the expected count differs by branch.
            EXPECT_EQ(t->GetNumConfigs(), 1) << s.name;
            eSimulatedBipedController controller;
            EXPECT_TRUE(controller.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 5)
        {
            eSimulatedBipedControllerConfig config;
            EXPECT_TRUE(config.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 2)
        {
            std::unique_ptr<eSimulatedControllerTemplate> t(
                cPoolNew<eSimulatedControllerTemplate>(&heap.pool, nullptr));
            EXPECT_TRUE(t->Read(*file, &heap.pool)) << s.name;
            EXPECT_EQ(t->GetNumConfigs(), 1) << s.name;
            eSimulatedController controller;
            EXPECT_TRUE(controller.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 3)
        {
            eSimulatedControllerConfig config;
            EXPECT_TRUE(config.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 10)
        {
            eDynamicFluidTemplate t;
            EXPECT_TRUE(t.Read(*file, &heap.pool)) << s.name;
            // A value check on top of the return value: a reader that takes the block but
            // misplaces the third size would pass the line above.
            EXPECT_EQ(t.m_fSizeZ, 1.5f) << s.name;
            eDynamicFluid fluid;
            EXPECT_TRUE(fluid.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 11)
        {
            eDynamicFluid fluid;
            EXPECT_TRUE(fluid.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 0)
        {
            // Made through the fixture with no configs of its own, so the two counted below come
            // from the file. The fixture deletes it, hence no owning pointer here.
            eKeyframedControllerTemplate* t = Template({});
            EXPECT_TRUE(t->Read(*file, &heap.pool)) << s.name;
            EXPECT_EQ(t->GetNumConfigs(), 2) << s.name;
            eKeyframedController controller;
            EXPECT_TRUE(controller.Read(*file, &heap.pool)) << s.name;
        }
        else
        {
            // Reached by selector 1, the one in the list without a test above. A seed with a new
            // selector needs its own branch, or it would be read as a keyframed config.
            eKeyframedControllerConfig config;
            EXPECT_TRUE(config.Read(*file, &heap.pool)) << s.name;
        }
    }
}

TEST(ControllerFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // Without the source folder there is nothing to compare with, so the test is reported as
    // skipped and not as passed. The skip also leaves the function, so the loop never sees an
    // empty path.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The stored file is the selector byte followed by the object file, whereas ReadWhole opens
    // the object file alone. A change to a builder or to the block writers therefore shows up here
    // as a difference until the corpus is written again.
    for (const Seed& s : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_controller_templates" / s.name, SelectorSeed(s.selector, s.file));
}
} // namespace ControllerFuzzCorpusTest
