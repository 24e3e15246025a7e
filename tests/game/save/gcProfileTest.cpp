// Profiles: variables addressed by enumeration value (profile sets before
// save-game sets, unusable keys and indices past a set), string variables
// and their 255-character room, the reset and its event, the controller of
// a slot, string sections of a stream, and copies.
#include "core/cInStream.h"
#include "core/cListSubscriber.h"
#include "core/cOutStream.h"
#include "game/ref/gcStringTable.h"
#include "game/save/gcProfile.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/save/SettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tEntry = cSubHandleT<cEnumerationEntry>;

class ProfileTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        scores = MakeEnumeration("Scores", {"best", "last", "total"});
        shared = MakeEnumeration("Shared", {"x", "y"});
        names = MakeEnumeration("Names", {"nick", "motto"});
        unused = MakeEnumeration("Unused", {"u"});
        gcGameSettings& settings = Settings();
        scoreSet = AddFloatSet(settings.GetProfileFloatSets(), scores, {1, 2, 3});
        AddFloatSet(settings.GetProfileFloatSets(), shared, {10, 20});
        AddFloatSet(settings.GetSaveGameFloatSets(), shared, {-1, -2});
        nameSet = AddStringSet(settings.GetProfileStringSets(), names);
        AddStringSet(settings.GetSaveGameStringSets(), shared);
        settings.SetNumProfiles(2);
        settings.Reset(GamePool(), false);
        profile = settings.GetProfile(0);
        ASSERT_NE(profile, nullptr);
    }

    cEnumeration* scores = nullptr;
    cEnumeration* shared = nullptr;
    cEnumeration* names = nullptr;
    cEnumeration* unused = nullptr;
    gcFloatSet* scoreSet = nullptr;
    gcStringSet* nameSet = nullptr;
    gcProfile* profile = nullptr;
};

// Keys that name no variable: no enumeration, no entry, an entry the
// enumeration does not know, an enumeration no set uses. Reads give 0.0 or
// leave the buffer, writes change nothing.
TEST_F(ProfileTest, UnusableKeysNameNoVariable)
{
    const cEnumerationValue keys[] = {
        cEnumerationValue(),
        cEnumerationValue(scores, tEntry()),
        cEnumerationValue(scores, tEntry(0x20009)),
        Value(unused, 0),
    };
    for (const cEnumerationValue& key : keys)
    {
        SCOPED_TRACE(static_cast<uint32_t>(key.GetSubHandle()));
        EXPECT_EQ(profile->GetVariable(key), 0.0f);
        profile->SetVariable(key, 99.0f);
        char16_t buffer[4] = {u'a', u'b', u'c', u'd'};
        profile->GetString(key, buffer, 4);
        EXPECT_EQ(std::u16string(buffer, 4), u"abcd");
        profile->SetString(key, u"zz");
    }
    EXPECT_EQ(profile->GetVariable(Value(scores, 0)), 1.0f);
    EXPECT_EQ(profile->GetVariable(Value(scores, 2)), 3.0f);
    char16_t buffer[8] = {};
    profile->GetString(Value(names, 0), buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"");
}

// A profile set hides a save-game set of the same enumeration, for reads
// and writes alike; the save-game variable stays as it was.
TEST_F(ProfileTest, AProfileSetHidesASaveGameSetOfTheSameEnumeration)
{
    EXPECT_EQ(profile->GetVariable(Value(shared, 1)), 20.0f);
    profile->SetVariable(Value(shared, 1), 5.0f);
    EXPECT_EQ(profile->GetVariable(Value(shared, 1)), 5.0f);
    EXPECT_EQ(profile->GetFloatVariables()[1][1], 5.0f);
    EXPECT_EQ(profile->GetSaveGameFloatVariables()[0][1], -2.0f);
    // Without a profile string set of that enumeration the save-game one answers.
    profile->SetString(Value(shared, 0), u"saved");
    char16_t buffer[16] = {};
    profile->GetString(Value(shared, 0), buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"saved");
    EXPECT_EQ(std::u16string(profile->GetSaveGameStringVariables()[0][0].Get()), u"saved");
    EXPECT_EQ(profile->GetStoredChecksum(), 0u) << "setters leave the stored checksum";
}

