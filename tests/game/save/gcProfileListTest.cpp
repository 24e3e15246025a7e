// The settings' storage housekeeping: listing the profile files (damaged
// ones included, at most a hundred), deleting a profile, delete list and
// format, the free-space checks, and requests dropped while the background
// save thread is busy.
#include "engine/platform/wii/eMemCard.h"
#include "game/save/gcProfileHeader.h"
#include "tests/game/save/ProfileFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

class ProfileListTest : public ProfileFileFixture
{
protected:
    void SetUp() override
    {
        ProfileFileFixture::SetUp();
        if (HasFatalFailure())
            return;
        Settings().Subscribe(gcGameSettings::kSubscriptionProfiles, &log);
    }
    void TearDown() override
    {
        cListSubscriber::UnlinkFromRing(Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles), &log);
        ProfileFileFixture::TearDown();
    }

    // The profile file of number.
    static std::string Name(int number)
    {
        char name[16];
        std::snprintf(name, sizeof name, "0%02i00000", number);
        return name;
    }
    void List()
    {
        ASSERT_TRUE(Settings().ProfileList(0));
        Complete();
    }
    // The listed numbers, sorted (the flash lists its files in no set order).
    std::vector<int> Numbers()
    {
        std::vector<int> numbers;
        for (int i = 0; i < Settings().ProfileGetCount(); ++i)
            numbers.push_back(Settings().GetListedProfile(i)->m_nNumber);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // The listed entry of number; null when it is not listed.
    const gcProfileHeader* Entry(int number) { return Settings().GetListedProfile(Settings().ProfileFind(number)); }
    // A copy of a good profile file with one byte of its data changed.
    std::vector<uint8_t> Damaged(int number) const
    {
        std::vector<uint8_t> file = SaveFile(Name(number));
        file.at(eMemCardPlatform::kHeaderSize + 30) ^= 0x40;
        return file;
    }

    ListChangeLog log;
};

// Good files list the header they hold, a damaged one its number from the
// name with the damaged flag (status 7 afterwards); a save game's file is
// not a profile.
TEST_F(ProfileListTest, AListingKeepsDamagedProfilesAndOnlyProfiles)
{
    List();
    EXPECT_EQ(Settings().ProfileGetCount(), 0);
    EXPECT_EQ(Settings().ProfileGetLastModified(), -1);
    EXPECT_EQ(log.Take(), "clear") << "an empty flash";

    profile->SetVariable(Value(scores, 2), 9.0f);
    SaveAndComplete(profile, 0);
    SaveAndComplete(profile, 1);
    Flash().Write(SavePath(Name(2)), Damaged(1));
    Flash().Write(SavePath("10000001"), SaveFile(Name(0)));
    log.Take();

    ASSERT_TRUE(Settings().ProfileList(0));
    EXPECT_EQ(Settings().ProfileGetLastModified(), -1);
    Complete();
    EXPECT_EQ(eMemCard::s_status, 7);
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2}));
    ASSERT_NE(Entry(1), nullptr);
    EXPECT_FALSE(Entry(1)->m_bCorrupt);
    EXPECT_EQ(Entry(1)->m_fVariables[1], 9.0f) << "the stored header";
    ASSERT_NE(Entry(2), nullptr);
    EXPECT_TRUE(Entry(2)->m_bCorrupt);
    EXPECT_EQ(Entry(2)->m_fVariables[1], 0.0f);
    EXPECT_EQ(Settings().ProfileGetLastModified(), -1) << "this flash reports no file times";
    // Cleared, then one addition (number + 1) per entry in list order.
    std::string expected = "clear";
    for (int i = 0; i < 3; ++i)
        expected += " +" + std::to_string(Settings().GetListedProfile(i)->m_nNumber + 1);
    EXPECT_EQ(log.Take(), expected);
}

// A hundred entries at most; files past them are still read, and a damaged
// one among them still leaves status 7.
TEST_F(ProfileListTest, AListingHoldsAHundredProfiles)
{
    SaveAndComplete(profile, 0);
    const std::vector<uint8_t> good = SaveFile(Name(0));
    for (int i = 1; i < 100; ++i)
    {
        std::string name = "0";
        name += std::to_string(1000000 + i);
        Flash().Write(SavePath(name), good);
    }
    Flash().Write(SavePath("0x999999"), Damaged(0));
    NANDHostReset();
    List();
    EXPECT_EQ(Settings().ProfileGetCount(), gcGameSettings::kMaxListedProfiles);
    EXPECT_EQ(eMemCard::s_status, 7);
    EXPECT_GE(NANDHostGetCallCount(NANDHostCall::Open), 101u) << "every file is read";
    // The damaged one, when listed, names no digits: number 0.
    for (int i = 0; i < Settings().ProfileGetCount(); ++i)
        EXPECT_EQ(Settings().GetListedProfile(i)->m_nNumber, 0);
}

