// Scripts' persistence requests against the real settings, profiles and
// storage: what a network client may not ask for, which operations need a
// profile, the order the operands are read in, file numbers and slots that
// make no file name, a busy save thread, and the work each operation hands on.
#include "game/action/gcDoSaveGameOp.h"
#include "game/net/gcNetGame.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/save/ProfileFileFixture.h"
#include "tests/support/TestActionDoubles.h"
#include "tests/support/TestStringValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace gcSaveGameOpTestNs
{
using Operand = std::optional<float>;
using Op = gcDoSaveGameOp;

class SaveGameOpTest : public ProfileFileFixture
{
protected:
    void Adjust(GameFiles::Settings& s) override
    {
        s.saveGames = 4;
        s.captureBuffers = 2;
    }
    void SetUp() override
    {
        ProfileFileFixture::SetUp();
        m_autoSave = eMemCard::s_bAutoSaveEnabled;
        cTestRecordLValue::s_log.clear();
        EventProbe::Take();
    }
    void TearDown() override
    {
        for (gcDoSaveGameOp* action : m_actions)
            delete action;
        gcNetGame::s_nFlags = 0;
        eMemCard::s_bAutoSaveEnabled = m_autoSave;
        ProfileFileFixture::TearDown();
    }

    // A save action of op whose present operands (1 to 4) are recording
    // values named a to d.
    gcDoSaveGameOp* Action(int32_t op, Operand o1 = {}, Operand o2 = {}, Operand o3 = {}, Operand o4 = {})
    {
        auto* action = New<gcDoSaveGameOp>();
        m_actions.push_back(action);
        action->SetOperation(op);
        const Operand operands[] = {o1, o2, o3, o4};
        for (int i = 0; i < 4; ++i)
            if (operands[i])
                action->GetOperand(i + 1).SetValue(
                    RefBuild::RecordLValue(Pool(), static_cast<char>('a' + i), *operands[i]));
        return action;
    }
    float Run(int32_t op, Operand o1 = {}, Operand o2 = {}, Operand o3 = {}, Operand o4 = {})
    {
        return Action(op, o1, o2, o3, o4)->Evaluate();
    }
    static std::string Evaluated()
    {
        std::string log;
        log.swap(cTestRecordLValue::s_log);
        return log;
    }
    static std::string ProfileFile(int number)
    {
        char name[16];
        std::snprintf(name, sizeof name, "0%02i00000", number);
        return name;
    }
    static std::string SaveGameFile(int profileSlot, int slot)
    {
        char name[16];
        std::snprintf(name, sizeof name, "1%02i%05i", profileSlot, slot);
        return name;
    }
    // Fills capture buffer i as a capture would and marks it captured.
    void Captured(int i)
    {
        cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(i);
        std::fill(buffer.GetData(), buffer.GetData() + buffer.GetSize(), uint8_t{0x3C});
        gcSaveGameHeader header;
        header.m_bCheckpoint = true;
        header.m_nSlot = -1;
        header.Store(buffer.GetData());
        Settings().SetCapture(i, true);
    }

private:
    std::vector<gcDoSaveGameOp*> m_actions;
    bool m_autoSave = true;
};

// On a network client the operations that capture, restore or clear game
// state, or go through a capture buffer, are refused before anything is
// read; the save-game operations without a buffer run there too. On the
// host they run.
TEST_F(SaveGameOpTest, ANetworkClientMayNotTouchTheGameState)
{
    Captured(0);
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    for (int32_t op : {Op::kCapture, Op::kRestore, Op::kCaptureClearAll, Op::kCaptureClear, Op::kSaveGameSaveCapture,
                       Op::kSaveGameSaveCaptureOverwrite, Op::kSaveGameLoadCapture})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Run(op, 0, 0, 1, 0), 0.0f);
        EXPECT_EQ(Evaluated(), "");
        EXPECT_FALSE(save->IsBusy());
        EXPECT_EQ(Settings().GetRequestFlags(), 0u);
    }
    EXPECT_FALSE(FileExists(SaveGameFile(0, 1)));

    EXPECT_EQ(Run(Op::kSaveGameSave, 0, 0, 1), 1.0f);
    EXPECT_EQ(Evaluated(), "b? c? a?");
    Complete();
    EXPECT_TRUE(FileExists(SaveGameFile(0, 1)));
    EXPECT_EQ(Run(Op::kSaveGameSaveOverwrite, 0, 0, 1), 1.0f);
    Complete();
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_EQ(Run(Op::kSaveGameLoad, 0, 0, 1), 1.0f);
    Complete();
    EXPECT_EQ(eMemCard::s_status, 0);

    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    EXPECT_EQ(Run(Op::kRestore, {}, {}, {}, 0), 1.0f);
    EXPECT_EQ(Settings().GetRequestFlags(), gcGameSettings::kRequestRestore);
    EXPECT_EQ(Settings().GetSelectedCapture(), 0);
    Settings().SetRequestFlags(0);
    EXPECT_EQ(Run(Op::kSaveGameSaveCapture, 0, 0, 2, 0), 1.0f);
    Complete();
    EXPECT_TRUE(FileExists(SaveGameFile(0, 2)));
}

