// The health-and-safety screen over the stand-ins, frame by frame: the pages'
// timeline without a press, the veil's opacities, which presses count, the
// files per language and screen shape, each page drawn over the whole
// viewport with its own size, and files that are refused.
#include "engine/platform/wii/eSafetyScreen.h"

#include "core/cBuildInfo.h"
#include "core/cEndian.h"
#include "core/cLanguage.h"
#include "sdk/sc/SC.h"
#include "tests/engine/platform/wii/StartUpScreenFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/tpl/TplFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TplImage SafetyPicture(uint32_t width, uint32_t height, uint8_t shade)
{
    TplImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * height * 4, shade);
    return image;
}

class SafetyScreenTest : public StartUpScreenFixture
{
protected:
    // Both pages for an English 4:3 console: main 64 x 48, extra 32 x 32.
    void WritePages(const char* code = "eng", const char* shape = "")
    {
        m_disc.Write(std::string("Warning/warning_") + code + shape + ".tpl", BuildTpl(SafetyPicture(64, 48, 200)));
        m_disc.Write(std::string("Warning/warningExt_") + code + shape + ".tpl", BuildTpl(SafetyPicture(32, 32, 90)));
    }

    // Shows the screen; per frame drawn, whether the extra page was on it.
    std::vector<bool> Run()
    {
        std::vector<bool> ext;
        uint32_t lastTick = UINT32_MAX;
        auto press = m_onRetrace;
        m_onRetrace = [&] {
            // The frame of tick s_totalFrame + 1 has just been drawn.
            if (eSafetyScreen::s_totalFrame != lastTick && eSafetyScreen::s_state != eSafetyScreen::kDone)
            {
                lastTick = eSafetyScreen::s_totalFrame;
                ext.push_back(eSafetyScreen::s_bShowExtScreen);
                if (press)
                    press();
            }
        };
        eSafetyScreen::Show();
        return ext;
    }

    // Presses A on the first remote so that tick `tick` sees it.
    void PressAt(uint32_t tick)
    {
        m_onRetrace = [tick] {
            if (eSafetyScreen::s_totalFrame + 1 == tick)
                QueueButtons(WPAD_BUTTON_A);
        };
    }

    // The veil's opacity per frame it was drawn (each frame runs twice on
    // the graphics processor, once per half of the screen).
    std::vector<int> VeilOpacities() const
    {
        std::vector<int> out;
        for (const StartUpScreenDraw& d : m_draws)
            if (d.format == GX_VTXFMT0 && d.count == 4 && d.first.color[0].r == 0)
                if (out.empty() || out.back() != d.first.color[0].a)
                    out.push_back(d.first.color[0].a);
        return out;
    }
};

TEST_F(SafetyScreenTest, WithoutAPressThePagesAlternateOnTheTimerAndTheScreenFadesOutAtItsEnd)
{
    WritePages();
    const std::vector<bool> ext = Run();
    ASSERT_EQ(ext.size(), 630u) << "fade-out from the 615th tick, 15 frames";
    EXPECT_EQ(eSafetyScreen::s_state, eSafetyScreen::kDone);
    for (size_t frame = 1; frame <= ext.size(); ++frame)
    {
        const bool expected = (frame >= 167 && frame <= 316) || frame >= 467;
        ASSERT_EQ(ext[frame - 1], expected) << "frame " << frame;
    }

    std::vector<int> veil;
    for (int a = 255; a >= 17; a -= 17)
        veil.push_back(a);
    for (int a = 0; a <= 238; a += 17)
        veil.push_back(a);
    EXPECT_EQ(VeilOpacities(), veil);

    EXPECT_EQ(eSafetyScreen::s_pWarningTexData, nullptr) << "freed after the loop";
    EXPECT_EQ(eSafetyScreen::s_pWarningExtTexData, nullptr);
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0) << "the menu is available again";
}

TEST_F(SafetyScreenTest, APressCountsFromThe61stTickUnlessAPageSwitchTakesItsTick)
{
    struct Case
    {
        uint32_t tick;
        size_t frames;
    };
    for (const Case& c : {Case{30, 630}, Case{60, 630}, Case{61, 76}, Case{165, 630}, Case{200, 215}})
    {
        ResetScreens();
        WritePages();
        PressAt(c.tick);
        EXPECT_EQ(Run().size(), c.frames) << "press at tick " << c.tick;
    }
}

