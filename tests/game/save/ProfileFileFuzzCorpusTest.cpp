// Builds the seed inputs of the profile-file fuzz target from profiles saved
// through the flash, and checks that the committed corpus matches them. Run
// with GAME_UPDATE_CORPUS=1 to (re)write them.
//   fuzz_profile_file: the data of a profile file of the profile-file scene
//     (header and profile part), its trailing zero bytes dropped (the target
//     fills the rest of the profile-data size with zeros).
#include "core/cEnumeration.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "game/entity/gcPlayer.h"
#include "game/ref/gcTableTemplate.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSTime.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ProfileFileScene.h"
#include "tests/support/TempFlash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The data of the profile file that saving the scene's profile as number
// writes, trailing zeros dropped; empty when the save did not complete.
std::vector<uint8_t> SavedProfileData(ProfileFileScene& scene, const TempFlash& flash, int number)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (!scene.profile->Save(0, number, true, nullptr, nullptr))
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (save->IsBusy() && std::chrono::steady_clock::now() < deadline)
    {
        OSAdvanceTime(OSSecondsToTicks(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool saved = !save->IsBusy() && save->GetOperation() == gcBackgroundSave::kProfileSave + 10;
    save->SetOperation(gcBackgroundSave::kIdle);
    if (!saved)
        return {};
    char name[gcBackgroundSave::kFileNameSize];
    std::snprintf(name, sizeof name, "%i%02i00000", 0, number);
    std::vector<uint8_t> file = flash.Read(std::string(eMemCardPlatform::s_sHomeDir) + "/" + name + ".SAV");
    if (file.size() < eMemCardPlatform::kHeaderSize)
        return {};
    std::vector<uint8_t> data(file.begin() + eMemCardPlatform::kHeaderSize, file.end());
    while (!data.empty() && data.back() == 0)
        data.pop_back();
    return data;
}
} // namespace

TEST(ProfileFileFuzzCorpus, SeedsAreSavedProfiles)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_profile_file";
    ASSERT_FALSE(gcBackgroundSave::Get()->IsBusy());
    const int32_t status = eMemCard::s_status;
    const cTimeValue played = gcPlayer::Get(0)->GetPlayTime();
    OSSetManualTime(true);
    {
        TempFlash flash;
        ASSERT_TRUE(eMemCard::Initialize());
        ProfileFileScene scene;
        gcProfile& profile = *scene.profile;

        const std::vector<uint8_t> fresh = SavedProfileData(scene, flash, 1);
        ASSERT_FALSE(fresh.empty());
        CheckOrWriteSeed(dir / "reset_profile", fresh);

        profile.SetVariable(scene.scores->Get(0), 0.5f);
        profile.SetVariable(scene.scores->Get(2), -0.0f);
        profile.SetVariable(scene.extra->Get(1), 1.0f);
        profile.SetString(scene.names->Get(0), u"Ann");
        profile.SetString(scene.names->Get(1), u"Onward to the hills");
        scene.tables[0]->GetColumn(2)->Set(1, 200.0f);
        scene.tables[1]->GetColumn(1)->Set(0, u"kept", false);
        const std::vector<uint8_t> played = SavedProfileData(scene, flash, 2);
        ASSERT_FALSE(played.empty());
        CheckOrWriteSeed(dir / "played_profile", played);

        // Longer tables: the load resizes columns to the stored rows.
        for (gcTableTemplate* table : scene.tables)
            table->GetColumn(0)->SetSize(5);
        const std::vector<uint8_t> grown = SavedProfileData(scene, flash, 3);
        ASSERT_FALSE(grown.empty());
        CheckOrWriteSeed(dir / "grown_tables", grown);
    }
    OSSetManualTime(false);
    NANDHostReset();
    eMemCard::s_status = status;
    gcPlayer::Get(0)->SetPlayTime(played);
}
