// The values of the console, its users, the game settings and the loader:
// this console's fixed answers, the settings a profile guards, rumble, the
// time scale, and what the loader reports without a map.
#include "core/cBuildInfo.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "engine/platform/wii/eMovie.h"
#include "engine/platform/wii/eUser.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/value/gcValConsoleInfo.h"
#include "game/value/gcValGameSetting.h"
#include "game/value/gcValMapLoading.h"
#include "game/value/gcValNumber.h"
#include "game/value/gcValUserStatus.h"
#include "game/save/gcGameSettings.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/GameFiles.h"

#include <optional>

namespace
{
// Checks four script values by writing each one as a file block, reading it back through the
// fixture and then calling Evaluate, Set or a getter on the result. The settings and the answers
// they give live in process-wide statics, so SetUp saves the ones the tests change and TearDown
// puts them back. Game must run before a setting can find a profile, and the map loading queries
// also answer differently once it has. Blocks of a wrong version are read over a value that was
// already good, to show that it keeps its old contents.
class ConsoleValuesTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    cMemPool* NodePool() override { return Pool(); }

    void SetUp() override
    {
        ValueFixtureT<ReferenceFixture>::SetUp();
        // These statics outlive a single test, so their values are taken before the test body can
        // change them. Anything new that a test writes to needs a line here and its partner in
        // TearDown.
        m_updateTime = eConfigBase::s_updateTime;
        m_scale = gcConfig::s_fUpdateTimeScale;
        m_scaled = gcConfig::s_updateTimeScaled;
        m_volume = eMovie::s_fVolume;
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
        {
            m_rumble[i] = eInputJoystick::s_state[i].rumbleEnabled;
            m_controllers[i] = eInputJoystickPlatform::s_controllers[i];
        }
    }
    void TearDown() override
    {
        eConfigBase::s_updateTime = m_updateTime;
        gcConfig::s_fUpdateTimeScale = m_scale;
        gcConfig::s_updateTimeScaled = m_scaled;
        eMovie::s_fVolume = m_volume;
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
        {
            eInputJoystick::s_state[i].rumbleEnabled = m_rumble[i];
            eInputJoystickPlatform::s_controllers[i] = m_controllers[i];
        }
        // Player bindings are not saved like the rest: each player is simply left without a
        // controller, which is -1.
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::Get(i)->SetController(-1);
        // The game goes before the base teardown and while m_gamePool, a member of the fixture,
        // still exists. In a test that made no game the pointer is null and the delete does
        // nothing.
        delete m_game;
        ValueFixtureT<ReferenceFixture>::TearDown();
    }

    // The first operand is the number 3 in each node, so a test that reads 3.0 from GetValueA
    // knows the operand came from the block. The attached body and valueB stay empty unless a test
    // passes them.
    gcValConsoleInfo* Console(int32_t selector, uint32_t version = 4, const Body& attached = {},
                              const Body& valueB = {})
    {
        ValueWriter::ConsoleInfo info;
        info.version = version;
        info.selector = static_cast<uint32_t>(selector);
        info.valueA = Num(3);
        info.operand = attached;
        info.valueB = valueB;
        return Read<gcValConsoleInfo>([=](W& w) { ValueWriter::ConsoleInfoNode(w, info); });
    }
    // No profile writes an empty position body, which differs from position 0. An empty entry is
    // replaced by a default entry block, so the node has a block in that place either way.
    gcValGameSetting* Setting(std::optional<float> profile, int32_t setting, const Body& entry = {})
    {
        const Body position = profile ? Num(*profile) : Body();
        const Body key = entry ? entry : Body([](W& w) { RefWriter::EntryBlock(w, RefWriter::Entry{}); });
        return Read<gcValGameSetting>([=](W& w) { ValueWriter::GameSettingNode(w, position, setting, key); });
    }
    // A game with count empty profiles (none read from a file).
    gcGame* Game(int profiles)
    {
        // A second call would overwrite m_game and lose the first game, so a test that needs
        // another one must delete the old one first, as
        // SettingsWithoutAProfileReadZeroAndIgnoreWrites does.
        m_game = new (&m_gamePool) gcGame();
        // The count is set before Reset runs. Reset has to run again if the settings gain a
        // variable set later, as in ProfileVariablesAndFlags.
        m_game->GetSettings().SetNumProfiles(profiles);
        m_game->GetSettings().Reset(&m_gamePool, false);
        return m_game;
    }

