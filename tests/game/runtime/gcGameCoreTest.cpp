// Start-up and shut-down, the reset notifier, the HOME-button callback, the
// plain disc-error screen and the system-UI channel.
#include "game/runtime/gcGameCore.h"

#include "core/cCommandLine.h"
#include "engine/input/eInput.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eROMFont.h"
#include "engine/platform/wii/eSafetyScreen.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcSystemUI.h"
#include "game/save/gcBackgroundSave.h"
#include "tests/game/runtime/StartUpFixture.h"
#include "tests/support/TestScript.h"

#include <algorithm>
#include <optional>

namespace
{
// Records the first argument and the first object of the frame it runs in.
class cArgumentAction : public gcAction
{
    C_REFLECTED_CLASS(cArgumentAction, gcAction)
public:
    explicit cArgumentAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        // The argument comes from the stack data of the running event and the object from its
        // parameters, so this action can only be evaluated inside an event.
        s_arguments.push_back(gcEvent::GetCurStackData()->m_fArguments[0]);
        s_objects.push_back(gcEvent::GetCurParams()->m_pObjects[0]);
        return 1.0f;
    }
    void AssignCopy(const cBase* source) override { gcAction::AssignCopy(source); }

    // Shared by the instances and kept between tests, so a test clears the lists before it counts
    // entries.
    static std::vector<float> s_arguments;
    static std::vector<const cBase*> s_objects;
};
std::vector<float> cArgumentAction::s_arguments;
std::vector<const cBase*> cArgumentAction::s_objects;

// The full report of a successful run, compared line by line, so a changed text or order in the
// program has to be matched here. Steps 1 to 5, 11 and 14 have no shut-down line. The first six
// entries are also used alone, as what is reported before the configuration is reached.
const std::vector<std::string> kStartUp = {
    "start-up 1: reset and power callbacks",
    "start-up 2: command line \"/map 2 \"",
    "start-up 3: disc-error language English",
    "start-up 4: file-error hooks",
    "start-up 5: video pre-initialisation",
    "start-up 6: file system",
    "start-up 7: configuration",
    "start-up: pool sizes from data get a host margin of 2x",
    "start-up 8: language",
    "start-up 9: video",
    "start-up 10: HOME-button menu",
    "start-up 11: health and safety screen",
    "start-up 12: audio",
    "start-up 13: network",
    "start-up 14: HOME-button callback",
    "start-up 15: game phase ended",
    "shut-down 13: network",
    "shut-down 12: audio",
    "shut-down 10: HOME-button menu",
    "shut-down 9: video",
    "shut-down 8: language",
    "shut-down 7: configuration",
    "shut-down 6: file system",
};
} // namespace

C_REFLECTED_TYPE(cArgumentAction, "Test Argument Action", 0x7E600001, &cArgumentAction::New, nullptr, nullptr, 0)

class GameCoreTest : public StartUpFixture
{
protected:
    // Takes down what a start-up left standing, for another start-up.
    void Restart()
    {
        // The configuration lives in the Global pool, so it is taken down before that pool is
        // emptied.
        gcConfiguration::Uninitialize();
        // A completed run has already shut video down, while one that stopped at the configuration
        // leaves it pre-initialised. The pointer tells the two apart.
        if (eVideoPlatform::s_pFifoA)
            eVideoPlatform::Uninitialize();
        EmptyGlobalPool();
        OSHostClearReports();
        ClearRequests();
    }

    // A start-up that stops at the configuration (none on the disc): the
    // language service is not up, video is pre-initialised.
    bool RunWithoutConfiguration(std::vector<std::string> args = {})
    {
        // Lasts for this one run and hides a configuration written earlier to the fixture's disc.
        // The disc-error table depends on this, as it mixes runs with and without a configuration.
        TempDisc empty;
        return Run(std::move(args));
    }

    // One frame of the screen; the drive is back after the third.
    static void CountedDisplay()
    {
        gcGameCore::DisplayFileError();
        // Changing the drive state from inside the display is what lets the handler's loop end;
        // without it the cover would stay open.
        if (++s_frames == 3)
            DVDHostSetDriveStatus(DVD_STATE_END);
        // A nested report of the error is ignored.
        gcGame::FileSystemError(cFileSystem::kFileStatusCoverOpen);
    }
    static inline int s_frames = 0;

