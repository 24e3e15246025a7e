#pragma once
// The start-up screens and the HOME-button menu over the stand-ins: video up
// with manual retraces and time, the remotes read through the input layer
// (channel 0 holds a bare remote), a temporary disc, and every draw the
// graphics processor executes kept with its vertices. A retrace hook lets a
// test act at a chosen frame (queue a remote sample, raise a request).
#include "core/cUpdateOS.h"
#include "engine/audio/eAudio.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eSafetyScreen.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "sdk/gx/GXHost.h"
#include "sdk/gx/GXVertex.h"
#include "sdk/hbm/HBM.h"
#include "sdk/kpad/KPADHost.h"
#include "sdk/os/OSReset.h"
#include "sdk/os/OSTime.h"
#include "sdk/sc/SCHost.h"
#include "sdk/vi/VIHost.h"
#include "sdk/wpad/WPADHost.h"
#include "tests/support/SystemRequests.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A draw the graphics processor executed: format and its first vertex.
struct StartUpScreenDraw
{
    uint8_t format;
    uint16_t count;
    GXVertex first;
    GXVertex third;
};

class StartUpScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VIHostReset();
        VIHostSetClockMode(VIClockMode::Manual);
        OSSetManualTime(true);
        SCHostReset();
        KPADHostReset();
        HBMHostReset();
        GXHostReset();
        ClearRequests();
        ResetScreens();
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        ASSERT_TRUE(eInput::Initialize());
        GXHostSetExecuteHook(&StartUpScreenFixture::OnExecute, this);
        VIHostSetRetraceHook(&StartUpScreenFixture::OnRetrace, this);
    }

    void TearDown() override
    {
        VIHostSetRetraceHook(nullptr, nullptr);
        GXHostSetExecuteHook(nullptr, nullptr);
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
        eHomeButton::Uninitialize();
        ResetScreens();
        cSetResetNotify(nullptr);
        ClearRequests();
        HBMHostReset();
        KPADHostReset();
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::RealTime);
        OSSetManualTime(false);
        SCHostReset();
    }

    static void ResetScreens()
    {
        eHomeButton::s_bHomeButtonValid = false;
        eHomeButton::s_nHomeButtonDisableCounter = 0;
        eHomeButton::s_bHomeMenuShown = false;
        eHomeButton::s_bShowNotAvailIcon = true;
        eHomeButton::s_state = eHomeButton::kIconHidden;
        eHomeButton::s_fadeAlpha = 255;
        eHomeButton::s_uiCallback = nullptr;
        eSafetyScreen::s_bLoad = true;
        eSafetyScreen::s_state = eSafetyScreen::kFadingIn;
        eSafetyScreen::s_totalFrame = 0;
        eSafetyScreen::s_fadeFrame = 0;
        eSafetyScreen::s_fadeAlpha = 255;
        eSafetyScreen::s_bShowExtScreen = false;
        eMemCard::s_status = 0;
        eAudio::s_nAllPausedCount = 0;
    }

    static void ClearRequests() { ClearSystemRequests(); }

    // A remote sample with these buttons held, for the next read of channel 0.
    static void QueueButtons(uint32_t hold, int32_t channel = 0)
    {
        KPADStatus s{};
        s.hold = hold;
        s.acc = KPADVec3{0.0f, -1.0f, 0.0f};
        s.accValue = 1.0f;
        KPADHostQueueSample(channel, s);
    }

    // One input update as the game's frame makes it.
    static void InputFrame() { eInput::Update(cTimeValue(20), true, true); }

    static void OnExecute(const GXCall& call, void* context)
    {
        auto* self = static_cast<StartUpScreenFixture*>(context);
        if (call.id != kGXCallDraw || call.U(2) < 3)
            return;
        StartUpScreenDraw d{};
        d.format = static_cast<uint8_t>(call.U(1));
        d.count = static_cast<uint16_t>(call.U(2));
        call.ReadVertex(0, &d.first);
        call.ReadVertex(2, &d.third);
        self->m_draws.push_back(d);
    }

    static void OnRetrace(uint32_t, void* context)
    {
        auto* self = static_cast<StartUpScreenFixture*>(context);
        if (self->m_onRetrace)
            self->m_onRetrace();
    }

    TempDisc m_disc;
    std::vector<StartUpScreenDraw> m_draws;
    std::function<void()> m_onRetrace;
};