    cDynamicMemPool m_gamePool{"console game", 256 * 1024, 0};
    gcGame* m_game = nullptr;

private:
    cTimeValue m_updateTime;
    float m_scale = 1.0f;
    cTimeValue m_scaled;
    float m_volume = 1.0f;
    bool m_rumble[eInputJoystick::kMaxControllers] = {};
    eInputJoystickPlatform::eController m_controllers[eInputJoystick::kMaxControllers] = {};
};

TEST_F(ConsoleValuesTest, ConsoleInfoGivesThisConsolesAnswers)
{
    struct Case
    {
        int32_t selector;
        float result;
    };
    // Video mode 0 only, every mode displayable, gamma 1 and fixed.
    const Case cases[] = {{3, 1.0f},  {1, 0.0f},  {2, 0.0f},  {4, 1.0f},  {5, 1.0f},   {6, 1.0f}, {13, 1.0f},
                          {14, 0.0f}, {10, 0.0f}, {11, 0.0f}, {20, 0.0f}, {29, 1.0f},  {30, 1.0f}, {31, 0.0f},
                          {27, 0.0f}, {33, 0.0f}, {-1, 0.0f}, {1000, 0.0f}};
    for (const Case& c : cases)
    {
        // The node is written at version 4, where selectors are kept as stored. The last two
        // cases, -1 and 1000, show that a selector outside the known ones answers 0.0.
        gcValConsoleInfo* info = Console(c.selector);
        ASSERT_NE(info, nullptr) << c.selector;
        EXPECT_EQ(info->Evaluate(), c.result) << "selector " << c.selector;
    }
    // Selectors 26 and 12 depend on the machine and on how the program was started, so the
    // expected result is asked for at run time instead of standing in the table.
    EXPECT_EQ(Console(26)->Evaluate(), eVideo::IsWidescreen() ? 1.0f : 0.0f);
    EXPECT_EQ(Console(12)->Evaluate(), cIsAppQuickStarted() ? 1.0f : 0.0f);
}

TEST_F(ConsoleValuesTest, OldConsoleInfoBlocksReadTheRetiredSelectorsAsTen)
{
    for (uint32_t version : {1u, 2u, 3u, 4u})
        for (int32_t selector : {10, 11, 12, 13})
        {
            gcValConsoleInfo* info = Console(selector, version);
            ASSERT_NE(info, nullptr);
            // Versions 1 and 2 turn 11 and 12 into 10, while 13 is kept in every version. For
            // example, selector 11 reads as 10 at version 2 but as 11 at version 3.
            const int32_t expected = version < 3 && selector <= 12 ? 10 : selector;
            EXPECT_EQ(info->GetSelector(), expected) << "version " << version << " selector " << selector;
        }
    // A version-2 block's selector 12 answers as 10, not as the quick start.
    EXPECT_EQ(Console(12, 2)->Evaluate(), 0.0f);
    // Version 1 holds the selector alone; 2 and 3 stop before the second
    // operand.
    EXPECT_EQ(Console(3, 1)->GetValueA().GetValue(), nullptr);
    // The 3.0 is the first operand that Console puts in each node; it is present from version 2
    // on.
    EXPECT_EQ(Console(3, 3)->GetValueA().Evaluate(), 3.0f);
    EXPECT_EQ(Console(3, 3, {}, Num(9))->GetValueB().GetValue(), nullptr);
    EXPECT_EQ(Console(3, 4, {}, Num(9))->GetValueB().Evaluate(), 9.0f);
}