    // The text one frame of the disc-error screen prints for a drive state.
    static std::string Printed(int32_t driveState)
    {
        DVDHostSetDriveStatus(driveState);
        // Follows the order of the handler's own hooks. Begin readies the screen and End releases
        // the font, yet the last text can still be read afterwards.
        gcGameCore::BeginFileError();
        gcGameCore::DisplayFileError();
        gcGameCore::EndFileError();
        DVDHostSetDriveStatus(DVD_STATE_END);
        return eROMFont::GetLastText();
    }
};

TEST_F(GameCoreTest, StartsUpInOrderAndShutsDownInReverse)
{
    WriteConfiguration();
    // The loader and the save service are one object each for the whole
    // program, their threads idle between requests; every other thread a
    // run starts ends with the run.
    gcBackgroundLoader::Get();
    gcBackgroundSave::Get();
    // Counted only after both services exist. Taken earlier, the count would be lower and their
    // lasting threads would look like leaks of the run.
    const int threads = OSCheckActiveThreads();
    ASSERT_TRUE(Run({"/map", "2"}));
    EXPECT_EQ(OSHostGetReports(), kStartUp);
    EXPECT_EQ(OSCheckActiveThreads(), threads) << "shutting down ends every thread the program started";
    // Shut down: the configuration and the globals are gone, the command
    // line (on Run's stack) is no longer named; the handlers stay.
    EXPECT_EQ(gcConfiguration::s_pInstance, nullptr);
    EXPECT_EQ(gcGameGlobals::s_pInstance, nullptr);
    EXPECT_EQ(cGetCommandLine(), nullptr);
    EXPECT_EQ(eHomeButton::s_uiCallback, &gcGameCore::OnHomeButtonMenu);
    EXPECT_EQ(cFileSystem::s_errorNotify, &gcGame::FileSystemError);
    EXPECT_EQ(cFileSystem::s_errorDisplay, &gcGameCore::DisplayFileError);
    EXPECT_EQ(cFileSystem::s_errorBegin, &gcGameCore::BeginFileError);
    EXPECT_EQ(cFileSystem::s_errorEnd, &gcGameCore::EndFileError);
    EXPECT_EQ(eVideoPlatform::s_pFifoA, nullptr) << "video was shut down";

    // A second program life starts and stops the same way.
    Restart();
    // The configuration file is still on the disc from the first run; Restart removes objects and
    // reports but no files.
    ASSERT_TRUE(Run({"/map", "2"}));
    EXPECT_EQ(OSHostGetReports(), kStartUp);
}

TEST_F(GameCoreTest, WithoutTheConfigurationStartUpStopsThereAndSaysWhy)
{
    EXPECT_FALSE(RunWithoutConfiguration({"/map", "2"}));
    // Six steps succeed before the configuration, and the seventh line gives the reason for the
    // stop. No shut-down lines follow.
    std::vector<std::string> expected(kStartUp.begin(), kStartUp.begin() + 6);
    expected.push_back("start-up 7: configuration failed: Configurations/0000000100000001.cfg is missing or "
                       "cannot be read, or memory ran out");
    EXPECT_EQ(OSHostGetReports(), expected);
    EXPECT_NE(gcConfiguration::s_pInstance, nullptr) << "what had started stays";
    EXPECT_EQ(gcGameGlobals::s_pInstance, nullptr);
    EXPECT_EQ(cGetCommandLine(), nullptr);
}

TEST_F(GameCoreTest, TheCommandLineJoinsTheArgumentsAndKeeps255Characters)
{
    const struct
    {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, ""},
        {{"/language", "french"}, "/language french "},
        {{std::string(300, 'x'), "/map"}, std::string(255, 'x')},
        {{std::string(254, 'y'), "/map"}, std::string(254, 'y') + " "},
    };
    for (const auto& c : cases)
    {
        Restart();
        // The run fails at step 7, but the command line was reported at step 2, which is all this
        // test needs.
        EXPECT_FALSE(RunWithoutConfiguration(c.args));
        const std::vector<std::string> reports = OSHostGetReports();
        ASSERT_GE(reports.size(), 2u);
        // Index 1 is the second step only because Restart cleared the reports of the previous
        // case.
        EXPECT_EQ(reports[1], "start-up 2: command line \"" + c.line + "\"");
    }
}

