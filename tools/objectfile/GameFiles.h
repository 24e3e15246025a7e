#pragma once
// Writers of the stored forms of a game and of its loading screens, shared by
// the demo disc, the game tests and the seeds of their fuzz targets.
#include "core/cGUID.h"
#include "tools/objectfile/EventFiles.h"

#include <cstdint>
#include <functional>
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
    uint32_t settingsVersion = 9;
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

// The game-settings block of a version from 4 to 9, empty.
void SettingsBlock(ObjectFileWriter& w, uint32_t version);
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