// The buffer gets at most its length - 1 characters and a terminator; a
// stored text keeps 255 characters.
TEST_F(ProfileTest, StringsFitTheBufferAndTheirRoom)
{
    profile->SetString(Value(names, 1), u"Onward");
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    profile->GetString(Value(names, 1), small, 4);
    EXPECT_EQ(std::u16string(small, 4), std::u16string(u"Onw\0", 4));

    const std::u16string longText(300, u'q');
    profile->SetString(Value(names, 0), longText.c_str());
    char16_t room[gcProfile::kStringLength + 10];
    profile->GetString(Value(names, 0), room, gcProfile::kStringLength + 10);
    EXPECT_EQ(std::u16string(room), std::u16string(255, u'q'));
}

// The variables are copies of the sets at the last reset: an entry past a
// set that shrank since reads 0.0 and writes nothing; the reset rebuilds
// them from the sets as they are.
TEST_F(ProfileTest, AnEntryPastAShrunkenSetIsNoVariable)
{
    scoreSet->SetSize(1);
    profile->Reset(false);
    ASSERT_EQ(profile->GetFloatVariables()[0].GetSize(), 1);
    EXPECT_EQ(profile->GetVariable(Value(scores, 0)), 1.0f);
    EXPECT_EQ(profile->GetVariable(Value(scores, 2)), 0.0f);
    profile->SetVariable(Value(scores, 2), 8.0f);
    EXPECT_EQ(profile->GetFloatVariables()[0].GetSize(), 1);
    EXPECT_EQ(profile->GetVariable(Value(scores, 2)), 0.0f);

    nameSet->SetSize(1);
    profile->Reset(false);
    char16_t buffer[4] = {u'k', 0, 0, 0};
    profile->SetString(Value(names, 1), u"no");
    profile->GetString(Value(names, 1), buffer, 4);
    EXPECT_EQ(buffer[0], u'k');
}

// Reset: rumble on for the slot's controller, player 0's time played 0, the
// variables rebuilt, the checksum 0; the event only when asked, with 0.0.
TEST_F(ProfileTest, ResetRebuildsAndNotifiesOnlyWhenAsked)
{
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileReset), "reset");
    gcPlayer::Get(0)->SetController(1);
    eInputJoystick::SetRumbleEnabled(1, false);
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(900));
    profile->SetVariable(Value(scores, 0), 50.0f);
    profile->SetStoredChecksum(0x1234);

    profile->Reset(false);
    EXPECT_EQ(EventProbe::Take(), "");
    EXPECT_TRUE(eInputJoystick::s_state[1].rumbleEnabled);
    EXPECT_EQ(gcPlayer::Get(0)->GetPlayTime(), cTimeValue(0));
    EXPECT_EQ(profile->GetVariable(Value(scores, 0)), 1.0f);
    EXPECT_EQ(profile->GetStoredChecksum(), 0u);

    profile->Reset(true);
    EXPECT_EQ(EventProbe::Take(), "reset - - 0.00 0.00");
}

// The controller of the player whose number is the slot; none beyond the
// eight players and for a profile outside the slots.
TEST_F(ProfileTest, TheControllerIsTheSlotsPlayers)
{
    gcGameSettings& settings = Settings();
    settings.SetNumProfiles(gcPlayer::kNumPlayers + 1);
    settings.Reset(GamePool(), false);
    gcPlayer::Get(0)->SetController(-1); // a game run in this process may have bound one
    gcPlayer::Get(1)->SetController(3);
    EXPECT_EQ(settings.GetProfile(1)->GetControllerId(), 3);
    EXPECT_EQ(settings.GetProfile(0)->GetControllerId(), -1);
    EXPECT_EQ(settings.GetProfile(gcPlayer::kNumPlayers)->GetControllerId(), -1);
    auto* loose = static_cast<gcProfile*>(gcProfile::New(GamePool(), nullptr));
    EXPECT_EQ(loose->GetControllerId(), -1);
    EXPECT_EQ(loose->GetVariable(Value(scores, 0)), 0.0f) << "no settings, no variables";
    delete loose;
    gcPlayer::Get(1)->SetController(-1);
}