// The attached object: a value is kept; a stored object's data and an
// unknown type's are passed over and the slot stays empty; what follows is
// read either way.
TEST_F(ConsoleValuesTest, TheAttachedObjectIsNeverAStoredObject)
{
    // A static local can be used by a lambda that captures nothing. It keeps its value if the test
    // is repeated in one process, hence the reset on the next line.
    static int storedReads = 0;
    storedReads = 0;
    cTestSound::s_readHook = [] { ++storedReads; };
    // The game and the test sound must both be known types. Otherwise their cases would only
    // repeat the unknown type case and prove nothing about stored objects.
    const uint32_t gameId = gcGame::Type()->GetTypeId();
    ASSERT_TRUE(gcGame::Type()->IsDerivedFrom(cObject::Type()));
    ASSERT_NE(cType::GetTypeFromId(kTestSoundId), nullptr);
    struct Case
    {
        const char* what;
        Body attached;
        bool kept;
    };
    const Case cases[] = {
        {"a value", Num(4), true},
        {"a stored object", [](W& w) { w.TypeId(kTestSoundId).BeginBlock(1).U32(7).U32(8).EndBlock(); }, false},
        {"the game", [=](W& w) { w.TypeId(gameId).BeginBlock(46).U32(7).EndBlock(); }, false},
        {"an unknown type", [](W& w) { w.TypeId(0x7FFFFFF1u).BeginBlock(1).U32(7).EndBlock(); }, false},
        {"none", {}, false},
    };
    for (const Case& c : cases)
    {
        // The second operand follows the attached object in the block. Reading 6.0 from it shows
        // that the reader passed over exactly the attached data, even where that object was not
        // kept.
        gcValConsoleInfo* info = Console(29, 4, c.attached, Num(6));
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_EQ(info->GetOperand() != nullptr, c.kept) << c.what;
        EXPECT_EQ(info->GetValueB().Evaluate(), 6.0f) << c.what;
        EXPECT_EQ(info->Evaluate(), 1.0f);
    }
    // The hook is a static shared with other tests and refers to this test's counter, so it is
    // cleared once the last case has been read.
    cTestSound::s_readHook = nullptr;
    EXPECT_EQ(storedReads, 0) << "no stored object was made from script data";
    // The case with the game's type id must not have created a game as a side effect, since no
    // test code has made one here.
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    auto* number = dynamic_cast<gcValNumber*>(Console(0, 4, Num(4))->GetOperand());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Evaluate(), 4.0f);

    // Copies take the attached value with them.
    gcValConsoleInfo* source = Console(3, 4, Num(4), Num(6));
    // The copy starts empty and gets everything from AssignCopy. Its operand must be a different
    // object holding the same 4.0; a shared pointer would tie the copy's operand to the source's
    // lifetime, and the copy is deleted below.
    auto* copy = static_cast<gcValConsoleInfo*>(gcValConsoleInfo::New(Pool(), nullptr));
    copy->AssignCopy(source);
    ASSERT_NE(copy->GetOperand(), nullptr);
    EXPECT_NE(copy->GetOperand(), source->GetOperand());
    EXPECT_EQ(static_cast<gcValue*>(copy->GetOperand())->Evaluate(), 4.0f);
    EXPECT_EQ(copy->Evaluate(), 1.0f);
    delete copy;
}