TEST_F(GameCoreTest, ResetNotifierQuietsTheConsoleThenHandsOverTheRequest)
{
    const struct
    {
        int kind;
        OSHostRequestKind request;
    } cases[] = {
        {0, kOSHostRequestRestart},
        {1, kOSHostRequestShutdown},
        {2, kOSHostRequestMenu},
        {3, kOSHostRequestDataManager},
        {4, kOSHostRequestNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ClearRequests();
        WPADHostClearCalls();
        // Brings the display out of black and lets a retrace apply it. Otherwise the black left by
        // the previous case would satisfy the check below.
        VISetBlack(false);
        VIFlush();
        VIHostStepRetrace();
        const uint32_t retraces = VIHostGetDisplay().retraceCount;

        gcGameCore::ResetNotify(c.kind);
        EXPECT_EQ(OSHostGetRequest().kind, c.request);
        EXPECT_EQ(static_cast<bool>(s_bQuit), c.request != kOSHostRequestNone);
        const VIHostDisplay display = VIHostGetDisplay();
        EXPECT_TRUE(display.black);
        // The notifier waits for two retraces after blacking the screen, before the request is
        // handed over.
        EXPECT_EQ(display.retraceCount, retraces + 2);
        const std::vector<WPADHostCall> calls = WPADHostGetCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), WPADHostCall{WPADHostCallKind::Shutdown, -1, 0}),
                  calls.end());
    }
}

TEST_F(GameCoreTest, ResetNotifierStopsRumbleOnlyOnceVideoIsUp)
{
    cDynamicMemPool pool("controllers", 256 * 1024, 0);
    eConfigWii* config = new (&pool) eConfigWii();
    // A remote on channel 0, connected, with the notifier's kind that only
    // quiets the console; answers whether its motor was told to stop.
    auto stopsMotor = [&] {
        // Input is brought up here in both halves of the test, so the difference in the answer
        // comes from how far the start-up got, not from the state of input.
        EXPECT_TRUE(eInput::Initialize());
        OSAdvanceTime(OS_TIMER_CLOCK / 30);
        eInput::Update(20, true, true);
        // Cleared after the update, so that only motor calls made by the notifier are counted.
        WPADHostClearCalls();
        gcGameCore::ResetNotify(4);
        // Copied before input is taken down, so calls made by Uninitialize cannot be mistaken for
        // the notifier's.
        const std::vector<WPADHostCall> calls = WPADHostGetCalls();
        eInput::Uninitialize();
        return std::find(calls.begin(), calls.end(), WPADHostCall{WPADHostCallKind::Motor, 0, WPAD_MOTOR_STOP}) !=
               calls.end();
    };

    EXPECT_FALSE(RunWithoutConfiguration());
    EXPECT_FALSE(stopsMotor()) << "video (and input) never started";

    Restart();
    WriteConfiguration();
    ASSERT_TRUE(Run());
    // The run made and removed an engine configuration of its own, so a fresh one is put in place
    // before input starts again.
    delete config;
    config = new (&pool) eConfigWii();
    // The run has shut video down again by now, and the motor is still stopped: what counts is
    // that video was started once.
    EXPECT_TRUE(stopsMotor());
    delete config;
}

