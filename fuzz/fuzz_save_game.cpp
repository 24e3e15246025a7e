// A crafted flash folder listed as save games and as profiles, then loaded.
// Input: a mode byte, a 16-bit big-endian entry count and a 16-bit
// big-endian length of a folder listing, the listing's bytes (names meant to
// be separated by zero bytes; an empty listing lists the folder as it is),
// then the data of a save file (a 68-byte save-game header and what follows
// it). The data becomes, each with the save layer's own header so that it
// loads: save game slot 4 of profile slot 0 (cut or padded with zeros to
// the work buffer) and the profile file of number 3 (to the profile-data
// size); and, as they are, the damaged files of save game slot 2 and of
// profile 4. Mode bit 0 leaves the save game out, bit 1 the profile file.
// Both listings run on the background save thread and complete; then the
// data completes a save-game load directly over the work buffer, into
// capture buffer 0 (mode bit 2) or into none. The lists stay within their
// arrays, and the profile's variables keep the sets' shapes.
#include "core/cBuildInfo.h"
#include "core/cEndian.h"
#include "core/cMemPool.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "sdk/nand/NAND.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSTime.h"
#include "tests/support/ProfileFileScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kSaveGameSlots = 4;

// A game (its settings are the ones the background save thread works for)
// holding the profile-file scene, four save-game slots and two capture
// buffers, over a flash folder of its own.
struct SaveGameFuzzWorld
{
    SaveGameFuzzWorld()
    {
        game = new (&gamePool) gcGame();
        gcGameSettings& settings = game->GetSettings();
        settings.SetNumSaveGames(kSaveGameSlots);
        settings.SetNumCaptureBuffers(2);
        scene = new ProfileFileScene(&settings);
        ready = FuzzFlashFolder() && eMemCard::Initialize();
        OSSetManualTime(true);
    }

    cDynamicMemPool gamePool{"save game fuzz game", 2 * 1024 * 1024, 0};
    gcGame* game = nullptr;
    ProfileFileScene* scene = nullptr;
    bool ready = false;
};

SaveGameFuzzWorld& World()
{
    static SaveGameFuzzWorld* s_world = new SaveGameFuzzWorld();
    return *s_world;
}

// Runs the background save thread's operation to its end on the OS time
// base and runs its completion.
void FinishSaveOperation()
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    while (save->IsBusy())
    {
        OSAdvanceTime(OSSecondsToTicks(1));
        std::this_thread::yield();
    }
    save->Update();
}

std::string FlashPath(const char* name)
{
    return std::string(eMemCardPlatform::s_sHomeDir) + "/" + name + ".SAV";
}

// The data, cut or padded with zeros to size, saved as name through the
// save layer (so that it loads); or written as it is.
void PutSaveFile(const char* name, const uint8_t* data, size_t size, uint32_t fileSize, bool intact)
{
    if (!intact)
    {
        FuzzWriteFlashFile(FlashPath(name).c_str(), data, size);
        return;
    }
    std::vector<uint8_t> bytes(fileSize, 0);
    std::memcpy(bytes.data(), data, std::min<size_t>(size, fileSize));
    eMemCard::eSaveParams params;
    params.name = name;
    params.tag = static_cast<uint32_t>(cGetBuildId());
    params.buffer = bytes.data();
    params.size = fileSize;
    params.overwrite = true;
    eMemCard::Save(params);
}

void RemoveSaveFile(const char* name)
{
    eMemCard::eSaveParams params;
    params.name = name;
    eMemCard::Delete(params);
}

void CheckVariableShapes(const gcProfile& profile, const gcGameSettings& settings)
{
    const auto& floats = profile.GetSaveGameFloatVariables();
    const auto& sets = settings.GetSaveGameFloatSets();
    if (floats.GetSize() != sets.GetSize())
        std::abort();
    for (int i = 0; i < floats.GetSize(); ++i)
        if (floats[i].GetSize() != sets[i]->GetSize())
            std::abort();
    const auto& strings = profile.GetSaveGameStringVariables();
    for (int i = 0; i < strings.GetSize(); ++i)
        for (int j = 0; j < strings[i].GetSize(); ++j)
        {
            const char16_t* text = strings[i][j].Get();
            if (std::find(text, text + gcProfile::kStringLength, u'\0') == text + gcProfile::kStringLength)
                std::abort();
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SaveGameFuzzWorld& world = World();
    if (!world.ready || size < 5)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t count = cLoadBE16(data + 1);
    const size_t listingSize = std::min<size_t>(cLoadBE16(data + 3), size - 5);
    const uint8_t* listing = data + 5;
    const uint8_t* file = listing + listingSize;
    const size_t fileSize = size - 5 - listingSize;

    gcGameSettings& settings = world.game->GetSettings();
    gcProfile* profile = world.scene->profile;
    world.scene->Restore();
    eMemCard::s_status = 0;

    const uint32_t workSize = static_cast<uint32_t>(settings.GetWorkBuffer().GetSize());
    if (mode & 1)
        RemoveSaveFile("10000004");
    else
        PutSaveFile("10000004", file, fileSize, workSize, true);
    if (mode & 2)
        RemoveSaveFile("00300000");
    else
        PutSaveFile("00300000", file, fileSize, settings.GetProfileDataSize(), true);
    PutSaveFile("10000002", file, fileSize, 0, false);
    PutSaveFile("00400000", file, fileSize, 0, false);
    if (listingSize > 0)
        NANDHostSetListing(listing, listingSize, count);

    eMemCard::s_status = 0;
    if (profile->SaveGameList(0))
        FinishSaveOperation();
    if (profile->GetNumListedSaveGames() > profile->GetNumSaveGameHeaders())
        std::abort();
    profile->SaveGameGetCount();
    for (int i = 0; i < profile->GetNumListedSaveGames(); ++i)
        profile->SaveGameMapIndex(i);

    eMemCard::s_status = 0;
    if (settings.ProfileList(0))
        FinishSaveOperation();
    if (settings.ProfileGetCount() < 0 || settings.ProfileGetCount() > gcGameSettings::kMaxListedProfiles)
        std::abort();
    settings.ProfileGetQuickStartNumber();
    NANDHostReset();

    // The data as a loaded save game, over the work buffer.
    cArray<uint8_t>& work = settings.GetWorkBuffer();
    std::memset(work.GetData(), 0, static_cast<size_t>(work.GetSize()));
    std::memcpy(work.GetData(), file, std::min<size_t>(fileSize, static_cast<size_t>(work.GetSize())));
    gcBackgroundSave::Get()->SetRequestWord(0, (mode & 4) ? 0 : -1);
    gcBackgroundSave::Get()->SetProfileIndex(0);
    profile->OnSaveGameLoadComplete();
    CheckVariableShapes(*profile, settings);
    settings.SetCapture(0, false);
    eMemCard::s_status = 0;
    return 0;
}
