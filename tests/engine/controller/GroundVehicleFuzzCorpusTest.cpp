// Builds the ground vehicle seeds of the controller-template fuzz target and
// checks that the committed corpus matches them. Run with
// GAME_UPDATE_CORPUS=1 to (re)write them. Selectors: 6 the ground template
// (then the controller's block), 7 the ground config, 12 the support config.
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eGroundVehicleSupportConfig.h"
#include "tests/engine/controller/ControllerFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GroundVehicleFuzzCorpusTest
{
namespace CF = ControllerFiles;

// One corpus entry. The name is both the file name in the corpus directory and the label on a
// failed check. The selector picks the reader in ReadWhole and is kept apart from the file bytes
// until SelectorSeed combines the two.
struct Seed
{
    const char* name;
    uint8_t selector;
    std::vector<uint8_t> file;
};

// The wheel node's name is derived from the attachment node's, so "front" gives "tyre_front", the
// same prefix the scene's Attach uses.
CF::GroundVehicleSupportConfig Support(uint32_t version, const char* node, uint32_t flags)
{
    CF::GroundVehicleSupportConfig s;
    s.version = version;
    s.attachNode = node;
    s.wheelNode = std::string("tyre_") + node;
    s.flags = flags;
    return s;
}

// A config of the version naming the model's "body" collider, with two
// supports (a ray and a sphere cast).
CF::GroundVehicleConfig Config(uint32_t version)
{
    CF::GroundVehicleConfig c;
    c.version = version;
    c.simulated.collider = "body";
    c.bodyName = "body";
    // The supports carry their own versions, 4 and 3, whatever version the config around them has.
    c.supports = {Support(4, "front", 0x3B), Support(3, "rear", 0x41)};
    return c;
}

// Builds the seeds afresh on each call from fixed values, so both tests work from the same
// definitions: one reads the files, the other compares or writes them.
std::vector<Seed> Seeds()
{
    CF::TemplateBase base;
    base.collisionMask = 0x11;
    // A copy of the first config with both names changed together, since Config sets the body and
    // the simulated collider to the same name.
    CF::GroundVehicleConfig second = Config(6);
    second.bodyName = "arm";
    second.simulated.collider = "arm";
    base.configs = {CF::GroundVehicleConfigElement(Config(6)), CF::GroundVehicleConfigElement(second)};
    ObjectFileWriter templateFile;
    CF::GroundVehicleTemplateBlock(templateFile, base, 1.0f);
    // Goes into the same writer after the template, the order in which ReadWhole takes the two
    // blocks from one open file.
    CF::GroundVehicleControllerBlock(templateFile);
    ObjectFileWriter oldConfig;
    CF::GroundVehicleConfigBlock(oldConfig, Config(2));
    ObjectFileWriter support;
    CF::GroundVehicleSupportConfigBlock(support, Support(2, "hub", 0x40));
    return {
        {"ground_template", 6, templateFile.Finish()},
        {"ground_config_v2", 7, oldConfig.Finish()},
        {"ground_support_config_v2", 12, support.Finish()},
    };
}

using GroundVehicleFuzzSeeds = ControllerFixture;

// The seeds are files the readers take whole.
TEST_F(GroundVehicleFuzzSeeds, ReadWhole)
{
    for (const Seed& s : Seeds())
    {
        auto file = Open(s.file);
        if (s.selector == 6)
        {
            std::unique_ptr<eGroundVehicleControllerTemplate> t(
                cPoolNew<eGroundVehicleControllerTemplate>(&heap.pool, nullptr));
            EXPECT_TRUE(t->Read(*file, &heap.pool)) << s.name;
            EXPECT_EQ(t->GetNumConfigs(), 2) << s.name;
            // Reads on from where the template's Read stopped, so a template that took too few or
            // too many bytes would make this read start in the wrong place.
            eGroundVehicleController controller;
            EXPECT_TRUE(controller.Read(*file, &heap.pool)) << s.name;
        }
        else if (s.selector == 7)
        {
            std::unique_ptr<eGroundVehicleControllerConfig> config(
                cPoolNew<eGroundVehicleControllerConfig>(&heap.pool, nullptr));
            EXPECT_TRUE(config->Read(*file, &heap.pool)) << s.name;
            EXPECT_EQ(config->m_supports.GetSize(), 2) << s.name;
        }
        else
        {
            // Takes every selector other than 6 and 7, so a seed for another reader needs its own
            // branch above.
            eGroundVehicleSupportConfig config;
            EXPECT_TRUE(config.Read(*file, &heap.pool)) << s.name;
        }
    }
}

TEST(GroundVehicleFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // An empty root would turn the seed paths below into relative ones, resolved against the
    // working directory.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& s : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_controller_templates" / s.name, SelectorSeed(s.selector, s.file));
}
} // namespace GroundVehicleFuzzCorpusTest