// A string section: the string lands where both indices are inside the
// arrays; the rest is read and dropped, and reading goes on after it.
TEST_F(ProfileTest, AStringSectionFillsOnlyThePresentArrays)
{
    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    auto text = [&](const std::u16string& s) {
        out.Write(static_cast<unsigned>(s.size()), 16, true);
        for (char16_t c : s)
            out.Write(static_cast<unsigned>(c), 16, false);
    };
    out.Write(3, 32, true); // arrays: the one present, then two beyond
    out.Write(3, 32, true); // the names set has two strings
    text(u"Ann");
    text(u"Go");
    text(u"dropped");
    out.Write(1, 32, true);
    text(u"beyond");
    out.Write(0, 32, true);
    out.Write(0x5A, 8, false);
    ASSERT_FALSE(out.HasBufferOverflowed());

    cInStream in(bytes, static_cast<int>(out.NumBytesWritten()));
    gcProfile::ReadStrings(in, profile->GetStringVariables());
    int marker = 0;
    in.Read(marker, 8, false);
    EXPECT_EQ(marker, 0x5A);
    char16_t buffer[16] = {};
    profile->GetString(Value(names, 0), buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"Ann");
    profile->GetString(Value(names, 1), buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"Go");

    // A section cut short stops without reading past the data.
    cInStream cut(bytes, 3);
    gcProfile::ReadStrings(cut, profile->GetStringVariables());
    EXPECT_TRUE(cut.HasOverrun());
}

// String variables start as the texts of their set's strings; a reference
// that names no string gives the empty text.
TEST_F(ProfileTest, StringVariablesStartAsTheSetsTexts)
{
    gcStringTable* table = Make<gcStringTable>("Texts");
    table->SetSize(1);
    table->Set(0, std::u16string(280, u'w').c_str());
    nameSet->Set(0, gcStringTableEntry(table, cSubHandleT<gcString>(table->GetSubObject(0)->GetSubHandleValue())));
    nameSet->Set(1, gcStringTableEntry(table, cSubHandleT<gcString>(0x70005)));
    profile->SetString(Value(names, 1), u"old");
    profile->Reset(false);
    char16_t buffer[gcProfile::kStringLength] = {};
    profile->GetString(Value(names, 0), buffer, gcProfile::kStringLength);
    EXPECT_EQ(std::u16string(buffer), std::u16string(255, u'w'));
    profile->GetString(Value(names, 1), buffer, gcProfile::kStringLength);
    EXPECT_EQ(std::u16string(buffer), u"");
}

// A copy holds the variables, checksum and headers of its source and shares
// its subscribers.
TEST_F(ProfileTest, ACopySharesTheSubscribers)
{
    class Listener : public cListSubscriber
    {
    public:
        int GetIndex(void*) const override { return -1; }
        void* GetItem(int) const override { return nullptr; }
        void SetItem(int, void*) override {}
        void AssignCopy(const cBase*) override {}
    } listener;
    profile->Subscribe(gcProfile::kSubscriptionSaveGames, &listener);
    profile->SetVariable(Value(scores, 1), 6.0f);
    profile->SetStoredChecksum(77);
    auto* copy = static_cast<gcProfile*>(profile->Copy(GamePool(), &Settings()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Profile1");
    EXPECT_EQ(copy->GetFloatVariables()[0][1], 6.0f);
    EXPECT_EQ(copy->GetStoredChecksum(), 77u);
    EXPECT_EQ(copy->GetSubscribers(gcProfile::kSubscriptionSaveGames), &listener);
    delete copy;
    EXPECT_EQ(profile->GetSubscribers(gcProfile::kSubscriptionSaveGames), &listener);
    cListSubscriber::UnlinkFromRing(profile->GetSubscribers(gcProfile::kSubscriptionSaveGames), &listener);
}

} // namespace
