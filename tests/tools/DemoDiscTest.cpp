// The demo disc: written into a folder of its own, read back by the runtime.
#include "tools/demodisc/DemoDisc.h"

#include "core/cConfigBase.h"
#include "core/cLanguage.h"
#include "core/cMemPool.h"
#include "engine/platform/wii/eConfigWii.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcConfiguration.h"
#include "game/runtime/gcMap.h"
#include "network/nwConfigBase.h"
#include "sdk/dvd/DVD.h"
#include "tests/support/TempDisc.h"
#include "tools/tpl/TplFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(DemoDisc, HoldsTheConfigurationTheRuntimeLoadsWithItsDefaults)
{
    const std::string temp = MakeTempFolder("demodisc");
    ASSERT_FALSE(temp.empty());
    // None of these nested folders exist yet, so writing the disc has to make the whole chain.
    const std::string folder = temp + "/made/by/the/tool";
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(folder, &error)) << error;
    EXPECT_EQ(ConfigurationPath(), "Configurations/0000000100000001.cfg");
    std::vector<std::string> files, expected;
    // The walk starts at the temporary folder, above the disc's own. A file written outside the
    // disc would get a path starting with "../" and match no expected entry.
    for (const auto& entry : fs::recursive_directory_iterator(temp))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).string());
    for (const DemoFile& file : DemoDiscFiles())
        expected.push_back(file.path);
    // Directory iteration has no defined order, so both lists are sorted before they are compared.
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected) << "only below the folder";
    // The total is a fixed part of 125 files and 6 more for each language. Adding a file to the
    // disc means changing this number and the list below it.
    EXPECT_EQ(expected.size(), 125u + 6u * cLanguage::kNumLanguages)
        << "configuration, renderer configuration, 2 render passes, renderer, light set, 3 light-pass layers, game, 2 "
           "screens, map, 2 regions, 2 sets, 4 rooms, 3 portals, 4 meshes, 4 static-model templates, a plain and a "
           "tiled material, the tile texture, their template, type and set, the light quads' and mask materials with their template and type, 2 lighting "
           "objects, the omni kind and 2 light templates, a sky, an environment, an entity template, 2 skeletal "
           "meshes and their 2 model templates, a skin, a surface-property table, a collision mask and its set, a "
           "clip, an animation, a transition table, 2 state machines, 2 more entity templates, the walker's mesh, "
           "model template, clip, animation, entity template and state machine, the script's region 2, its 3 "
           "sound effects and their 3 samples, the pause dialog's template, its open, close and 2 bar animations, "
           "the bars' material, piece and grid, the "
           "opening's streamed cinematic, the wall's mesh, model template, collision mask and its set, the rooms' side "
           "and end walls' meshes and model templates, the music's sample, stream "
           "and effect, the room reverb, the crackle's sample and effect, the smoke's 3 curves and template, the "
           "campfire's model template and template, the smoke's material and texture, the pathfinder's "
           "template and machine, the list dialog's font, style, font material and texture, frame and panel "
           "materials, 2 frame pieces, frame grid and template, the joining guest's template and machine, the saves' 2 "
           "enumerations, and per language its string table, the save title's table and 2 warning "
           "pages in 2 shapes";

    // The disc root is one setting for the whole process. It is kept in a string of its own and
    // put back after the block, so later tests find the root they expect.
    const std::string previous = DVDHostGetRoot();
    DVDHostSetRoot(folder.c_str());
    {
        // The inner block bounds the lives of the pools. Both objects made in them are deleted
        // before the block ends, while their pool still exists.
        cDynamicMemPool pool("demo disc", 512 * 1024, 0);
        gcConfiguration* configuration = new (&pool) gcConfiguration();
        ASSERT_NE(configuration, nullptr);
        EXPECT_TRUE(configuration->Load());
        // The comparison object gets a pool of its own, so it takes no room from the pool the
        // configuration loads into.
        cDynamicMemPool defaults("defaults", 256 * 1024, 0);
        // An engine configuration that is constructed but never loaded holds the defaults against
        // which the loaded values are checked.
        const eConfigWii* engine = new (&defaults) eConfigWii();
        const eConfigBase* loaded = configuration->GetEngineConfig();
        ASSERT_NE(loaded, nullptr);
        // The configuration hands out its engine part by base type; this confirms that the object
        // behind it is the Wii one.
        EXPECT_TRUE(loaded->IsExactlyA(eConfigWii::Type()));
        EXPECT_EQ(loaded->m_nMaxParticles, engine->m_nMaxParticles);
        EXPECT_EQ(loaded->m_lodDistances.GetSize(), engine->m_lodDistances.GetSize());
        EXPECT_EQ(loaded->m_fCameraFOV, engine->m_fCameraFOV);
        delete engine;
        EXPECT_STREQ(configuration->GetCoreConfig()->m_gameTitle.Get(), "Pellmoor");
        EXPECT_EQ(configuration->GetNetworkConfig()->m_nPort, 9876);
        EXPECT_EQ(configuration->GetGameConfig()->m_nGamePoolBudget, 0x300000u);
        EXPECT_TRUE(configuration->GetGameConfig()->m_bMultithreaded);
        EXPECT_EQ(loaded->m_eUpdateRate, eConfigBase::kUpdateRate30);
        delete configuration;
    }
    DVDHostSetRoot(previous.c_str());
    fs::remove_all(temp);
}