TEST_F(GameCoreTest, DiscErrorScreenPrintsTheMessageOfTheStatusInTheConsolesLanguage)
{
    const std::string title = gcGameCore::kProductTitle;
    const std::string insert = "Please insert the\n" + title + " disc.";
    const std::string cover = "The Disc Cover is open.\nIf you want to continue the game,\nplease close the Disc Cover.";
    const std::string unreadable = "The Game Disc could not be read.\nRefer to the Wii Operations Manual\nfor details.";
    const struct
    {
        uint8_t setting;
        // Says whether the start-up got past the language step. The message must follow the
        // console's setting either way.
        bool languageUp;
        int32_t drive;
        // A \x escape swallows the hex digits after it, so a new text needs its literal split
        // where an accented letter is followed by a digit or a letter from a to f.
        std::string text;
    } cases[] = {
        {SC_LANGUAGE_ENGLISH, false, DVD_STATE_WRONG_DISK, insert},
        {SC_LANGUAGE_ENGLISH, false, DVD_STATE_NO_DISK, insert},
        {SC_LANGUAGE_ENGLISH, true, DVD_STATE_COVER_OPEN, cover},
        {SC_LANGUAGE_ENGLISH, true, DVD_STATE_RETRY, unreadable},
        {SC_LANGUAGE_ENGLISH, true, DVD_STATE_END, ""},
        {SC_LANGUAGE_ENGLISH, false, DVD_STATE_FATAL_ERROR,
         "An error has occurred.\n\nPress the Eject Button, remove the\nGame Disc, and turn off the power\nto the "
         "console.\nPlease read the Wii Operations Manual\nfor further instructions."},
        // Languages without texts of their own are shown the English ones.
        {SC_LANGUAGE_GERMAN, false, DVD_STATE_WRONG_DISK, insert},
        {SC_LANGUAGE_GERMAN, true, DVD_STATE_COVER_OPEN, cover},
        {SC_LANGUAGE_JAPANESE, false, DVD_STATE_WRONG_DISK, insert},
        {SC_LANGUAGE_JAPANESE, true, DVD_STATE_WRONG_DISK, insert},
        {SC_LANGUAGE_KOREAN, true, DVD_STATE_NO_DISK, insert},
        // The texts keep their Latin-1 bytes.
        {SC_LANGUAGE_FRENCH, false, DVD_STATE_WRONG_DISK, "Veuillez ins\xE9rer le disque\n" + title + "."},
        {SC_LANGUAGE_FRENCH, true, DVD_STATE_COVER_OPEN,
         "Le couvercle est ouvert.\nPour continuer \xE0 jouer,\nveuillez fermer le couvercle."},
        {SC_LANGUAGE_SPANISH, true, DVD_STATE_RETRY,
         "No se puede leer el disco.\nConsulta el manual de\noperaciones de la consola Wii\npara obtener m\xE1s "
         "informaci\xF3n."},
        {SC_LANGUAGE_SPANISH, false, DVD_STATE_NO_DISK, "Por favor, inserta el disco\n" + title + "."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.setting) + (c.languageUp ? " after" : " before") + " the language service, drive " +
                     std::to_string(c.drive));
        Restart();
        // Set before the run, because start-up picks the disc-error language in its third step.
        SCHostSetLanguage(c.setting);
        if (c.languageUp)
        {
            WriteConfiguration();
            ASSERT_TRUE(Run());
            // A full run ends with video shut down, so it is pre-initialised again for the screen
            // to draw on. The shorter run in the other branch leaves it that way.
            ASSERT_TRUE(eVideoPlatform::Preinitialize());
        }
        else
        {
            ASSERT_FALSE(RunWithoutConfiguration());
        }
        // Cleared so that the check for true below proves the error screen set it.
        eSafetyScreen::s_bLoad = false;
        const uint32_t prints = eROMFont::GetPrintCount();
        const uint32_t shown = VIHostGetDisplay().framesShown;
        EXPECT_EQ(Printed(c.drive), c.text);
        // One print per frame, even for the drive state whose text is empty.
        EXPECT_EQ(eROMFont::GetPrintCount(), prints + 1);
        EXPECT_GT(VIHostGetDisplay().framesShown, shown) << "a frame was shown";
        EXPECT_TRUE(eSafetyScreen::s_bLoad);
        EXPECT_FALSE(eROMFont::IsInitialized()) << "the font goes with the error";
    }
}