TEST_F(ConsoleValuesTest, UserStatusOnThisConsole)
{
    struct Case
    {
        int32_t status;
        float user;
        float result;
    };
    // Only status 8 answers 1.0 here, and only for users 0 to 3. The user number is cut to a whole
    // number before the range check: 3.9 becomes 3 and passes, while 4 and -1 do not.
    const Case cases[] = {
        {0, 0, 0.0f},  {8, 0, 1.0f},  {8, 1, 1.0f},  {8, 2, 1.0f},    {8, 3, 1.0f}, {8, 4, 0.0f},
        {8, -1, 0.0f}, {8, 3.9f, 1.0f}, {6, 0, 0.0f}, {9, 0, 0.0f},   {-1, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        auto* value = Read<gcValUserStatus>([&](W& w) { ValueWriter::UserStatusNode(w, c.status, Num(c.user)); });
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Evaluate(), c.result) << "status " << c.status << " user " << c.user;
    }
    // The masks and the signing-in flag when something sets them.
    const unsigned char changed = eUser::s_nUserChangedMask;
    const bool signing = eUser::s_bIsSigningIn;
    // Bit n stands for user n: 0x4 is 1 << 2, so user 2 reads as changed and user 1, whose bit is
    // 0x2, does not.
    eUser::s_nUserChangedMask = 0x4;
    eUser::s_bIsSigningIn = true;
    EXPECT_EQ(gcValUserStatus::Evaluate(gcValUserStatus::kStatusChanged, 2), 1.0f);
    EXPECT_EQ(gcValUserStatus::Evaluate(gcValUserStatus::kStatusChanged, 1), 0.0f);
    // There is one signing-in flag for all users, yet the user number is still checked: 3 gets the
    // flag, 4 gets 0.0.
    EXPECT_EQ(gcValUserStatus::Evaluate(gcValUserStatus::kSigningIn, 3), 1.0f);
    EXPECT_EQ(gcValUserStatus::Evaluate(gcValUserStatus::kSigningIn, 4), 0.0f);
    // The checks above are EXPECT, which carries on after a failure, so both statics are restored
    // even when one of them fails.
    eUser::s_nUserChangedMask = changed;
    eUser::s_bIsSigningIn = signing;
    // The default status is 6 (0.0).
    EXPECT_EQ(gcValUserStatus().GetStatus(), 6);
}

TEST_F(ConsoleValuesTest, TheTimeScaleIsKeptAsWrittenAndTheStepRoundsHalfAway)
{
    // One profile is enough for position 0 to pass the guard, without which the writes below would
    // be ignored.
    Game(1);
    eConfigBase::s_updateTime = 20;
    gcValGameSetting* scale = Setting(0.0f, gcValGameSetting::kUpdateTimeScale);
    gcValGameSetting* step = Setting(0.0f, gcValGameSetting::kScaledStep);
    ASSERT_TRUE(scale && step);
    // Writing the scale also recomputes the scaled step from the update time: 20 * 0.5 = 10.
    scale->Set(0.5f);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 10);
    // 20 * 0.375 = 7.5, which rounds to 8. The step reads back in seconds at 600 units per second,
    // so 8 gives about 0.0133, while the scale still reads 0.375 and not 8 / 20 = 0.4.
    scale->Set(0.375f);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 8);
    EXPECT_EQ(step->Evaluate(), 8.0f * (1.0f / 600.0f));
    EXPECT_EQ(scale->Evaluate(), 0.375f);
    // Negative scales are not clamped. Below, -0.375 gives -7.5, which rounds away from zero to
    // -8; rounding by adding 0.5 and flooring would give -7.
    scale->Set(-1.0f);
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, -1.0f);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), -20);
    scale->Set(-0.375f);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), -8);
    scale->Set(0.0f);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 0);

    gcValGameSetting* volume = Setting(0.0f, gcValGameSetting::kMovieVolume);
    volume->Set(0.25f);
    EXPECT_EQ(eMovie::s_fVolume, 0.25f);
    EXPECT_EQ(volume->Evaluate(), 0.25f);
}

