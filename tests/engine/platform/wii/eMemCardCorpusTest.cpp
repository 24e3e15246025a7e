// Builds the seed inputs of the save-file, finder and texture-palette fuzz
// targets and checks that the committed corpus matches them. Run with
// GAME_UPDATE_CORPUS=1 to (re)write them.
#include "tests/engine/platform/wii/MemCardFixture.h"
#include "tests/support/FuzzCorpus.h"

#include "core/cEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

std::vector<uint8_t> Listing(uint16_t count, const std::string& names)
{
    std::vector<uint8_t> seed(2 + names.size());
    seed[0] = static_cast<uint8_t>(count >> 8);
    seed[1] = static_cast<uint8_t>(count);
    std::copy(names.begin(), names.end(), seed.begin() + 2);
    return seed;
}

TEST_F(MemCardTest, FuzzSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";

    // Save files as a save writes them.
    const std::filesystem::path saves = corpus / "fuzz_memcard_load";
    std::vector<uint8_t> data = NoiseBytes(100, 41);
    eMemCard::Save(Params("SEED", data));
    ASSERT_EQ(eMemCard::s_status, 0);
    const std::vector<uint8_t> save = flash.Read(SavePath("SEED"));
    CheckOrWriteSeed(saves / "save_100", save);
    CheckOrWriteSeed(saves / "save_cut", std::vector<uint8_t>(save.begin(), save.begin() + 90));
    std::vector<uint8_t> none;
    eMemCard::Save(Params("EMPTY", none));
    ASSERT_EQ(eMemCard::s_status, 0);
    CheckOrWriteSeed(saves / "save_empty", flash.Read(SavePath("EMPTY")));

    const std::filesystem::path listings = corpus / "fuzz_memcard_finder";
    CheckOrWriteSeed(listings / "four_names", Listing(4, std::string("AB1.SAV\0CD1.SAV\0AB9\0AB2.SAV\0", 29)));
    CheckOrWriteSeed(listings / "too_many", Listing(257, std::string("AB1.SAV\0", 8)));
    CheckOrWriteSeed(listings / "no_terminator", Listing(2, "AB1.SAVAB2.SAV"));

    // Texture-palette files as the tool writes them, and one of two images.
    const std::filesystem::path tpls = corpus / "fuzz_tpl";
    const std::vector<uint8_t> icon = BuildTpl(MemCardTestPicture(48, 48, 42));
    CheckOrWriteSeed(tpls / "icon_48x48.tpl", icon);
    std::vector<uint8_t> small = BuildTpl(MemCardTestPicture(8, 4, 43));
    CheckOrWriteSeed(tpls / "small_8x4.tpl", small);
    cStoreBE32(&small[4], 2);
    CheckOrWriteSeed(tpls / "two_images.tpl", small);
}

} // namespace
