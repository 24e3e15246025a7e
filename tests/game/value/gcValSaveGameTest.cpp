// The save and storage values: the listings they look up, the answers out of
// range, and the busy save thread that hides everything but two answers.
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "sdk/nand/NANDHost.h"
#include "game/runtime/gcGame.h"
#include "game/value/gcValMemCardStatus.h"
#include "game/value/gcValSaveGame.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcGameSettings.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/TempFlash.h"
#include "tools/objectfile/GameFiles.h"

namespace
{
// Save and Card each write a value node, read it back and evaluate it. The answers depend on
// process-wide state (the card status, the auto-save flag, the busy flag) and on the game built by
// Game, so SetUp and TearDown keep one test from affecting the next.
class SaveValuesTest : public ValueFixture
{
protected:
    void SetUp() override
    {
        ValueFixture::SetUp();
        m_autoSave = eMemCard::s_bAutoSaveEnabled;
        m_status = eMemCard::s_status;
    }
    void TearDown() override
    {
        // Cleared here too because a failed ASSERT leaves a test early, possibly while the flag is
        // still set.
        gcBackgroundSave::Get()->SetBusy(false);
        eMemCard::s_bAutoSaveEnabled = m_autoSave;
        eMemCard::s_status = m_status;
        // The game lives in m_gamePool, a member that outlasts TearDown. Deleting null does
        // nothing, which covers the tests that build no game.
        delete m_game;
        ValueFixture::TearDown();
    }

    // A game whose maps are first and second, with profiles empty profile
    // slots.
    gcGame* Game(int profiles)
    {
        GameFiles::Game g;
        g.maps = {kFirst, kSecond};
        g.start = kFirst;
        W w;
        GameFiles::GameBlock(w, g);
        auto file = Open(w);
        m_game = new (&m_gamePool) gcGame();
        // ASSERT macros need a function returning void, so a failed read is recorded here and the
        // helper carries on.
        EXPECT_TRUE(m_game->Read(*file, &m_gamePool));
        // The slot count is set before Reset, so Reset already runs with the number of profiles
        // the test asked for.
        m_game->GetSettings().SetNumProfiles(profiles);
        m_game->GetSettings().Reset(&m_gamePool, false);
        return m_game;
    }
    float Save(int32_t mode, float a, float b, float c)
    {
        auto* value = Read<gcValSaveGame>([&](W& w) { ValueWriter::SaveGameNode(w, mode, Num(a), Num(b), Num(c)); });
        EXPECT_NE(value, nullptr);
        // No test expects -99, so a node that failed to read cannot pass for a real answer.
        return value ? value->Evaluate() : -99.0f;
    }
    float Card(int32_t query, int32_t status = 0)
    {
        auto* value = Read<gcValMemCardStatus>([&](W& w) { ValueWriter::MemCardStatusNode(w, query, status); });
        EXPECT_NE(value, nullptr);
        return value ? value->Evaluate() : -99.0f;
    }