TEST(DemoDisc, ReplacesWhatAnEarlierRunWroteAndLeavesTheRest)
{
    const std::string temp = MakeTempFolder("demodisc");
    ASSERT_FALSE(temp.empty());
    // The name has the form of a map of the disc, 16 digits and the map extension in the map
    // folder, though it is not one the disc now writes. That form is what gets it removed.
    WriteHostFile(temp + "/Maps/0000000900000009.map", {1, 2, 3});
    WriteHostFile(temp + "/notes.txt", {4});
    // Files the disc never wrote, in the folders it writes into.
    const char* const foreign[] = {"Maps/mine.txt", "Maps/0000000900000009.rgn", "Maps/mine/0000000900000009.map",
                                   "Warning/notes.tpl", "Regions/00000009000000.rgn"};
    for (const char* file : foreign)
        WriteHostFile(temp + "/" + file, {5});
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(temp, &error)) << error;
    EXPECT_FALSE(fs::exists(temp + "/Maps/0000000900000009.map")) << "an old map of the disc goes";
    EXPECT_TRUE(fs::exists(temp + "/" + DiscPath(gcMap::Type(), kDemoMap)));
    EXPECT_TRUE(fs::exists(temp + "/notes.txt")) << "what is not the disc's stays";
    for (const char* file : foreign)
        EXPECT_TRUE(fs::exists(temp + "/" + file)) << file << " is not the disc's and stays";
    // Written again over itself, the disc is the same files.
    ASSERT_TRUE(WriteDemoDisc(temp, &error)) << error;
    // The list is built anew here and compared byte for byte with the files, so the content must
    // come out the same each time it is generated.
    for (const DemoFile& file : DemoDiscFiles())
        EXPECT_EQ(ReadHostFile(temp + "/" + file.path), file.bytes) << file.path;
    fs::remove_all(temp);
}

