#pragma once
// Writers of the stored forms of a game and of its loading screens, shared by
// the demo disc, the game tests and the seeds of their fuzz targets.
#include "core/cGUID.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/UIFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace GameFiles
{
// A stored group record: the group's type and the objects it lists and
// loads, each an object of objectTypeId stored in a file of its own.
struct GroupList
{
    uint32_t groupTypeId = 0;
    uint32_t objectTypeId = 0;
    std::vector<cGUID> objects;
};

constexpr uint32_t kBoolSetTypeId = 0xAF;
constexpr uint32_t kStringSetTypeId = 0x1ED;
constexpr uint32_t kTableTemplateTypeId = 0x216;

// A string of a string table as references store it: the table, then the
// u32 id of the string.
struct StringRef
{
    UIFiles::Ref table{UIFiles::kStringTableTypeId, cGUID()};
    uint32_t id = 0;
};
void StringReference(ObjectFileWriter& w, const StringRef& r);

// The named sets besides the float set (UIFiles::FloatSet): the set's block
// and the named-set block of the versions given, the count (the number of
// values when unset) and the values.
struct BoolSet
{
    uint32_t version = 1;
    uint32_t namedVersion = 1;
    UIFiles::Ref enumeration;
    std::vector<bool> values;
    std::optional<uint32_t> count;
};
void BoolSetBlock(ObjectFileWriter& w, const BoolSet& s);
struct StringSet
{
    uint32_t version = 1;
    uint32_t namedVersion = 1;
    UIFiles::Ref enumeration;
    std::vector<StringRef> values;
    std::optional<uint32_t> count;
};
void StringSetBlock(ObjectFileWriter& w, const StringSet& s);
// The set as a polymorphic element (its type id, then its block).
void StringSetObject(ObjectFileWriter& w, const StringSet& s);

// An enumeration value as stored: the enumeration, then the u32 sub-handle.
struct EntryRef
{
    UIFiles::Ref enumeration;
    uint32_t sub = 0;
};
// Summary variables: the count (the number of values when unset), then the
// values.
struct Summary
{
    std::vector<EntryRef> values;
    std::optional<int32_t> count;
};

// The game-settings block; each field is written only by the versions that
// store it (see gcGameSettings). The demo's: two profile slots, three
// save-game slots, no sets.
struct Settings
{
    uint32_t version = 9;
    int32_t profiles = 2;
    int32_t saveGames = 3;
    int32_t captureBuffers = 1; // from version 8
    std::vector<UIFiles::FloatSet> profileFloatSets;
    // Stored instead of the number of profile float sets when set.
    std::optional<uint32_t> profileFloatSetCount;
    std::vector<StringSet> profileStringSets;
    std::vector<UIFiles::Ref> profileTables;        // from version 7
    std::vector<UIFiles::FloatSet> saveGameFloatSets; // from version 5
    std::vector<StringSet> saveGameStringSets;        // from version 5
    std::vector<UIFiles::Ref> saveGameTables;        // from version 7
    Summary profileSummary;
    Summary saveGameSummary; // from version 9
    StringRef title;         // from version 6
    StringRef second;        // from version 6
};
void SettingsBlock(ObjectFileWriter& w, const Settings& s);

// A profile's block (version 1: the name part alone).
void ProfileBlock(ObjectFileWriter& w, std::string_view name, uint32_t version = 1);

// What a game file holds.
struct Game
{
    uint32_t version = 46;
    std::vector<GroupList> groups;
    std::vector<cGUID> maps;
    cGUID start;
    cGUID spare;
    cGUID defaultScreen;
    std::vector<cGUID> mapScreens;
    Settings settings;
    // The game event of that number (in the game's numbering) as stored;
    // none: every event is empty.
    std::function<ScriptWriter::Event(int event)> event;
    // From version 44: the streamed-cinematic configuration lists (count,
    // then each list's type id and block); none: no list.
    std::function<void(ObjectFileWriter&)> cinematicGroups;
    // From version 40: the surface-property table (loaded from its own
    // file); none when not valid.
    cGUID surfaceTable;
};

// The game block (inside a file or on its own).
void GameBlock(ObjectFileWriter& w, const Game& g);
// A stand-alone game file.
std::vector<uint8_t> GameFile(const cGUID& guid, const Game& g);

// A loading screen's block of a version from 1 to 3; versions from 3 store
// the started event.
void LoadingScreenBlock(ObjectFileWriter& w, uint32_t version, const ScriptWriter::Event& started = {});
std::vector<uint8_t> LoadingScreenFile(const cGUID& guid, uint32_t version,
                                       const ScriptWriter::Event& started = {});
} // namespace GameFiles