// A quit, a power press handled by a notifier that leaves the program as the
// game's does, or a soft restart, raised while a page shows, ends the screen
// at its next update: no more frames, the images freed, the menu enabled.
TEST_F(SafetyScreenTest, ARequestToLeaveEndsTheScreenAtItsNextUpdate)
{
    struct Case
    {
        const char* what;
        void (*raise)();
        uint32_t tick;
    };
    const Case cases[] = {
        {"quit", [] { cQuitApp(); }, 10},
        {"power pressed", [] { OSHostPressPower(); }, 100},
        {"power pressed while the veil fades in", [] { OSHostPressPower(); }, 3},
        {"soft restart", [] { cRestartApp(true); }, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetScreens();
        ClearRequests();
        cSetResetPowerCallbacks();
        cSetResetNotify([](int) { cHandleShutdown(); });
        WritePages();
        m_onRetrace = [&c] {
            if (eSafetyScreen::s_totalFrame + 1 == c.tick)
                c.raise();
        };
        Run();
        // Each update that goes on draws a frame and ticks once (the flush
        // after the loop waits a retrace but ticks nothing).
        EXPECT_EQ(eSafetyScreen::s_totalFrame, c.tick) << "no frame after the one that saw the request";
        EXPECT_NE(eSafetyScreen::s_state, eSafetyScreen::kDone);
        EXPECT_EQ(eSafetyScreen::s_pWarningTexData, nullptr);
        EXPECT_EQ(eSafetyScreen::s_pWarningExtTexData, nullptr);
        EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
        cRestartApp(false);
        OSSetResetCallback(nullptr);
        OSSetPowerCallback(nullptr);
    }
}

TEST_F(SafetyScreenTest, EachPageFillsTheViewportWithItsOwnSize)
{
    struct Case
    {
        uint32_t pressAt; // the last frame shows the main page (61) or the extra one (200)
        float width, height;
    };
    for (const Case& c : {Case{61, 608.0f, 456.0f}, Case{200, 16.0f, 8.0f}})
    {
        ResetScreens();
        m_draws.clear();
        m_disc.Write("Warning/warning_eng.tpl", BuildTpl(SafetyPicture(608, 456, 255)));
        m_disc.Write("Warning/warningExt_eng.tpl", BuildTpl(SafetyPicture(16, 8, 0)));
        PressAt(c.pressAt);
        Run();
        const StartUpScreenDraw* page = nullptr;
        for (const StartUpScreenDraw& d : m_draws)
            if (d.format == GX_VTXFMT7 && d.count == 4 && d.first.pos[0] == 0.0f && d.first.pos[1] == 0.0f)
                page = &d;
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->third.pos[0], c.width);
        EXPECT_EQ(page->third.pos[1], c.height);
        EXPECT_EQ(page->third.tex[0][0], 1.0f);
        EXPECT_EQ(page->third.tex[0][1], 1.0f);
        // The page's projection takes its corners to the viewport's corners.
        const float(&m)[4][4] = eSafetyScreen::s_projection;
        EXPECT_FLOAT_EQ(m[0][3], -1.0f);
        EXPECT_FLOAT_EQ(m[0][0] * c.width + m[0][3], 1.0f);
        EXPECT_FLOAT_EQ(m[1][3], 1.0f);
        EXPECT_FLOAT_EQ(m[1][1] * c.height + m[1][3], -1.0f);
    }
}

TEST_F(SafetyScreenTest, TheFilesFollowTheConsolesLanguageAndScreenShape)
{
    struct Case
    {
        uint8_t language;
        uint8_t aspect;
        const char* code;
        const char* shape;
    };
    const Case cases[] = {
        {SC_LANGUAGE_TRADITIONAL_CHINESE, SC_ASPECT_RATIO_4_3, "chi", ""},
        {SC_LANGUAGE_ENGLISH, SC_ASPECT_RATIO_16_9, "eng", "_wide"},
        {SC_LANGUAGE_GERMAN, SC_ASPECT_RATIO_4_3, "ger", ""},
    };
    for (const Case& c : cases)
    {
        TempDisc disc;
        SCHostSetLanguage(c.language);
        SCHostSetAspectRatio(c.aspect);
        EXPECT_FALSE(eSafetyScreen::Initialize()) << c.code << c.shape << ": nothing on the disc yet";
        disc.Write(std::string("Warning/warning_") + c.code + c.shape + ".tpl", BuildTpl(SafetyPicture(8, 8, 1)));
        disc.Write(std::string("Warning/warningExt_") + c.code + c.shape + ".tpl", BuildTpl(SafetyPicture(8, 8, 1)));
        EXPECT_TRUE(eSafetyScreen::Initialize()) << c.code << c.shape;
    }
    eSafetyScreen::Initialize(); // with the disc gone: refused, nothing kept
    EXPECT_EQ(eSafetyScreen::s_pWarningTexData, nullptr);
}

TEST_F(SafetyScreenTest, ARefusedFileEndsTheScreenAtOnceWithTheMenuEnabledAgain)
{
    const std::vector<uint8_t> good = BuildTpl(SafetyPicture(32, 32, 9));
    const uint32_t size = static_cast<uint32_t>(good.size());
    struct Case
    {
        const char* what;
        uint32_t at; // a big-endian word written there, or the length to cut to
        uint32_t value;
        bool cut;
    };
    const Case cases[] = {
        {"two images", 4, 2, false},
        {"another format", 0x18, 4, false},
        {"texels past the end", 0x1C, size - 100, false},
        {"taller than its texels", 0x14, 0x0040 << 16 | 32, false},
        {"one byte short", size - 1, 0, true},
    };
    for (const Case& c : cases)
    {
        ResetScreens();
        m_draws.clear();
        std::vector<uint8_t> bad = good;
        if (c.cut)
            bad.resize(c.at);
        else
            cStoreBE32(&bad[c.at], c.value);
        m_disc.Write("Warning/warning_eng.tpl", good);
        m_disc.Write("Warning/warningExt_eng.tpl", bad);
        eSafetyScreen::Show();
        EXPECT_EQ(eSafetyScreen::s_totalFrame, 0u) << c.what;
        EXPECT_TRUE(m_draws.empty()) << c.what;
        EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0) << c.what;
        EXPECT_EQ(eSafetyScreen::s_pWarningTexData, nullptr) << c.what << ": the main page's buffer is freed too";
        CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_start_up_images" / ("warning_" + std::to_string(&c - cases)), bad);
    }
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_start_up_images" / "warning_good", good);
}
} // namespace
