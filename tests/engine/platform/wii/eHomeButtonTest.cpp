// The HOME-button menu over the stand-ins: the enable counter and the icon's
// suppression, the not-available icon's fade, the menu's loop and what each
// choice does, requests raised while it runs, when it does not open, the
// resources per language, the record the library is created with, and the
// digital cursor.
#include "engine/platform/wii/eHomeButton.h"

#include "core/cEndian.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSQuantize.h"
#include "sdk/sc/SC.h"
#include "tests/engine/platform/wii/StartUpScreenFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/tpl/TplFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The hooks are plain function pointers and cannot carry a test object, so what they receive is
// collected in globals. SetUp empties them, and loops over cases do so again.
std::vector<int> g_uiEvents;
std::vector<int> g_resetKinds;
std::vector<int> g_reconnected;

void RecordUI(int open)
{
    g_uiEvents.push_back(open);
}

void RecordReset(int kind)
{
    g_resetKinds.push_back(kind);
}

void RecordReconnect(int32_t channel, int32_t result)
{
    EXPECT_EQ(result, 0);
    g_reconnected.push_back(channel);
}

std::vector<uint8_t> IconFile()
{
    TplImage icon;
    icon.width = 32;
    icon.height = 32;
    // Four bytes a pixel, all 0xFF: an opaque white square.
    icon.rgba.assign(32 * 32 * 4, 0xFF);
    return BuildTpl(icon);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Fixture that installs recording callbacks over the start-up screen fixture and supplies the
// menu's files. The menu runs its whole loop inside the input update that acts on HOME, so
// PressHome returns only once the menu has closed; anything that must happen while it is open has
// to be done from m_onRetrace.
class HomeButtonTest : public StartUpScreenFixture
{
protected:
    void SetUp() override
    {
        StartUpScreenFixture::SetUp();
        g_uiEvents.clear();
        g_resetKinds.clear();
        g_reconnected.clear();
        eHomeButton::s_uiCallback = &RecordUI;
        // The previous controller callback is kept so that TearDown can put it back.
        m_savedController = eHomeButton::s_controllerCallback;
        eHomeButton::s_controllerCallback = &RecordReconnect;
        cSetResetNotify(&RecordReset);
    }

    void TearDown() override
    {
        eHomeButton::s_controllerCallback = m_savedController;
        StartUpScreenFixture::TearDown();
    }

    // The menu's resources for a console language suffix.
    static void WriteResources(const TempDisc& disc, const char* suffix = "_ENG", bool icon = true)
    {
        // The suffix goes into the contents as well as the name, so a test can tell from the
        // loaded bytes which archive was picked.
        disc.Write(std::string("HomeButton/homeBtn") + suffix + ".arc", Bytes(std::string("layout") + suffix));
        disc.Write("HomeButton/SpeakerSe.arc", Bytes("speaker"));
        disc.Write("HomeButton/home.csv", Bytes("messages"));
        // Seven bytes long, which the resource test expects as the configuration's size.
        disc.Write("HomeButton/config.txt", Bytes("config!"));
        disc.Write("HomeButton/HomeButtonSe.arc", Bytes("sounds"));
        if (icon)
            disc.Write("HomeButton/homeBtnNotAvailIcon.tpl", IconFile());
    }

    // HOME goes down on the first remote; the next input update acts on it.
    static void PressHome()
    {
        QueueButtons(WPAD_BUTTON_HOME);
        InputFrame();
        InputFrame();
    }

    // Once the menu has run `frame` frames, the first remote holds these
    // buttons for the next.
    void HoldInMenuAt(size_t frame, uint32_t buttons)
    {
        // The flag makes this fire once, even if several retraces pass at the same count. It
        // replaces any hook already set, so a test that needs both must wrap this one.
        m_onRetrace = [frame, buttons, done = false]() mutable {
            if (!done && HBMHostIsCreated() && HBMHostCountCalls(HBMCallId::Calc) == frame)
            {
                done = true;
                QueueButtons(buttons);
            }
        };
    }

    // A frame of the game: the icon is updated and drawn by the frame.
    static void GameFrame()
    {
        eDrawContext dc;
        dc.BeginFrame();
        dc.EndFrame();
        eVideo::Flip();
    }

    eHomeButton::eControllerCallback m_savedController = nullptr;
};

TEST_F(HomeButtonTest, DisablesNestAndASuppressedIconStaysSuppressedUntilEnabled)
{
    using H = eHomeButton;
    H::EnableHomeButton(false, true);
    H::EnableHomeButton(false, true);
    H::EnableHomeButton(true, true);
    // The counter goes 1, 2, 1: the button is usable only when every disable has been matched by
    // an enable.
    EXPECT_EQ(H::s_nHomeButtonDisableCounter, 1) << "two disables, one enable";
    H::EnableHomeButton(true, true);
    EXPECT_EQ(H::s_nHomeButtonDisableCounter, 0);
    H::EnableHomeButton(true, true);
    EXPECT_EQ(H::s_nHomeButtonDisableCounter, 0) << "not below 0";

    // The counter goes 1, 2, 1, 0 from here. The icon stays suppressed until the last step and
    // then returns, although that enable passes false for the icon.
    H::EnableHomeButton(false, false);
    H::EnableHomeButton(false, true);
    EXPECT_FALSE(H::s_bShowNotAvailIcon) << "a later disable does not bring the icon back";
    H::EnableHomeButton(true, true);
    EXPECT_FALSE(H::s_bShowNotAvailIcon);
    H::EnableHomeButton(true, false);
    EXPECT_TRUE(H::s_bShowNotAvailIcon) << "enabled again";
    EXPECT_EQ(H::s_state, H::kIconHidden);
}

TEST_F(HomeButtonTest, HomeWhileDisabledFadesTheIconInHoldsItAndFadesItOut)
{
    WriteResources(m_disc);
    ASSERT_TRUE(eHomeButton::Initialize());
    ASSERT_TRUE(eHomeButton::s_bHomeButtonValid);
    eHomeButton::EnableHomeButton(false, true);
    PressHome();
    ASSERT_EQ(eHomeButton::s_state, eHomeButton::kIconFadingIn);
    EXPECT_EQ(HBMHostCountCalls(HBMCallId::Create), 0u) << "no menu while disabled";
    // The icon's place is a fraction of half the 640 by 480 screen: -270.08 across and 193.92 up
    // or down from the centre.
    EXPECT_FLOAT_EQ(eHomeButton::s_fIconXPos, -320.0f * 0.844f);
    EXPECT_FLOAT_EQ(eHomeButton::s_fIconYPos, 240.0f * 0.808f);

    std::vector<int> alpha;
    std::vector<int> state;
    // The alpha runs backwards, 0 being opaque, in steps of 17, so 255 / 17 = 15 updates make a
    // fade. The vectors are indexed from 0: alpha[14] belongs to the 15th update.
    for (int frame = 1; frame <= 92; ++frame)
    {
        if (frame == 30)
            PressHome(); // a second press while the icon shows does nothing
        // Empties the record so that the search below sees this frame's draws only.
        m_draws.clear();
        GameFrame();
        alpha.push_back(eHomeButton::s_fadeAlpha);
        state.push_back(eHomeButton::s_state);
        bool iconDrawn = false;
        for (const StartUpScreenDraw& d : m_draws)
            iconDrawn = iconDrawn || (d.format == GX_VTXFMT7 && d.third.pos[0] == eHomeButton::s_fIconXPos + 32.0f);
        EXPECT_EQ(iconDrawn, frame <= 90) << frame << ": the 91st update hides it before its draw";
    }
    EXPECT_EQ(alpha[0], 238);
    EXPECT_EQ(alpha[14], 0) << "opaque at the 15th update";
    EXPECT_EQ(state[14], eHomeButton::kIconShown);
    EXPECT_EQ(state[74], eHomeButton::kIconShown);
    EXPECT_EQ(state[75], eHomeButton::kIconFadingOut) << "the 76th update";
    EXPECT_EQ(alpha[75], 0);
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(alpha[75 + k], 17 * k) << "update " << 76 + k;
    EXPECT_EQ(state[90], eHomeButton::kIconHidden) << "hidden after the 91st";
    EXPECT_EQ(state[91], eHomeButton::kIconHidden);

    // With the icon suppressed, HOME shows nothing.
    eHomeButton::EnableHomeButton(false, false);
    PressHome();
    EXPECT_EQ(eHomeButton::s_state, eHomeButton::kIconHidden);
}

TEST_F(HomeButtonTest, EachChoiceOfTheMenuIsCarriedOutOnceItHasClosed)
{
    struct Case
    {
        const char* what;
        uint32_t button;
        std::vector<int> notified; // what the game's notifier was handed after the menu
    };
    const Case cases[] = {
        {"button 1: system menu", WPAD_BUTTON_1, {kResetKindSysMenu}},
        {"button 2: restart", WPAD_BUTTON_2, {kResetKindRestart}},
        {"HOME: back to the game", WPAD_BUTTON_HOME, {}},
        {"B: back to the game", WPAD_BUTTON_B, {}},
    };
    WriteResources(m_disc);
    ASSERT_TRUE(eHomeButton::Initialize());
    for (const Case& c : cases)
    {
        ClearRequests();
        HBMHostReset();
        g_uiEvents.clear();
        g_resetKinds.clear();
        g_reconnected.clear();
        // Marks the motor as running, so the 0 checked afterwards shows that the menu stopped it.
        eInputJoystickPlatform::s_controllers[0].motor = 1;
        bool paused = false;
        HoldInMenuAt(2, c.button);
        // Copies the hook before replacing it, then runs it from the new one. The pause has to be
        // sampled on a retrace inside the menu's loop, since the count is back to 0 by the time
        // PressHome returns.
        auto hold = m_onRetrace;
        m_onRetrace = [&] {
            hold();
            paused = paused || (eAudio::s_nAllPausedCount == 1 && eHomeButton::s_bHomeMenuShown);
        };

        PressHome();

        // The button is queued once two frames have run, so the third is the first to see it and
        // also the last.
        EXPECT_EQ(HBMHostCountCalls(HBMCallId::Calc), 3u) << c.what << ": released, released, chosen";
        EXPECT_EQ(HBMHostCountCalls(HBMCallId::Draw), 3u) << c.what;
        EXPECT_EQ(g_uiEvents, (std::vector<int>{1, 0})) << c.what;
        EXPECT_EQ(g_resetKinds, c.notified) << c.what;
        EXPECT_TRUE(paused) << c.what;
        EXPECT_EQ(eAudio::s_nAllPausedCount, 0) << c.what << ": sounds resumed";
        EXPECT_FALSE(eHomeButton::s_bHomeMenuShown) << c.what;
        EXPECT_EQ(WPADHostGetMotor(0), WPAD_MOTOR_STOP) << c.what;
        EXPECT_EQ(eInputJoystickPlatform::s_controllers[0].motor, 0) << c.what;
        EXPECT_EQ(g_reconnected, (std::vector<int>{0})) << c.what << ": the connected remote only";
        EXPECT_FALSE(HBMHostIsCreated()) << c.what;
        EXPECT_EQ(HBMHostCountCalls(HBMCallId::DeleteSound), 1u) << c.what;
    }
}

TEST_F(HomeButtonTest, RequestsDuringTheMenuWaitForItAndPowerEndsItAtOnce)
{
    WriteResources(m_disc);
    ASSERT_TRUE(eHomeButton::Initialize());
    struct Case
    {
        const char* what;
        std::atomic<bool>* flag;
        size_t calcs;      // frames the menu ran
        size_t blackOuts;
        std::vector<int> notified;
    };
    // Both requests are raised after the first menu frame and noticed around the second. Power
    // leaves right there, giving 2 frames; reset goes on through the black-out and one more frame
    // before the restart is handed over.
    const Case cases[] = {
        {"reset: black out, then restart", &s_bResetPressed, 2 + HBM_BLACKOUT_FRAMES + 1, 1, {kResetKindRestart}},
        {"power: shut down at once", &s_bPowerPressed, 2, 0, {kResetKindShutdown}},
    };
    for (const Case& c : cases)
    {
        ClearRequests();
        HBMHostReset();
        g_resetKinds.clear();
        // Raises the request once only: the flag is set from the retrace, as it would be by a
        // button pressed while the menu is open.
        m_onRetrace = [&c, done = false]() mutable {
            if (!done && HBMHostCountCalls(HBMCallId::Calc) == 1)
            {
                done = true;
                *c.flag = true;
            }
        };
        PressHome();
        EXPECT_EQ(HBMHostCountCalls(HBMCallId::Calc), c.calcs) << c.what;
        EXPECT_EQ(HBMHostCountCalls(HBMCallId::StartBlackOut), c.blackOuts) << c.what;
        EXPECT_EQ(g_resetKinds, c.notified) << c.what << ": held off during the menu, handed over once after";
    }
}

TEST_F(HomeButtonTest, TheMenuDoesNotOpenDuringADiscErrorAfterAFatalSaveErrorOrWithoutItsResources)
{
    WriteResources(m_disc);
    ASSERT_TRUE(eHomeButton::Initialize());
    eMemCard::s_status = 3;
    PressHome();
    EXPECT_EQ(HBMHostCountCalls(HBMCallId::Create), 0u) << "save status 3";
    eMemCard::s_status = 0;

    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    // Calls the menu directly instead of through HOME, so the drive's state is the only thing left
    // that can keep it shut.
    eHomeButton::DisplayHomeButtonMenu();
    DVDHostSetDriveStatus(DVD_STATE_END);
    EXPECT_EQ(HBMHostCountCalls(HBMCallId::Create), 0u) << "disc error";

    // A missing resource: the game runs on without the menu or its icon.
    eHomeButton::Uninitialize();
    {
        TempDisc noIcon;
        WriteResources(noIcon, "_ENG", false);
        // A missing file does not make Initialize fail; it returns true and s_bHomeButtonValid
        // alone records that the menu cannot be used.
        EXPECT_TRUE(eHomeButton::Initialize());
    }
    EXPECT_FALSE(eHomeButton::s_bHomeButtonValid);
    PressHome();
    // Disabling with the icon allowed would normally make HOME fade it in, so this shows that the
    // icon too is held back. The enable at the end brings the static counter back to 0.
    eHomeButton::EnableHomeButton(false, true);
    PressHome();
    EXPECT_EQ(HBMHostCountCalls(HBMCallId::Create), 0u);
    EXPECT_EQ(eHomeButton::s_state, eHomeButton::kIconHidden);
    eHomeButton::EnableHomeButton(true, true);
}

TEST_F(HomeButtonTest, TheResourcesFollowTheConsoleLanguageAndFillTheLibrarysRecord)
{
    struct Case
    {
        // Japanese uses the archive without a suffix, and Korean falls back to the English one.
        uint8_t language;
        const char* suffix;
        uint8_t aspect;
        float adjust;
    };
    const Case cases[] = {
        {SC_LANGUAGE_JAPANESE, "", SC_ASPECT_RATIO_4_3, 1.0f},
        {SC_LANGUAGE_DUTCH, "_NED", SC_ASPECT_RATIO_16_9, 1.3684211f},
        {SC_LANGUAGE_KOREAN, "_ENG", SC_ASPECT_RATIO_4_3, 1.0f},
    };
    for (const Case& c : cases)
    {
        TempDisc disc;
        SCHostSetLanguage(c.language);
        SCHostSetAspectRatio(c.aspect);
        WriteResources(disc, c.suffix);
        // Other languages' archives are not what is loaded.
        disc.Write("HomeButton/homeBtn_GER.arc", Bytes("wrong"));
        // Cleared for each case, so that the register values checked below come from this
        // Initialize and not the one before.
        OSHostResetGQR();
        ASSERT_TRUE(eHomeButton::Initialize()) << c.suffix;
        ASSERT_TRUE(eHomeButton::s_bHomeButtonValid) << c.suffix;
        const HBMDataInfo& info = eHomeButton::s_homeButtonInfo;
        const std::string layout = std::string("layout") + c.suffix;
        // Compares just the expected text. For Japanese that is the bare word, which still rules
        // out the German archive's contents.
        EXPECT_EQ(std::memcmp(info.layout, layout.data(), layout.size()), 0) << c.suffix;
        EXPECT_EQ(info.configSize, 7u);
        EXPECT_EQ(info.workSize, eHomeButton::kWorkSize);
        EXPECT_EQ(info.language, c.language);
        EXPECT_EQ(info.option1, 1);
        EXPECT_EQ(info.frameStep, 2.0f) << "no configuration: 30 frames a second";
        EXPECT_FLOAT_EQ(info.adjust.x, c.adjust);
        EXPECT_EQ(info.adjust.y, 1.0f);
        EXPECT_EQ(eHomeButton::s_nIconWidth, 32);
        EXPECT_EQ(OSHostGetGQR(2), 0x40004u);
        EXPECT_EQ(OSHostGetGQR(5), 0x70007u);
        eHomeButton::Uninitialize();
        // The pool must be empty again, or every change of language would leave memory behind.
        EXPECT_EQ(eHomeButton::s_homeButtonPool.GetAllocator()->GetUsedSize(), 0u);
    }
}

TEST_F(HomeButtonTest, AnIconFileThatIsNotOneRGB5A3ImageInsideItsFileIsRefused)
{
    const std::vector<uint8_t> good = IconFile();
    const uint32_t size = static_cast<uint32_t>(good.size());
    struct Case
    {
        const char* what;
        // Byte offset of the 32-bit big-endian word to overwrite in an otherwise good file, so
        // each case breaks one thing.
        uint32_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"two images", 4, 2},
        {"another format", 0x18, 4},
        {"texels past the end", 0x1C, size - 16},
        {"wider than its texels", 0x14, 32u << 16 | 64},
        {"huge", 0x14, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = good;
        cStoreBE32(&bad[c.at], c.value);
        m_disc.Write("HomeButton/homeBtnNotAvailIcon.tpl", bad);
        EXPECT_FALSE(eHomeButton::LoadHomeButtonNotAvailIcon()) << c.what;
        EXPECT_EQ(eHomeButton::s_pNotAvailIconTexData, nullptr) << c.what;
        // Each refused file also serves as a seed for the fuzz corpus, named by its place in the
        // table, so reordering the cases changes which file belongs to which name.
        CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_start_up_images" / ("icon_" + std::to_string(&c - cases)), bad);
    }
    m_disc.Write("HomeButton/homeBtnNotAvailIcon.tpl", good);
    EXPECT_TRUE(eHomeButton::LoadHomeButtonNotAvailIcon());
    // The texels are untiled and tiled again before the comparison, so the loaded texture is
    // expected in the hardware's tiled layout.
    EXPECT_EQ(std::memcmp(eHomeButton::s_pNotAvailIconTexData, TileRGB5A3(UntileRGB5A3(good.data() + kTplDataOffset, 32, 32)).data(),
                          32 * 32 * 2),
              0);
}

TEST_F(HomeButtonTest, TheDigitalCursorMovesOneStepOrOneDiagonalAndOnlyForOneDirection)
{
    constexpr float s = 0.03515625f;
    // A diagonal moves by about 0.02486 on each axis, which makes its length the same as that of a
    // straight step.
    constexpr float d = s * 0.7071f;
    struct Case
    {
        unsigned long buttons;
        bool moves;
        float dx, dy;
    };
    const Case cases[] = {
        {0x0001, true, 0, -s},       {0x4000, true, 0, s},         {0x0002, true, -s, 0},
        {0x8000, true, s, 0},        {0x0003, true, -d, -d},       {0x4002, true, -d, d},
        {0x8001, true, d, -d},       {0xC000, true, d, d},         {0x0000, false, 0, 0},
        {0x4001, false, 0, 0},       {0x8002, false, 0, 0},        {0x4003, false, 0, 0},
        {0x0001 | 0x0400, true, 0, -s}, // other bits do not count
    };
    for (const Case& c : cases)
    {
        Vec2 pos{0.5f, -0.5f};
        EXPECT_EQ(eHomeButton::CalcDigitalCursorPos(c.buttons, &pos), c.moves) << std::hex << c.buttons;
        EXPECT_FLOAT_EQ(pos.x, 0.5f + c.dx) << std::hex << c.buttons;
        EXPECT_FLOAT_EQ(pos.y, -0.5f + c.dy) << std::hex << c.buttons;
    }
    // Starts in the corner and pushes outwards. Both coordinates are held at 1 and -1, yet the
    // call still reports a move because one direction was held.
    Vec2 edge{1.0f, -1.0f};
    EXPECT_TRUE(eHomeButton::CalcDigitalCursorPos(0x8001, &edge));
    EXPECT_EQ(edge.x, 1.0f) << "clamped";
    EXPECT_EQ(edge.y, -1.0f);
}
} // namespace
