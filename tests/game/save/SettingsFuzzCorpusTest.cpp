// Builds the seed inputs of the settings fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_game_settings: the reader's selector byte (0 float set, 1 bool set,
//     2 string set, 3 game settings, 4 profile), then the block. The
//     target's factory holds an enumeration of three entries (GUID 0x5E7:1)
//     and a string table of two strings (0x5E7:2).
#include "core/cEnumeration.h"
#include "game/ref/gcStringTable.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/UIFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
UIFiles::Ref SeedEnumeration()
{
    return {cEnumeration::Type()->GetTypeId(), cGUID(0x5E7, 1)};
}
GameFiles::StringRef SeedString(uint32_t index)
{
    // The table's strings are named by sub-handles of serial 1.
    return {{gcStringTable::Type()->GetTypeId(), cGUID(0x5E7, 2)}, 0x10000u | index};
}
GameFiles::EntryRef SeedEntry(uint32_t index)
{
    return {SeedEnumeration(), 0x10000u | index};
}

GameFiles::Settings SeedSettings(uint32_t version)
{
    GameFiles::Settings s;
    s.version = version;
    s.profiles = 2;
    s.saveGames = 2;
    s.captureBuffers = 2;
    s.profileFloatSets = {{1, 1, SeedEnumeration(), {1, 2, 3, 4}, {}}};
    s.profileStringSets = {{1, 1, SeedEnumeration(), {SeedString(0), SeedString(1)}, {}}};
    s.saveGameFloatSets = {{1, 1, SeedEnumeration(), {5}, {}}};
    s.profileSummary.values = {SeedEntry(0), SeedEntry(2), SeedEntry(1)};
    s.saveGameSummary.values = {SeedEntry(1)};
    s.title = SeedString(0);
    return s;
}
} // namespace

TEST(SettingsFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_game_settings";
    CheckOrWriteSeed(dir / "float_set", SelectorSeed(0, [](ObjectFileWriter& w) {
                         UIFiles::FloatSetBlock(w, {1, 1, SeedEnumeration(), {1.5f, 2.5f}, {}});
                     }));
    CheckOrWriteSeed(dir / "bool_set", SelectorSeed(1, [](ObjectFileWriter& w) {
                         GameFiles::BoolSetBlock(w, {1, 1, SeedEnumeration(), {true, false, true, true}, {}});
                     }));
    CheckOrWriteSeed(dir / "string_set", SelectorSeed(2, [](ObjectFileWriter& w) {
                         GameFiles::StringSetBlock(w, {1, 1, SeedEnumeration(), {SeedString(1)}, {}});
                     }));
    for (uint32_t version : {4u, 6u, 9u})
        CheckOrWriteSeed(dir / ("settings_v" + std::to_string(version)),
                         SelectorSeed(3, [version](ObjectFileWriter& w) {
                             GameFiles::SettingsBlock(w, SeedSettings(version));
                         }));
    CheckOrWriteSeed(dir / "profile",
                     SelectorSeed(4, [](ObjectFileWriter& w) { GameFiles::ProfileBlock(w, "Profile1"); }));
}