// Every setting needs a profile at the position: none, an empty list, a
// position outside it or no game read 0 and change nothing.
TEST_F(ConsoleValuesTest, SettingsWithoutAProfileReadZeroAndIgnoreWrites)
{
    // The starting values are all nonzero, so a write of 0.0 that got past the guard would show in
    // the checks after the loop.
    eConfigBase::s_updateTime = 20;
    gcConfig::SetUpdateTimeScale(1.0f);
    eMovie::s_fVolume = 0.5f;
    auto check = [&](const char* what, std::optional<float> position) {
        for (int32_t setting : {0, 4, 6, 7, 8, 9, 10, 11})
        {
            gcValGameSetting* value = Setting(position, setting);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->Evaluate(), 0.0f) << what << " setting " << setting;
            value->Set(0.0f);
        }
        EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 1.0f) << what;
        EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 20) << what;
        EXPECT_EQ(eMovie::s_fVolume, 0.5f) << what;
    };
    // This has to come before the first call of Game, while no game exists at all.
    check("no game", 0.0f);
    Game(0);
    check("an empty list", 0.0f);
    delete m_game;
    m_game = nullptr;
    // Two profiles make 0 and 1 the valid positions, so 2 is the first one past the end. The
    // position is cut to a whole number, which is why 1.9 at the end still finds profile 1.
    Game(2);
    check("position 2 of 2", 2.0f);
    check("position -1", -1.0f);
    // A position in the list reads.
    EXPECT_EQ(Setting(1.9f, gcValGameSetting::kUpdateTimeScale)->Evaluate(), 1.0f);
}

TEST_F(ConsoleValuesTest, RumbleFollowsTheProfilesControllerAndStopsTheMotors)
{
    // Nine profiles let position 8 pass the profile guard although there is no player 8, so the
    // missing player is what decides the result.
    Game(9);
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
    {
        // Each motor starts running and each rumble flag starts on, so that a stop, or a stop of
        // the wrong controller, can be seen.
        eInputJoystickPlatform::s_controllers[i].connected = 1;
        eInputJoystickPlatform::s_controllers[i].motor = 1;
        eInputJoystick::s_state[i].rumbleEnabled = true;
    }
    // Earlier tests may have left players with controllers.
    for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
        gcPlayer::Get(i)->SetController(-1);
    // Profile 1 leads to player 1 and from there to controller 2. The numbers differ on purpose
    // for the checks below: using the profile's position as the controller number would stop motor
    // 1 instead of motor 2.
    gcPlayer::Get(1)->SetController(2);
    gcValGameSetting* own = Setting(1.0f, gcValGameSetting::kRumble);
    gcValGameSetting* none = Setting(0.0f, gcValGameSetting::kRumble);  // player 0 has no controller
    gcValGameSetting* beyond = Setting(8.0f, gcValGameSetting::kRumble); // no player 8
    gcValGameSetting* all = Setting(8.0f, gcValGameSetting::kRumbleAll);
    EXPECT_EQ(own->Evaluate(), 1.0f);
    EXPECT_EQ(none->Evaluate(), 0.0f);
    EXPECT_EQ(beyond->Evaluate(), 0.0f);
    // The setting for all controllers needs a profile at its position but no player there, so
    // position 8 works for it.
    EXPECT_EQ(all->Evaluate(), 1.0f);
    none->Set(0.0f);
    beyond->Set(0.0f);
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
        EXPECT_EQ(eInputJoystickPlatform::s_controllers[i].motor, 1) << "no controller: nothing stops";

    // Turning rumble off also stops the motor, but only on controller 2. One controller without
    // rumble is enough to make the combined setting read 0.0.
    own->Set(0.0f);
    EXPECT_EQ(own->Evaluate(), 0.0f);
    EXPECT_EQ(all->Evaluate(), 0.0f);
    EXPECT_EQ(eInputJoystickPlatform::s_controllers[2].motor, 0);
    EXPECT_EQ(eInputJoystickPlatform::s_controllers[1].motor, 1);
    // A nonzero number counts as on and reads back as 1.0, not as the 3.0 that was written.
    own->Set(3.0f);
    EXPECT_EQ(own->Evaluate(), 1.0f);

    all->Set(0.0f);
    EXPECT_EQ(all->Evaluate(), 0.0f);
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
    {
        EXPECT_FALSE(eInputJoystick::s_state[i].rumbleEnabled);
        EXPECT_EQ(eInputJoystickPlatform::s_controllers[i].motor, 0) << i;
    }
    all->Set(1.0f);
    EXPECT_EQ(all->Evaluate(), 1.0f);
}