// A delete takes the number's entry out (one removal, number + 1); a number
// that is not listed changes nothing; a failed delete has no completion.
TEST_F(ProfileListTest, DeletingAProfileTakesItsEntryOut)
{
    SaveAndComplete(profile, 2);
    SaveAndComplete(profile, 5);
    SaveAndComplete(profile, 7);
    List();
    EXPECT_TRUE(Settings().ProfileExists(5));
    log.Take();
    Settings().ProfileListClear();
    EXPECT_EQ(Settings().ProfileGetCount(), 0);
    EXPECT_EQ(Settings().ProfileFind(2), -1);
    EXPECT_FALSE(Settings().ProfileExists(5));
    EXPECT_EQ(log.Take(), "") << "a clear tells nobody";
    List();
    ASSERT_EQ(Numbers(), (std::vector<int>{2, 5, 7}));
    // 7 stays listed after its file has gone.
    ASSERT_EQ(std::remove(Flash().HostPath(SavePath(Name(7))).c_str()), 0);
    log.Take();

    ASSERT_TRUE(Settings().ProfileDelete(0, 5, false));
    EXPECT_STREQ(save->GetParams().name, "00500000");
    Complete();
    EXPECT_FALSE(FileExists(Name(5)));
    EXPECT_EQ(Numbers(), (std::vector<int>{2, 7}));
    EXPECT_EQ(log.Take(), "-6");

    // A file that is gone: status 6, no completion, the listing kept.
    ASSERT_TRUE(Settings().ProfileDelete(0, 7, true));
    Complete();
    EXPECT_EQ(eMemCard::s_status, 6);
    EXPECT_EQ(Numbers(), (std::vector<int>{2, 7}));
    eMemCard::s_status = 0;

    // A file whose number is not listed: deleted, the listing unchanged.
    SaveAndComplete(profile, 9);
    ASSERT_TRUE(Settings().ProfileDelete(0, 9, false));
    Complete();
    EXPECT_FALSE(FileExists(Name(9)));
    EXPECT_EQ(Numbers(), (std::vector<int>{2, 7}));
    EXPECT_EQ(log.Take(), "");

    EXPECT_FALSE(Settings().ProfileDelete(0, -1, false)) << "no file name";
    EXPECT_FALSE(save->IsBusy());
}

// While an operation runs every other request is dropped; once idle, delete
// list and format complete and change no listing.
TEST_F(ProfileListTest, RequestsWhileBusyAreDropped)
{
    SaveAndComplete(profile, 3);
    log.Take();
    ASSERT_TRUE(Settings().ProfileList(0));
    ASSERT_TRUE(save->IsBusy());
    EXPECT_FALSE(Settings().ProfileList(1));
    EXPECT_FALSE(Settings().ProfileDelete(0, 3, false));
    EXPECT_FALSE(Settings().DeleteList(0));
    EXPECT_FALSE(Settings().Format());
    EXPECT_EQ(save->GetOperation(), gcBackgroundSave::kProfileList);
    Complete();
    EXPECT_EQ(Numbers(), std::vector<int>{3});
    EXPECT_TRUE(FileExists(Name(3)));
    EXPECT_EQ(log.Take(), "clear +4") << "one listing";

    for (bool (*request)(gcGameSettings&) : {+[](gcGameSettings& s) { return s.DeleteList(0); },
                                             +[](gcGameSettings& s) { return s.Format(); }})
    {
        ASSERT_TRUE(request(Settings()));
        ASSERT_TRUE(Finish());
        EXPECT_GT(save->GetOperation(), gcBackgroundSave::kCompleted);
        save->Update();
        EXPECT_EQ(Numbers(), std::vector<int>{3});
    }
    EXPECT_EQ(log.Take(), "");
}

// The checks ask for room for the file's own size, and answer 0 for a file
// that exists; the save-game check names the file with the profile number.
TEST_F(ProfileListTest, FreeSpaceChecksUseEachFilesSize)
{
    const int profileBlocks = eMemCard::GetSaveSize(static_cast<int>(Settings().GetProfileDataSize()));
    const int saveBlocks = eMemCard::GetSaveSize(static_cast<int>(Settings().GetWorkBufferSize()));
    ASSERT_LT(profileBlocks, saveBlocks);
    NANDHostSetFreeSpace(static_cast<uint32_t>(profileBlocks), 8);
    EXPECT_EQ(Settings().ProfileCheckFreeSpace(0, 7), 0);
    EXPECT_GT(Settings().SaveGameCheckFreeSpace(0, 7, 3), 0);
    EXPECT_EQ(eMemCard::s_status, 4);
    eMemCard::s_status = 0;

    NANDHostSetFreeSpace(0, 8);
    EXPECT_GT(Settings().ProfileCheckFreeSpace(0, 7), 0);
    eMemCard::s_status = 0;
    Flash().Write(SavePath(Name(7)), {1});
    Flash().Write(SavePath("10700003"), {1});
    EXPECT_EQ(Settings().ProfileCheckFreeSpace(0, 7), 0);
    EXPECT_EQ(Settings().SaveGameCheckFreeSpace(0, 7, 3), 0);
    EXPECT_GT(Settings().SaveGameCheckFreeSpace(0, 7, 4), 0);
    eMemCard::s_status = 0;
}

} // namespace