    static constexpr cGUID kFirst{0x21, 0x1};
    static constexpr cGUID kSecond{0x21, 0x2};
    cDynamicMemPool m_gamePool{"save game", 256 * 1024, 0};
    gcGame* m_game = nullptr;

private:
    bool m_autoSave = true;
    int32_t m_status = 0;
};

// Two listed profiles (numbers 3 and 7), profile slot 0 with three save
// games: a save on the second map, a corrupt checkpoint, and a save on a map
// the game does not list.
TEST_F(SaveValuesTest, ListingsAnswerTheirModes)
{
    gcGameSettings& settings = Game(1)->GetSettings();
    gcProfileHeader* a = settings.GetListedProfile(0);
    a->m_nNumber = 3;
    a->m_fVariables[0] = 1.5f;
    a->m_fVariables[1] = 2.5f;
    a->m_timePlayed = cTimeValue(1200);
    gcProfileHeader* b = settings.GetListedProfile(1);
    b->m_nNumber = 7;
    b->m_bCorrupt = true;
    settings.SetProfileListing(2, 1);
    gcSaveGameHeader first;
    // The slot number differs from the header's place in the listing (0), so mode 19 answering 4
    // shows that it returns the stored slot and not the index.
    first.m_nSlot = 4;
    first.m_map = kSecond;
    first.m_fVariables[1] = 9.0f;
    first.m_timePlayed = cTimeValue(300);
    gcSaveGameHeader corrupt;
    corrupt.m_bCheckpoint = true;
    corrupt.m_bCorrupt = true;
    corrupt.m_nSlot = 5;
    gcSaveGameHeader stray;
    // Mode 22 answers a map's index in the game's list: 1 for kSecond, and -1 for this one, which
    // the list does not hold.
    stray.m_map = cGUID(0x99, 0x9);
    settings.GetProfile(0)->SetSaveGameListing({first, corrupt, stray}, 2);
    settings.SetCapture(0, true);

    struct Case
    {
        int32_t mode;
        float a, b, c;
        float result;
    };
    // Modes 6 to 9 take B as a place in the profile listing, modes 10 to 14 as a profile number: B
    // = 1 and B = 7 both reach the corrupt profile. Modes 19 to 24 take C as a place in the save
    // listing. Times come out divided by 600, so 1200 reads 2 and 300 reads 0.5. Modes 0, 5, 15
    // and 18 have tests of their own below.
    const Case cases[] = {
        {1, 0, 0, 0, 1.0f},    {1, 0, 0, 1, 0.0f},     {1, 0, 0, 99, 0.0f},    {1, 0, 0, -1, 0.0f},
        {2, 0, 0, 0, 1.0f},    {3, 0, 0, 0, 2.0f},     {4, 0, 0, 0, 100.0f},
        {6, 0, 0, 0, 3.0f},    {6, 0, 100, 0, -1.0f},  {6, 0, -1, 0, -1.0f},   {6, 0, 99, 0, 0.0f},
        {7, 0, 1, 0, 1.0f},    {7, 0, 100, 0, 0.0f},   {8, 1, 0, 0, 2.5f},     {8, 2, 0, 0, 0.0f},
        {8, -1, 0, 0, 0.0f},   {9, 0, 0, 0, 2.0f},     {9, 0, 100, 0, 0.0f},
        {10, 0, 7, 0, 1.0f},   {10, 0, 8, 0, 0.0f},    {11, 0, 7, 0, 1.0f},    {11, 0, 8, 0, -1.0f},
        {12, 0, 7, 0, 1.0f},   {12, 0, 3, 0, 0.0f},    {13, 0, 3, 0, 1.5f},    {13, 2, 3, 0, 0.0f},
        {14, 0, 3, 0, 2.0f},   {14, 0, 8, 0, 0.0f},
        {16, 0, 0, 0, 2.0f},   {16, 0, 1, 0, 0.0f},    {17, 0, 0, 0, 2.0f},
        {19, 0, 0, 0, 4.0f},   {19, 0, 0, 3, -1.0f},   {19, 0, 0, -1, -1.0f},  {19, 0, 5, 0, 0.0f},
        {20, 0, 0, 1, 1.0f},   {21, 0, 0, 1, 1.0f},    {21, 0, 0, 3, 0.0f},
        {22, 0, 0, 0, 1.0f},   {22, 0, 0, 1, -1.0f},   {22, 0, 0, 2, -1.0f},   {22, 0, 0, 3, -1.0f},
        {23, 1, 0, 0, 9.0f},   {23, 2, 0, 0, 0.0f},    {24, 0, 0, 0, 0.5f},    {24, 0, 0, 7, 0.0f},
        {25, 0, 0, 0, 0.0f},   {-1, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Save(c.mode, c.a, c.b, c.c), c.result)
            << "mode " << c.mode << " A " << c.a << " B " << c.b << " C " << c.c;
}

TEST_F(SaveValuesTest, ProfileModesNeedAProfile)
{
    Game(0);
    // Modes 19 and 22 answer -1 for a bad save index, yet 0 here: the missing profile is what
    // decides.
    for (int32_t mode : {16, 17, 19, 20, 21, 22, 23, 24})
        EXPECT_EQ(Save(mode, 0, 0, 0), 0.0f) << "mode " << mode << " with an empty profile list";
    delete m_game;
    // TearDown deletes m_game again, so the pointer has to be null by then.
    m_game = nullptr;
    EXPECT_EQ(Save(3, 0, 0, 0), 0.0f) << "no game";
    EXPECT_EQ(Save(6, 0, 0, 0), 0.0f) << "no game";
}

TEST_F(SaveValuesTest, ABusySaveThreadHidesAllButTheAutoSaveAndBusyFlags)
{
    gcGameSettings& settings = Game(1)->GetSettings();
    settings.GetListedProfile(0)->m_nNumber = 3;
    settings.SetProfileListing(1, 0);
    eMemCard::s_bAutoSaveEnabled = true;
    eMemCard::s_status = 0;
    // These two answers are non-zero while the thread is idle, so the zeros below come from the
    // busy flag and not from missing data.
    ASSERT_EQ(Save(3, 0, 0, 0), 1.0f);
    ASSERT_EQ(Card(4), 131072.0f);
    EXPECT_EQ(Card(6), 0.0f);

    gcBackgroundSave::Get()->SetBusy(true);
    EXPECT_EQ(Save(0, 0, 0, 0), 1.0f);
    for (int32_t mode = 1; mode <= 24; ++mode)
        EXPECT_EQ(Save(mode, 0, 0, 0), 0.0f) << "mode " << mode;
    // The same operands give -1 when the thread is idle, so the busy check comes before the range
    // check.
    EXPECT_EQ(Save(6, 0, 100, 0), 0.0f) << "not even the out-of-range answer";
    EXPECT_EQ(Card(6), 1.0f);
    for (int32_t query : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(Card(query), 0.0f) << "query " << query;
    gcBackgroundSave::Get()->SetBusy(false);
    eMemCard::s_bAutoSaveEnabled = false;
    // Mode 0 follows the auto-save flag itself: 1 above although the thread was busy, 0 now
    // although it is idle.
    EXPECT_EQ(Save(0, 0, 0, 0), 0.0f);
}

TEST_F(SaveValuesTest, StorageAnswersOnThisConsole)
{
    // The order of the calls matters. Query 0 compares its operand with this status, and query 1
    // resets the status to 0, so the same Card(0, 0) answers 0 before query 1 and 1 after it.
    eMemCard::s_status = 4;
    EXPECT_EQ(Card(0, 4), 1.0f);
    EXPECT_EQ(Card(0, 0), 0.0f);
    EXPECT_EQ(Card(1), 1.0f);
    EXPECT_EQ(eMemCard::s_status, 0) << "presence clears the status";
    EXPECT_EQ(Card(0, 0), 1.0f);
    EXPECT_EQ(Card(2), 0.0f);
    EXPECT_EQ(Card(5), 0.0f);
    EXPECT_EQ(Card(4), 131072.0f);
    EXPECT_EQ(Card(3), static_cast<float>(eMemCard::GetCardFreeSpace()));
    EXPECT_EQ(Card(7), 0.0f);
    EXPECT_EQ(Card(-1), 0.0f);
}

// The space questions ask the storage about the profile file "0" + number
// + "00000" and the save file "1" + number + slot in five digits, of the
// configuration's profile-data and work-buffer sizes.
TEST_F(SaveValuesTest, SpaceQuestionsAskTheStorage)
{
    // Declared first so that the temporary storage is in place before Initialize runs and stays
    // until the test ends.
    TempFlash flash;
    ASSERT_TRUE(eMemCard::Initialize());
    const std::string home = eMemCardPlatform::s_sHomeDir;
    Game(0);
    const int saveSize = eMemCard::GetSaveSize(114688) + eMemCard::GetSaveSize(4096);
    EXPECT_EQ(Save(15, 0, 0, 0), static_cast<float>(saveSize));
    // The figure of 13 (10 + 3) includes blocks for a banner still to be written, so it is checked
    // only when there is none yet.
    if (!eMemCardPlatform::s_bBannerExists)
    {
        EXPECT_EQ(saveSize, 13) << "10 and 3 blocks with the banner's two";
    }

    NANDHostSetFreeSpace(100, 100);
    EXPECT_EQ(Save(5, 0, 3, 0), 0.0f) << "a new profile file fits";
    EXPECT_EQ(Save(18, 0, 3, 2), 0.0f) << "a new save file fits";
    NANDHostSetFreeSpace(0, 0);
    EXPECT_EQ(Save(5, 0, 3, 0), 1.0f) << "one cluster for the profile file";
    // A space question that finds too little room also leaves its mark on the shared card status.
    EXPECT_EQ(eMemCard::s_status, 4);
    EXPECT_EQ(Save(18, 0, 3, 2), 2.0f) << "two clusters for the save file";
    // Profile 3 is written in two digits: "0" + "03" + "00000" here, and "1" + "03" + "00002" for
    // slot 2 of the save file. With no free space left, only finding these files can turn the
    // answers into 0.
    flash.Write(home + "/00300000.SAV", {1, 2, 3});
    flash.Write(home + "/10300002.SAV", {1, 2, 3});
    EXPECT_EQ(Save(5, 7, 3, 0), 0.0f) << "the profile file exists";
    EXPECT_EQ(Save(18, 7, 3, 2), 0.0f) << "the save file exists";
    EXPECT_EQ(Save(18, 0, 3, 1), 2.0f) << "another slot";
    EXPECT_EQ(Save(18, 0, -3, 1), 2.0f) << "a negative number names no file";

    // A busy save thread: the storage is not asked.
    gcBackgroundSave::Get()->SetBusy(true);
    // The same question answered 2 just above, so this 0 is due to the busy flag alone.
    EXPECT_EQ(Save(18, 0, 3, 1), 0.0f);
    EXPECT_EQ(Save(15, 0, 0, 0), 0.0f);
    gcBackgroundSave::Get()->SetBusy(false);
}

TEST_F(SaveValuesTest, OnlyTheirOwnVersionsRead)
{
    auto* save = Read<gcValSaveGame>([](W& w) { ValueWriter::SaveGameNode(w, 3, {}, {}, {}); });
    auto* card = Read<gcValMemCardStatus>([](W& w) { ValueWriter::MemCardStatusNode(w, 4, 0); });
    ASSERT_TRUE(save && card);
    // The refused blocks carry mode 9, and query 1 in the loop below. The getters at the end still
    // give 3 and 4, so a refused version leaves the earlier values in place.
    for (uint32_t wrong : {3u, 5u})
        EXPECT_FALSE(ReadAgain(*save, [&](W& w) { ValueWriter::SaveGameNode(w, 9, {}, {}, {}, wrong); }));
    for (uint32_t wrong : {1u, 3u})
        EXPECT_FALSE(ReadAgain(*card, [&](W& w) { ValueWriter::MemCardStatusNode(w, 1, 0, wrong); }));
    EXPECT_EQ(save->GetMode(), 3);
    EXPECT_EQ(card->GetQuery(), 4);
}
} // namespace