TEST_F(ConsoleValuesTest, ProfileVariablesAndFlags)
{
    gcGame* game = Game(1);
    cEnumeration* names = MakeEnumeration("Scores", {"Best", "Last"});
    gcGameSettings& settings = game->GetSettings();
    auto* scores = static_cast<gcFloatSet*>(gcFloatSet::New(&m_gamePool, &settings));
    scores->SetEnumeration(names);
    settings.GetProfileFloatSets().InsertAt(0, scores);
    // Game already ran Reset before this float set existed, so it runs again to take the set in.
    // The profile pointer is fetched only after that.
    settings.Reset(&m_gamePool, false);
    gcProfile* profile = settings.GetProfile(0);
    RefWriter::Entry entry;
    entry.source = 1;
    entry.enumeration = names->GetGUID();
    // The key names the first entry, Best, and the offset of 1 moves it to Last. The writes
    // through this node must therefore show up at index 1 and leave index 0 at 0.0.
    entry.sub = static_cast<uint32_t>(Value(names, 0).GetSubHandle());
    entry.offset = Num(1);
    gcValGameSetting* last =
        Setting(0.0f, gcValGameSetting::kVariable, [=](W& w) { RefWriter::EntryBlock(w, entry); });
    gcValGameSetting* noKey = Setting(0.0f, gcValGameSetting::kVariable);
    gcValGameSetting* dirty = Setting(0.0f, gcValGameSetting::kDirty);
    gcValGameSetting* fresh = Setting(0.0f, gcValGameSetting::kNew);
    ASSERT_TRUE(last && noKey && dirty && fresh);

    EXPECT_EQ(fresh->Evaluate(), 1.0f);
    last->Set(12.5f);
    EXPECT_EQ(last->Evaluate(), 12.5f);
    EXPECT_EQ(profile->GetVariable(Value(names, 1)), 12.5f) << "the offset moves to the next entry";
    EXPECT_EQ(profile->GetVariable(Value(names, 0)), 0.0f);
    // The default entry names no variable, so the write goes nowhere and the read gives 0.0.
    noKey->Set(3.0f);
    EXPECT_EQ(noKey->Evaluate(), 0.0f);

    // A profile without a stored checksum counts as new. Storing the checksum of its present
    // contents makes it neither new nor dirty; changing the variable from 12.5 to 13 then makes
    // the two checksums differ, and dirty reads 1.0.
    profile->SetStoredChecksum(profile->CalcCRC());
    EXPECT_EQ(dirty->Evaluate(), 0.0f);
    EXPECT_EQ(fresh->Evaluate(), 0.0f);
    last->Set(13.0f);
    EXPECT_EQ(dirty->Evaluate(), 1.0f);
    // Settings outside the table read 0 and write nothing.
    for (int32_t setting : {1, 2, 3, 5, 12, -1})
    {
        gcValGameSetting* other = Setting(0.0f, setting);
        EXPECT_EQ(other->Evaluate(), 0.0f) << setting;
        other->Set(1.0f);
    }
    EXPECT_EQ(last->Evaluate(), 13.0f);
}

TEST_F(ConsoleValuesTest, GameSettingVersions)
{
    Game(1);
    eConfigBase::s_updateTime = 20;
    gcConfig::SetUpdateTimeScale(2.0f);
    const Body entry = [](W& w) { RefWriter::EntryBlock(w, RefWriter::Entry{}); };
    for (uint32_t version : {3u, 4u})
    {
        auto* value = Read<gcValGameSetting>(
            [&](W& w) { ValueWriter::GameSettingNode(w, Num(0), gcValGameSetting::kUpdateTimeScale, entry, version); });
        ASSERT_NE(value, nullptr) << version;
        EXPECT_EQ(value->Evaluate(), 2.0f) << version;
        for (uint32_t wrong : {2u, 5u})
        {
            // The read must fail and leave the setting as it was, so a block of a wrong version
            // cannot half change a value that is in use.
            EXPECT_FALSE(ReadAgain(*value, [&](W& w) { ValueWriter::GameSettingNode(w, Num(0), 9, entry, wrong); }));
            EXPECT_EQ(value->GetSetting(), gcValGameSetting::kUpdateTimeScale);
        }
    }
}