TEST_F(GameCoreTest, DiscErrorScreenServesResetUnlessTheErrorIsFatal)
{
    ASSERT_FALSE(RunWithoutConfiguration());
    // Pressed before the screen is drawn, so the single frame that Printed shows is the one that
    // has to notice it.
    ASSERT_TRUE(OSHostPressReset());
    Printed(DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(OSHostGetRequest().kind, kOSHostRequestNone) << "reset has no effect under the fatal message";

    // Clears what the fatal case left, and the button is pressed anew, so the restart below
    // belongs to the cover-open screen.
    ClearRequests();
    ASSERT_TRUE(OSHostPressReset());
    Printed(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(OSHostGetRequest().kind, kOSHostRequestRestart);
    EXPECT_TRUE(s_bQuit);
}

TEST_F(GameCoreTest, FileErrorHandlerShowsThePlainScreenUntilTheDiscIsBack)
{
    ASSERT_FALSE(RunWithoutConfiguration());
    // The drive reports the cover open for three polls of the handler's
    // loop; each poll draws one frame of the screen.
    s_frames = 0;
    // Replaced after the run, because start-up installs its own hooks in step 4 and would
    // overwrite this one.
    cFileSystem::s_errorDisplay = &CountedDisplay;
    const uint32_t prints = eROMFont::GetPrintCount();
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    // Does not return until the drive is back, which CountedDisplay arranges on its third frame.
    EXPECT_TRUE(cUpdateOS());
    EXPECT_EQ(s_frames, 3);
    EXPECT_EQ(eROMFont::GetPrintCount(), prints + 3);
    EXPECT_FALSE(eROMFont::IsInitialized());
}

TEST_F(GameCoreTest, HomeButtonMenuRunsTheGamesConsoleEvent)
{
    cDynamicMemPool pool("game", 256 * 1024, 0);
    cArgumentAction::s_arguments.clear();
    // The callback can arrive when no game exists, so it must cope with that; the empty list
    // confirms below that nothing was recorded.
    gcGameCore::OnHomeButtonMenu(1); // no game: nothing runs
    gcGame* game = new (&pool) gcGame();
    ASSERT_EQ(gcGame::s_pGame, game);
    EXPECT_STREQ(game->GetEvent(gcGame::kOnConsoleUI).GetEventName(), "OnConsoleUI");
    ScriptBuild::Append(game->GetEvent(gcGame::kOnConsoleUI).GetActions(), {new (&pool) cArgumentAction()});
    gcGameCore::OnHomeButtonMenu(1);
    gcGameCore::OnHomeButtonMenu(0);
    // The menu state reaches the script as the event's first argument: 1 when the callback gets 1,
    // then 0.
    EXPECT_EQ(cArgumentAction::s_arguments, (std::vector<float>{1.0f, 0.0f}));
    delete game;
    EXPECT_EQ(gcGame::s_pGame, nullptr);
}

TEST_F(GameCoreTest, SystemUIRecordsARequestShowsItOnceAndNeverAnswersHere)
{
    gcSystemUI& ui = gcSystemUI::s_instance;
    EXPECT_NE(ui.GetThreadId(), 0u) << "made at start-up, suspended";
    EXPECT_FALSE(ui.IsBusy());
    EXPECT_EQ(ui.GetResult(0), 0);
    EXPECT_EQ(ui.GetResult(1), -1);
    EXPECT_FALSE(ui.IsResultReady());

    cDynamicMemPool pool("system ui", 256 * 1024, 0);
    gcEvent* show = ScriptBuild::Event(&pool, {new (&pool) cArgumentAction()});
    // Both events record into the same lists, so the size of the list also reveals a result event
    // that ran.
    gcEvent* result = ScriptBuild::Event(&pool, {new (&pool) cArgumentAction()});
    cArgumentAction::s_arguments.clear();
    cArgumentAction::s_objects.clear();
    ui.SetupUIOptions(gcSystemUI::kUITypeNone, 2, 3, show, result, cHandle());
    EXPECT_EQ(ui.GetDefaultOption(), -1) << "clamped into the platform's range";
    EXPECT_EQ(ui.GetOptionCount(), 2);
    ui.Show();
    ui.WaitForFinish();
    // The first Show ran the show event and let go of it, so this second call has nothing to run.
    ui.Show();
    ui.WaitForFinish();
    EXPECT_EQ(cArgumentAction::s_arguments.size(), 1u) << "the show event runs once";
    // The request was set up with an empty handle, so the event's first object is null.
    EXPECT_EQ(cArgumentAction::s_objects, std::vector<const cBase*>{nullptr}) << "on the request's object";
    EXPECT_EQ(ui.GetShowEvent(), nullptr);
    // Without an answer the result event is neither run nor dropped; it is still held by the
    // channel afterwards.
    ui.DeliverResult();
    EXPECT_EQ(cArgumentAction::s_arguments.size(), 1u) << "nothing answered";
    EXPECT_EQ(ui.GetResultEvent(), result);

    // The channel is a static object that outlives the test. It has to let go of the result event
    // before the events are deleted, or it would keep a dangling pointer.
    ui.SetupUIOptions(gcSystemUI::kUITypeNone, 0, 0, nullptr, nullptr, cHandle());
    delete show;
    delete result;
}