TEST(DemoDisc, StopsWithAMessageWhenTheFolderCannotBeMade)
{
    const std::string temp = MakeTempFolder("demodisc");
    ASSERT_FALSE(temp.empty());
    // An ordinary file stands where the path needs a folder, so making the folder beneath it has
    // to fail.
    WriteHostFile(temp + "/file", {1, 2, 3});
    std::string error;
    EXPECT_FALSE(WriteDemoDisc(temp + "/file/disc", &error));
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
    // An empty folder name is refused as well, and not taken to mean the current folder.
    EXPECT_FALSE(WriteDemoDisc("", &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(temp);
}

// The health-and-safety pages show their words: each page, read back through
// the runtime's texture-palette reader, holds in the band of each of its
// lines (the title, the lines, the last line) as many separate glyphs as the
// line has letters and marks, in a colour apart from the dark field, and
// nothing but the field between the bands.
TEST(DemoDisc, TheHealthAndSafetyPagesShowTheirWords)
{
    const std::string temp = MakeTempFolder("demodisc");
    ASSERT_FALSE(temp.empty());
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(temp, &error)) << error;
    // The index picks the page and its words together: 0 is the plain warning page and 1 the
    // extended one.
    for (int extra = 0; extra < 2; ++extra)
    {
        const std::string page = temp + (extra ? "/Warning/warningExt_eng.tpl" : "/Warning/warning_eng.tpl");
        SCOPED_TRACE(page);
        const std::string ppm = temp + "/page.ppm";
        // The page goes from texture file to PPM picture to RGBA texels, so the checks below work
        // on plain rows and not on the texture's own layout.
        ASSERT_TRUE(UnpackTplFile(page, ppm, &error)) << error;
        TplImage image;
        ASSERT_TRUE(ParsePpm(ReadHostFile(ppm), &image, &error)) << error;
        ASSERT_EQ(image.width, kDemoWarningWidth);
        ASSERT_EQ(image.height, kDemoWarningHeight);
        // Lit: well above the field's grey of 0x18.
        const auto lit = [&](int x, int y) {
            // Texels lie row by row, four bytes each. The index is widened to size_t before the
            // multiplication.
            const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
            // The brightest of the three colour channels decides, so text in a strong single
            // colour counts as lit too. The threshold of 96 leaves a wide margin over the field's
            // 24.
            return std::max({p[0], p[1], p[2]}) >= 0x60;
        };
        // The glyphs of a band: runs of columns holding a lit texel, inside
        // the frame.
        const auto glyphs = [&](int top, int rows) {
            int count = 0;
            bool inGlyph = false;
            // Twelve columns on either side are skipped, since the frame would otherwise be
            // counted as glyphs.
            for (int x = 12; x < static_cast<int>(image.width) - 12; ++x)
            {
                bool any = false;
                for (int y = top; y < top + rows; ++y)
                    any = any || lit(x, y);
                // A glyph is counted at its first lit column after a dark one: the columns dark,
                // lit, lit, dark, lit give 2. The count is right as long as glyphs are a dark
                // column apart and none has a fully dark column inside.
                count += any && !inGlyph ? 1 : 0;
                inGlyph = any;
            }
            return count;
        };
        const auto letters = [](const char* line) {
            // Spaces leave no lit columns, so they are left out; "A B." has three glyphs.
            return static_cast<int>(std::count_if(line, line + std::strlen(line), [](char c) { return c != ' '; }));
        };
        const DemoWarningWords& words = kDemoWarningWords[extra];
        // The title's band is 14 rows high, and those of the other lines are 7.
        EXPECT_EQ(glyphs(kDemoWarningTitleTop, 14), letters(words.title)) << words.title;
        // The tops come from a table shared by both pages; just the words differ from page to
        // page.
        for (int i = 0; i < kDemoWarningLines; ++i)
            EXPECT_EQ(glyphs(kDemoWarningLineTops[i], 7), letters(words.lines[i])) << words.lines[i];
        EXPECT_EQ(glyphs(kDemoWarningLastTop, 7), letters(kDemoWarningLast)) << kDemoWarningLast;
        // Between the bands the field is bare.
        EXPECT_EQ(glyphs(kDemoWarningTitleTop + 14, kDemoWarningLineTops[0] - kDemoWarningTitleTop - 14), 0);
        // The second gap runs from the bottom of the last numbered line to the top of the closing
        // line. With no lit column in it, the count is 0.
        EXPECT_EQ(glyphs(kDemoWarningLineTops[kDemoWarningLines - 1] + 7,
                         kDemoWarningLastTop - kDemoWarningLineTops[kDemoWarningLines - 1] - 7),
                  0);
    }
    fs::remove_all(temp);
}