TEST_F(ConsoleValuesTest, LoadingWithoutAMap)
{
    ASSERT_EQ(gcMap::s_pMap, nullptr);
    auto loading = [&](int32_t query, bool startOnly) {
        auto* value = Read<gcValMapLoading>([&](W& w) { ValueWriter::MapLoadingNode(w, query, startOnly); });
        EXPECT_NE(value, nullptr);
        // An ASSERT cannot be used in a lambda that returns a float, so a failed read gives -99,
        // which matches none of the expected answers.
        return value ? value->Evaluate() : -99.0f;
    };
    for (bool startOnly : {false, true})
    {
        EXPECT_EQ(loading(7, startOnly), -1.0f);
        EXPECT_EQ(loading(8, startOnly), -1.0f);
        EXPECT_EQ(loading(0, startOnly), 0.0f);
        EXPECT_EQ(loading(1, startOnly), 0.0f);
        EXPECT_EQ(loading(3, startOnly), 0.0f);
        EXPECT_EQ(loading(5, startOnly), 0.0f);
        EXPECT_EQ(loading(9, startOnly), 0.0f);
        EXPECT_EQ(loading(2, startOnly), -1.0f) << "no game";
    }

    // The start map first in the game's list.
    const cGUID first(0x11, 0x1), second(0x11, 0x2);
    GameFiles::Game g;
    g.maps = {first, second};
    g.start = first;
    W w;
    GameFiles::GameBlock(w, g);
    auto file = Open(w);
    gcGame* game = Game(0);
    // The map list and the start map come from the block, so the game is made without profiles
    // first and then filled by Read.
    ASSERT_TRUE(game->Read(*file, &m_gamePool));
    ASSERT_EQ(game->GetStartMap(), first);
    // Query 2 answers with an index into the game's map list. With startOnly it looks up the start
    // map, at index 0; without it, the requested next map, which gives -1 until second is
    // requested and then 1.
    EXPECT_EQ(loading(2, true), 0.0f);
    EXPECT_EQ(loading(2, false), -1.0f) << "no next map";
    game->SetNextMapRequest(second, cGUID(), 1);
    EXPECT_EQ(loading(2, false), 1.0f);
    EXPECT_EQ(loading(6, false), game->IsLoaded() ? 1.0f : 0.0f);

    // Version 2 only.
    auto* value = Read<gcValMapLoading>([](W& out) { ValueWriter::MapLoadingNode(out, 7, false); });
    // The rejected blocks carry query 2 and startOnly true, so a reader that stored fields before
    // checking the version would no longer show query 7.
    for (uint32_t wrong : {1u, 3u})
        EXPECT_FALSE(ReadAgain(*value, [&](W& out) { ValueWriter::MapLoadingNode(out, 2, true, wrong); }));
    EXPECT_EQ(value->GetQuery(), 7);
}

TEST_F(ConsoleValuesTest, ConsoleAndUserVersions)
{
    auto* info = Console(7, 4);
    auto* user = Read<gcValUserStatus>([](W& w) { ValueWriter::UserStatusNode(w, 8, Num(1)); });
    ASSERT_TRUE(info && user);
    // Versions 1 to 4 are accepted for console info, so 0 and 5 lie just outside on either side.
    // The bad block holds selector 3, and the value must keep 7.
    for (uint32_t wrong : {0u, 5u})
    {
        ValueWriter::ConsoleInfo bad;
        bad.version = wrong;
        bad.selector = 3;
        EXPECT_FALSE(ReadAgain(*info, [&](W& w) { ValueWriter::ConsoleInfoNode(w, bad); }));
    }
    EXPECT_EQ(info->GetSelector(), 7);
    EXPECT_FALSE(ReadAgain(*user, [](W& w) { ValueWriter::UserStatusNode(w, 0, Num(0), 2); }));
    EXPECT_EQ(user->GetStatus(), 8);
}
} // namespace
