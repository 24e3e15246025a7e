// Save games: names, saving from a capture buffer or of the variables,
// loading back, listing (damaged files included), deleting, the bounds of
// the header array and a write cut half-way.
#include "core/cEndian.h"
#include "game/entity/gcPlayer.h"
#include "game/save/gcSaveGameHeader.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/save/ProfileFileFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

class SaveGameTest : public ProfileFileFixture
{
protected:
    static constexpr int kSlots = 4;

    void Adjust(GameFiles::Settings& s) override
    {
        s.saveGames = kSlots;
        s.captureBuffers = 2;
    }
    void SetUp() override
    {
        ProfileFileFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(profile->GetNumSaveGameHeaders(), kSlots);
        profile->Subscribe(gcProfile::kSubscriptionSaveGames, &log);
    }
    void TearDown() override
    {
        cListSubscriber::UnlinkFromRing(profile->GetSubscribers(gcProfile::kSubscriptionSaveGames), &log);
        ProfileFileFixture::TearDown();
    }

    // Profile 0's file of save-game slot.
    static std::string Name(int slot)
    {
        char name[16];
        std::snprintf(name, sizeof name, "100%05i", slot);
        return name;
    }
    // Fills capture buffer i as a capture would: a checkpoint header of
    // slot -1, then bytes of value fill; the buffer becomes captured.
    void Capture(int i, uint8_t fill)
    {
        cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(i);
        std::fill(buffer.GetData(), buffer.GetData() + buffer.GetSize(), fill);
        gcSaveGameHeader header;
        header.m_bCheckpoint = true;
        header.m_nSlot = -1;
        header.Store(buffer.GetData());
        Settings().SetCapture(i, true);
    }
    void SaveFromCapture(int slot, int capture = 0)
    {
        ASSERT_TRUE(profile->SaveGameSave(0, slot, capture, true, nullptr, nullptr));
        Complete();
        ASSERT_EQ(eMemCard::s_status, 0);
    }
    void List()
    {
        ASSERT_TRUE(profile->SaveGameList(0));
        Complete();
    }
    std::vector<int> ListedSlots() const
    {
        std::vector<int> slots;
        for (int i = 0; i < profile->GetNumListedSaveGames(); ++i)
            slots.push_back(profile->GetSaveGame(i)->m_nSlot);
        return slots;
    }
    float Progress() { return profile->GetVariable(Value(progress, 0)); }

    ListChangeLog log;
};

// Names are "1", the profile slot in two digits, the save-game slot in
// five; slots that make no such name make no request.
TEST_F(SaveGameTest, NamesAreBoundedAndOutOfRangeSlotsMakeNoRequest)
{
    gcProfile* second = Settings().GetProfile(1);
    ASSERT_TRUE(second->SaveGameLoad(0, 12, -1));
    EXPECT_STREQ(save->GetParams().name, "10100012");
    Complete();
    ASSERT_TRUE(second->SaveGameList(0));
    EXPECT_STREQ(save->GetParams().name, "101");
    Complete();

    struct Case
    {
        const char* what;
        int slot;
    };
    for (const Case& c : {Case{"negative", -1}, Case{"six digits", 100000}, Case{"largest", 0x7FFFFFFF}})
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(profile->SaveGameLoad(0, c.slot, -1));
        EXPECT_FALSE(profile->SaveGameDelete(0, c.slot, false));
        EXPECT_FALSE(profile->SaveGameSave(0, c.slot, -1, true, nullptr, nullptr));
        EXPECT_FALSE(save->IsBusy());
    }
}