// Operand 2 names the profile of the profile operations: a slot outside the
// profiles, or an empty operand while there is none, refuses the operation
// with nothing else read or asked.
TEST_F(SaveGameOpTest, ProfileOperationsNeedTheProfileOperandTwoNames)
{
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileReset), "reset");
    const int32_t profileOps[] = {4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    Captured(0);
    for (float slot : {-1.0f, 2.0f, 1e9f})
    {
        for (int32_t op : profileOps)
        {
            SCOPED_TRACE(std::to_string(op) + " profile " + std::to_string(slot));
            EXPECT_EQ(Run(op, 0, slot, 1, 0), 0.0f);
            EXPECT_EQ(Evaluated(), "b?");
            EXPECT_FALSE(save->IsBusy());
        }
    }
    EXPECT_EQ(EventProbe::Take(), "");
    // Slot 1.9 is profile 1.
    EXPECT_EQ(Run(Op::kProfileReset, {}, 1.9f), 1.0f);
    EXPECT_EQ(EventProbe::Take(), "reset - - 0.00 0.00");

    Settings().SetNumProfiles(0);
    Evaluated();
    for (int32_t op : profileOps)
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Run(op, 0, {}, 1, 0), 0.0f);
        EXPECT_EQ(Evaluated(), "");
        EXPECT_FALSE(save->IsBusy());
    }
    EXPECT_EQ(EventProbe::Take(), "");
    EXPECT_FALSE(FileExists(ProfileFile(1)));
}

// Op codes outside 0-25 do nothing, read nothing and count as done.
TEST_F(SaveGameOpTest, OpCodesOutsideTheTableAnswerOneAndDoNothing)
{
    for (int32_t op : {26, -1, 1000, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Run(op, 0, 0, 1, 0), 1.0f);
        EXPECT_EQ(Evaluated(), "");
        EXPECT_FALSE(save->IsBusy());
        EXPECT_EQ(Settings().GetRequestFlags(), 0u);
    }
}

// Operand 2 is read first where it names the profile (or the group), then
// operands 4, 3 and 1, only those the operation uses.
TEST_F(SaveGameOpTest, OperandsAreReadInTheirOrderAndOnlyWhenUsed)
{
    Captured(0);
    struct Case
    {
        int32_t op;
        const char* read;
    };
    const Case cases[] = {
        {Op::kCapture, "d?"},           {Op::kRestore, "d?"},
        {Op::kCaptureClearAll, ""},      {Op::kCaptureClear, "c? b?"},
        {Op::kProfileSave, "b? c? a?"},  {Op::kProfileLoad, "b? c? a?"},
        {Op::kProfileReset, "b?"},       {Op::kProfileResetSaveGame, "b?"},
        {Op::kProfileList, "a?"},        {Op::kProfileDelete, "c? a?"},
        {Op::kSaveGameSaveCapture, "b? d? c? a?"}, {Op::kSaveGameLoadCapture, "b? d? c? a?"},
        {Op::kSaveGameSave, "b? c? a?"}, {Op::kSaveGameList, "b? a?"},
        {Op::kSaveGameDelete, "b? c? a?"}, {Op::kSetAutoSave, "c?"},
        {Op::kDeleteList, "a?"},         {Op::kMemCardReset, ""},
        {Op::kFormat, ""},               {Op::kProfileListClear, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.op);
        Run(c.op, 0, 0, 1, 0);
        EXPECT_EQ(Evaluated(), c.read);
        Complete();
        Settings().SetRequestFlags(0);
    }
}

