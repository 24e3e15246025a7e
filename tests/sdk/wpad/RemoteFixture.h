#pragma once
// Tests of the remote stand-in: both libraries fresh and the time base
// manual from 0; a script started with the library.
#include "sdk/kpad/KPAD.h"
#include "sdk/kpad/KPADHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/wpad/WPADHost.h"

#include <gtest/gtest.h>

#include <string>

class RemoteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KPADHostReset();
        OSSetManualTime(true);
        OSSetTime(0);
    }
    // The host clock runs again for whichever test comes next.
    void TearDown() override
    {
        KPADHostReset();
        OSSetManualTime(false);
    }

    static void Start(const std::string& script)
    {
        WPADScriptError error{};
        ASSERT_TRUE(WPADHostLoadScript(script.data(), script.size(), &error)) << error.line << ": " << error.message;
        KPADInit();
    }

    static void AdvanceMs(int64_t ms) { OSAdvanceTime(OSMillisecondsToTicks(ms)); }
};