// The capture buffer's header takes the slot and player 0's time played;
// a save into a listed slot replaces its header silently, one into a new
// slot appends it with one addition (slot + 1).
TEST_F(SaveGameTest, SavesReplaceOrAppendTheirHeaders)
{
    Capture(0, 0x5A);
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(4321));
    SaveFromCapture(2);
    gcSaveGameHeader stored;
    const cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(0);
    ASSERT_TRUE(stored.Load(buffer.GetData(), buffer.GetSize()));
    EXPECT_EQ(stored.m_nSlot, 2);
    EXPECT_EQ(stored.m_timePlayed, cTimeValue(4321));
    EXPECT_EQ(ListedSlots(), std::vector<int>{2});
    EXPECT_EQ(log.Take(), "+3");

    const std::vector<uint8_t> data = ProfileData(Name(2));
    ASSERT_EQ(data.size(), Settings().GetWorkBufferSize());
    EXPECT_EQ(data[0], 1) << "checkpoint form";
    EXPECT_EQ(cLoadBE32(data.data() + 4), 2u);
    EXPECT_EQ(cLoadBE32(data.data() + 16), 4321u);
    EXPECT_EQ(data[500], 0x5A);

    gcPlayer::Get(0)->SetPlayTime(cTimeValue(5000));
    SaveFromCapture(2);
    EXPECT_EQ(ListedSlots(), std::vector<int>{2});
    EXPECT_EQ(profile->GetSaveGame(0)->m_timePlayed, cTimeValue(5000));
    EXPECT_EQ(log.Take(), "");

    // Slot 0 is new although cleared headers behind the list carry slot 0.
    SaveFromCapture(0);
    EXPECT_EQ(ListedSlots(), (std::vector<int>{2, 0}));
    EXPECT_EQ(log.Take(), "+1");

    // Without overwrite an existing file is refused with status 10.
    ASSERT_TRUE(profile->SaveGameSave(0, 0, 0, false, nullptr, nullptr));
    Complete();
    EXPECT_EQ(eMemCard::s_status, 10);
    eMemCard::s_status = 0;

    // Guards: a capture buffer out of range or not captured, a slot past
    // the headers.
    EXPECT_FALSE(profile->SaveGameSave(0, 1, 1, true, nullptr, nullptr));
    EXPECT_FALSE(profile->SaveGameSave(0, 1, 2, true, nullptr, nullptr));
    EXPECT_FALSE(profile->SaveGameSave(0, kSlots, 0, true, nullptr, nullptr));
    EXPECT_FALSE(save->IsBusy());
}

// Variables and checkpoints load back where they belong.
TEST_F(SaveGameTest, LoadsFillTheVariablesOrACaptureBuffer)
{
    profile->SetVariable(Value(progress, 0), 6.0f);
    ASSERT_TRUE(profile->SaveGameSave(0, 1, -1, true, nullptr, nullptr));
    Complete();
    EXPECT_EQ(ProfileData(Name(1))[0], 0) << "variables form";
    Capture(0, 0x33);
    SaveFromCapture(3);

    // The variables form with a capture buffer given: the variables, and
    // the buffer left alone.
    profile->SetVariable(Value(progress, 0), 1.0f);
    Capture(1, 0x11);
    Settings().SetCapture(1, false);
    ASSERT_TRUE(profile->SaveGameLoad(0, 1, 1));
    Complete();
    EXPECT_EQ(Progress(), 6.0f);
    EXPECT_FALSE(Settings().HasCapture(1));
    EXPECT_EQ((*Settings().GetCaptureBuffer(1))[500], 0x11);

    // The checkpoint with no buffer: nothing changes.
    profile->SetVariable(Value(progress, 0), 2.0f);
    ASSERT_TRUE(profile->SaveGameLoad(0, 3, -1));
    Complete();
    EXPECT_EQ(Progress(), 2.0f);
    EXPECT_FALSE(Settings().HasCapture(1));

    // Into buffer 1: its bytes and its valid flag.
    ASSERT_TRUE(profile->SaveGameLoad(0, 3, 1));
    Complete();
    EXPECT_TRUE(Settings().HasCapture(1));
    EXPECT_EQ((*Settings().GetCaptureBuffer(1))[500], 0x33);
    EXPECT_FALSE(profile->SaveGameLoad(0, 3, 2)) << "a buffer past the buffers";
}