// A profile file number outside 0-99 or a save-game slot outside 0-99999
// would make a name that another file owns or that overflows its buffer:
// refused with 0.0 before any service is asked. The last numbers that fit
// work.
TEST_F(SaveGameOpTest, NumbersThatMakeNoFileNameAreRefusedBeforeTheServicesAreAsked)
{
    Captured(0);
    for (int32_t op : {Op::kProfileSave, Op::kProfileSaveOverwrite, Op::kProfileLoad, Op::kProfileDelete,
                       Op::kProfileDeleteFlagged})
    {
        for (float number : {-1.0f, 100.0f, 1e10f})
        {
            SCOPED_TRACE(std::to_string(op) + " file " + std::to_string(number));
            EXPECT_EQ(Run(op, 0, 0, number), 0.0f);
            EXPECT_FALSE(save->IsBusy());
        }
    }
    for (int32_t op : {12, 13, 14, 15, 16, 17, 19, 20})
    {
        for (float slot : {-1.0f, 100000.0f, -1e10f})
        {
            SCOPED_TRACE(std::to_string(op) + " slot " + std::to_string(slot));
            EXPECT_EQ(Run(op, 0, 0, slot, 0), 0.0f);
            EXPECT_FALSE(save->IsBusy());
        }
    }
    for (const std::string& name : {ProfileFile(0), ProfileFile(1), SaveGameFile(0, 0), SaveGameFile(0, 1)})
        EXPECT_FALSE(FileExists(name)) << name;

    EXPECT_EQ(Run(Op::kProfileSaveOverwrite, 0, 0, 99), 1.0f);
    Complete();
    EXPECT_TRUE(FileExists(ProfileFile(99)));
    // (A profile keeps fewer save games than that, so only a load or a
    // delete gets as far as the storage.)
    EXPECT_EQ(Run(Op::kSaveGameLoad, 0, 1, 99999), 1.0f);
    EXPECT_STREQ(save->GetParams().name, SaveGameFile(1, 99999).c_str());
    Complete();
    EXPECT_EQ(Run(Op::kProfileDelete, 0, {}, 0), 1.0f);
    Complete();
}

// The save thread does one operation at a time: a request while it works
// is dropped, which the action answers with 0.0; the first still completes.
// Held busy, every operation for the thread answers 0.0 and the others run.
TEST_F(SaveGameOpTest, ARequestTheBusySaveThreadDropsAnswersZero)
{
    ASSERT_EQ(Run(Op::kProfileSaveOverwrite, 0, 0, 3), 1.0f);
    ASSERT_TRUE(save->IsBusy()) << "the OS time stands still, so the save waits for its minimum time";
    EXPECT_EQ(Run(Op::kProfileSaveOverwrite, 0, 1, 4), 0.0f);
    EXPECT_EQ(Run(Op::kSaveGameSave, 0, 0, 1), 0.0f);
    Complete();
    EXPECT_TRUE(FileExists(ProfileFile(3)));
    EXPECT_FALSE(FileExists(ProfileFile(4)));
    EXPECT_FALSE(FileExists(SaveGameFile(0, 1)));

    Captured(0);
    save->SetBusy(true);
    for (int32_t op : {4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Run(op, 0, 0, 1, 0), 0.0f);
    }
    for (int32_t op : {1, 2, 3, 7, 8, 21, 23, 25})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Run(op, 0, 0, 1, 0), 1.0f);
    }
    save->SetBusy(false);
    EXPECT_FALSE(FileExists(ProfileFile(1)));
    EXPECT_FALSE(FileExists(SaveGameFile(0, 1)));
}

// Each operation reaches its service: profiles saved with their texts,
// listed, loaded into another profile and deleted; save games of the
// variables and of a capture buffer saved, listed and deleted; resets with
// their events; the auto-save switch; the storage housekeeping.
TEST_F(SaveGameOpTest, EachOperationHandsItsWorkToTheServices)
{
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileReset), "reset");
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileLoaded), "loaded");
    profile->SetVariable(Value(scores, 0), 42.0f);

    gcDoSaveGameOp* named = Action(Op::kProfileSave, 0, 0, 7);
    cTestFixedString* text = RefBuild::FixedString(Pool(), u"Chapter One");
    named->SetText1(text);
    ASSERT_EQ(named->Evaluate(), 1.0f);
    EXPECT_EQ(std::u16string(save->GetText(0)), u"Chapter One");
    EXPECT_EQ(text->lastLength, gcBackgroundSave::kTextLength);
    EXPECT_EQ(std::u16string(save->GetText(1)), u"");
    Complete();
    ASSERT_TRUE(FileExists(ProfileFile(7)));

    EXPECT_EQ(Run(Op::kProfileList, 0), 1.0f);
    Complete();
    ASSERT_EQ(Settings().ProfileGetCount(), 1);
    EXPECT_EQ(Settings().GetListedProfile(0)->m_nNumber, 7);
    EXPECT_EQ(Run(Op::kProfileListClear), 1.0f);
    EXPECT_EQ(Settings().ProfileGetCount(), 0);

    EXPECT_EQ(Run(Op::kProfileLoad, 0, 1, 7), 1.0f);
    Complete();
    EXPECT_EQ(Settings().GetProfile(1)->GetVariable(Value(scores, 0)), 42.0f);
    EXPECT_EQ(EventProbe::Take(), "reset - - 0.00 0.00 | loaded - - 1.00 0.00");

    EXPECT_EQ(Run(Op::kProfileDeleteFlagged, 0, {}, 7), 1.0f);
    Complete();
    EXPECT_FALSE(FileExists(ProfileFile(7)));

    // Save games of profile 1: the variables in slot 2, capture buffer 1 in
    // slot 3; the listing holds both, a delete takes one away.
    Captured(1);
    EXPECT_EQ(Run(Op::kSaveGameSave, 0, 1, 2), 1.0f);
    Complete();
    EXPECT_EQ(Run(Op::kSaveGameSaveCapture, 0, 1, 3, 1), 1.0f);
    Complete();
    EXPECT_TRUE(FileExists(SaveGameFile(1, 2)));
    EXPECT_TRUE(FileExists(SaveGameFile(1, 3)));
    EXPECT_EQ(Run(Op::kSaveGameList, 0, 1), 1.0f);
    Complete();
    gcProfile* second = Settings().GetProfile(1);
    ASSERT_EQ(second->GetNumListedSaveGames(), 2);
    EXPECT_EQ(Run(Op::kSaveGameDelete, 0, 1, 2), 1.0f);
    Complete();
    EXPECT_FALSE(FileExists(SaveGameFile(1, 2)));
    EXPECT_TRUE(FileExists(SaveGameFile(1, 3)));
    EXPECT_EQ(second->GetNumListedSaveGames(), 1);
    // Loading slot 3 back into capture buffer 0.
    Settings().SetCapture(0, false);
    EXPECT_EQ(Run(Op::kSaveGameLoadCapture, 0, 1, 3, 0), 1.0f);
    Complete();
    EXPECT_TRUE(Settings().HasCapture(0));

    EXPECT_EQ(Run(Op::kProfileResetSaveGame, {}, 0), 1.0f);
    EXPECT_EQ(EventProbe::Take(), "reset - - 1.00 0.00");

    // A restore request needs a captured buffer.
    Settings().SetCapture(1, false);
    EXPECT_EQ(Run(Op::kRestore, {}, {}, {}, 1), 1.0f);
    EXPECT_EQ(Settings().GetRequestFlags(), 0u);
    EXPECT_EQ(Run(Op::kRestore, {}, {}, {}, 0), 1.0f);
    EXPECT_EQ(Settings().GetRequestFlags(), gcGameSettings::kRequestRestore);
    Settings().SetRequestFlags(0);

    EXPECT_EQ(Run(Op::kDeleteList, 0), 1.0f);
    Complete();
    EXPECT_EQ(Run(Op::kFormat), 1.0f);
    Complete();
    EXPECT_EQ(Run(Op::kMemCardReset), 1.0f);
}

// Operand 3, truncated, switches auto-save: 0.5 is off, -1 on.
TEST_F(SaveGameOpTest, AutoSaveFollowsOperandThreeTruncated)
{
    struct Case
    {
        Operand value;
        bool on;
    };
    for (const Case& c : {Case{0.5f, false}, Case{-1.0f, true}, Case{2.0f, true}, Case{-0.9f, false},
                          Case{std::nullopt, false}, Case{1.0f, true}})
    {
        SCOPED_TRACE(c.value ? std::to_string(*c.value) : "empty");
        eMemCard::s_bAutoSaveEnabled = !c.on;
        EXPECT_EQ(Run(Op::kSetAutoSave, {}, {}, c.value), 1.0f);
        EXPECT_EQ(eMemCard::s_bAutoSaveEnabled, c.on);
    }
}
} // namespace gcSaveGameOpTestNs