// Deleting the second of three moves the third forward and sends one removal.
TEST_F(SaveGameTest, ADeleteClosesTheGap)
{
    Capture(0, 1);
    SaveFromCapture(0);
    SaveFromCapture(1);
    SaveFromCapture(2);
    log.Take();
    ASSERT_TRUE(profile->SaveGameDelete(0, 1, false));
    Complete();
    EXPECT_FALSE(FileExists(Name(1)));
    EXPECT_EQ(ListedSlots(), (std::vector<int>{0, 2}));
    EXPECT_EQ(log.Take(), "-2");
    EXPECT_EQ(profile->SaveGameMapIndex(1), -1) << "a header without a map";
    EXPECT_EQ(profile->SaveGameMapIndex(kSlots), -1);
}

// A listing of a damaged file and a good one: two headers, the damaged one
// with its flag, the slot of its name and an item of slot + 1; status 7.
TEST_F(SaveGameTest, AListingKeepsDamagedFiles)
{
    Capture(0, 2);
    SaveFromCapture(1);
    // Slot 4 lies past the headers: its file is a damaged copy of slot 1's.
    std::vector<uint8_t> damaged = SaveFile(Name(1));
    ASSERT_GT(damaged.size(), 1000u);
    damaged[1000] ^= 0x10;
    Flash().Write(SavePath(Name(4)), damaged);
    // Another profile's save game and a profile file are not this profile's.
    SaveAndComplete(profile, 1);
    log.Take();

    // Status 7 after the listing's work; the completion's card check sets it
    // back to 0 on this console.
    ASSERT_TRUE(profile->SaveGameList(0));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(eMemCard::s_status, 7);
    save->Update();
    ASSERT_EQ(profile->GetNumListedSaveGames(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const gcSaveGameHeader* h = profile->GetSaveGame(i);
        if (h->m_bCorrupt)
        {
            EXPECT_EQ(h->m_nSlot, 4);
            EXPECT_FALSE(h->m_bCheckpoint);
            EXPECT_FALSE(h->m_map.IsValid());
        }
        else
            EXPECT_EQ(h->m_nSlot, 1);
    }
    const std::string order = profile->GetSaveGame(0)->m_nSlot == 4 ? "clear +5 +2" : "clear +2 +5";
    EXPECT_EQ(log.Take(), order);
    EXPECT_EQ(profile->SaveGameGetLastModified(), -1) << "this flash reports no file times";
    EXPECT_EQ(profile->SaveGameGetCount(), 1) << "the damaged one; the good one names no map";
    eMemCard::s_status = 0;

    // A damaged file a listing found is kept: a save into its slot fails
    // (status 10) and leaves its bytes until the file is deleted.
    Flash().Write(SavePath(Name(2)), damaged);
    List();
    eMemCard::s_status = 0;
    ASSERT_TRUE(profile->SaveGameSave(0, 2, 0, true, nullptr, nullptr));
    Complete();
    EXPECT_EQ(eMemCard::s_status, 10);
    EXPECT_EQ(SaveFile(Name(2)), damaged);
    ASSERT_TRUE(profile->SaveGameDelete(0, 2, false));
    Complete();
    EXPECT_FALSE(FileExists(Name(2)));
    SaveFromCapture(2);
    EXPECT_NE(SaveFile(Name(2)), damaged);
}

// More files than headers fill the headers and nothing past them.
TEST_F(SaveGameTest, AListingFillsNoMoreThanTheHeaders)
{
    Capture(0, 3);
    SaveFromCapture(0);
    const std::vector<uint8_t> file = SaveFile(Name(0));
    for (int slot = 1; slot < 150; ++slot)
        Flash().Write(SavePath(Name(slot)), file);
    List();
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_EQ(profile->GetNumListedSaveGames(), kSlots);
    EXPECT_EQ(profile->GetNumSaveGameHeaders(), kSlots);
    // The array is full (every copy carries slot 0): a save into slot 3 is
    // not appended.
    log.Take();
    SaveFromCapture(3);
    EXPECT_EQ(profile->GetNumListedSaveGames(), kSlots);
    EXPECT_EQ(log.Take(), "");
}

// A write cut half-way keeps the previous file, runs no completion and
// leaves the list as it was.
TEST_F(SaveGameTest, ACutWriteKeepsThePreviousSaveGame)
{
    Capture(0, 4);
    SaveFromCapture(2);
    const std::vector<uint8_t> previous = SaveFile(Name(2));
    log.Take();
    Capture(0, 5);
    NANDHostInject(NANDHostCall::Write, 2, 100);
    ASSERT_TRUE(profile->SaveGameSave(0, 2, 0, true, nullptr, nullptr));
    Complete();
    EXPECT_NE(eMemCard::s_status, 0);
    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_EQ(SaveFile(Name(2)), previous);
    EXPECT_EQ(ListedSlots(), std::vector<int>{2});
    EXPECT_EQ(log.Take(), "");
    eMemCard::s_status = 0;
}

// A save-game reset rebuilds the save-game variables only: the profile's
// own variables and its checksum stay, and "OnProfileReset" fires with 1.0
// only when asked.
TEST_F(SaveGameTest, AResetTouchesOnlyTheSaveGameVariables)
{
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileReset), "reset");
    profile->SetVariable(Value(progress, 0), 5.0f);
    profile->SetVariable(Value(scores, 1), 40.0f);
    profile->SetStoredChecksum(profile->CalcCRC());
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(900));

    profile->ResetSaveGame(false);
    EXPECT_EQ(EventProbe::Take(), "");
    EXPECT_EQ(Progress(), 0.0f);
    EXPECT_EQ(profile->GetVariable(Value(scores, 1)), 40.0f);
    EXPECT_EQ(gcPlayer::Get(0)->GetPlayTime(), cTimeValue(0));
    EXPECT_FALSE(profile->IsDirty());

    profile->SetVariable(Value(progress, 0), 5.0f);
    profile->ResetSaveGame(true);
    EXPECT_EQ(EventProbe::Take(), "reset - - 1.00 0.00");
    EXPECT_EQ(Progress(), 0.0f);
    EXPECT_FALSE(profile->IsDirty());
}

// The seeds of the save-game fuzz target: a mode byte, a 16-bit entry count
// and a 16-bit length of a folder listing, the listing, then the data of a
// save file, its trailing zeros dropped (the target pads the files). Run
// with GAME_UPDATE_CORPUS=1 to (re)write them.
std::vector<uint8_t> SaveGameSeed(uint8_t mode, const std::vector<std::string>& names, std::vector<uint8_t> data)
{
    std::string listing;
    for (const std::string& name : names)
    {
        listing += name;
        listing += '\0';
    }
    std::vector<uint8_t> seed;
    seed.reserve(5 + listing.size() + data.size());
    seed.push_back(mode);
    seed.push_back(static_cast<uint8_t>(names.size() >> 8));
    seed.push_back(static_cast<uint8_t>(names.size()));
    seed.push_back(static_cast<uint8_t>(listing.size() >> 8));
    seed.push_back(static_cast<uint8_t>(listing.size()));
    seed.insert(seed.end(), listing.begin(), listing.end());
    while (!data.empty() && data.back() == 0)
        data.pop_back();
    seed.insert(seed.end(), data.begin(), data.end());
    return seed;
}

TEST_F(SaveGameTest, FuzzSeedsAreSavedGames)
{
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(600));
    profile->SetVariable(Value(progress, 0), 3.0f);
    ASSERT_TRUE(profile->SaveGameSave(0, 1, -1, true, nullptr, nullptr));
    Complete();
    const std::vector<uint8_t> variables = ProfileData(Name(1));
    ASSERT_EQ(variables.size(), Settings().GetWorkBufferSize());
    Capture(0, 0x44);
    SaveFromCapture(3);
    std::vector<uint8_t> checkpoint = ProfileData(Name(3));
    checkpoint.resize(gcSaveGameHeader::kStoredSize + 32);

    const std::filesystem::path root = FuzzCorpusRoot() / "fuzz_save_game";
    CheckOrWriteSeed(root / "variables", SaveGameSeed(0, {}, variables));
    CheckOrWriteSeed(root / "checkpoint", SaveGameSeed(4, {}, checkpoint));
    CheckOrWriteSeed(root / "listing", SaveGameSeed(2, {"10000004", "10000002", "00300000", "00400000", "1000000x"},
                                                    variables));
}

} // namespace
