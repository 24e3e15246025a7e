#pragma once
// Start-up on a temporary disc and flash, with manual retraces and time.
// Everything start-up builds lives in the Global pool, whose bump allocator
// frees nothing: each test gets it back empty, and whatever a test left
// standing (a failed start-up stops where it failed) is taken down after it.
#include "core/cFileSystem.h"
#include "core/cMemPool.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcConfiguration.h"
#include "game/runtime/gcGameCore.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSReport.h"
#include "sdk/os/OSReset.h"
#include "sdk/os/OSTime.h"
#include "sdk/sc/SCHost.h"
#include "sdk/vi/VIHost.h"
#include "sdk/wpad/WPADHost.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TempFlash.h"
#include "tools/demodisc/DemoDisc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class StartUpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VIHostReset();
        VIHostSetClockMode(VIClockMode::Manual);
        OSSetManualTime(true);
        SCHostReset();
        WPADHostClearCalls();
        OSHostClearReports();
        ClearRequests();
        EmptyGlobalPool();
    }

    void TearDown() override
    {
        gcConfiguration::Uninitialize();
        if (eVideoPlatform::s_pFifoA)
            eVideoPlatform::Uninitialize();
        EmptyGlobalPool();
        DVDHostSetDriveStatus(DVD_STATE_END);
        cFileSystem::SetFileErrorNotify(nullptr);
        cFileSystem::s_errorBegin = nullptr;
        cFileSystem::s_errorDisplay = nullptr;
        cFileSystem::s_errorEnd = nullptr;
        cSetResetNotify(nullptr);
        OSSetResetCallback(nullptr);
        OSSetPowerCallback(nullptr);
        eHomeButton::s_uiCallback = nullptr;
        gcConfig::s_fUpdateTimeScale = 1.0f;
        gcConfig::s_updateTimeScaled = cTimeValue(0);
        ClearRequests();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::RealTime);
        OSSetManualTime(false);
        SCHostReset();
    }

    // No request pending, none served, reset handling on.
    static void ClearRequests()
    {
        s_bQuit = false;
        s_bResetDisabled = false;
        s_bResetPressed = false;
        s_bPowerPressed = false;
        s_bSysMenu = false;
        s_bDataMenu = false;
        s_bRequestHandled = false;
        OSHostClearRequest();
    }

    static void EmptyGlobalPool() { cMemPool::AllocGlobalPool()->GetAllocator()->Reset(); }

    // The default configuration file on the disc.
    void WriteConfiguration()
    {
        DemoRecord records[4];
        DefaultConfigurationRecords(records);
        m_disc.Write(ConfigurationPath(), ConfigurationFile(records));
    }

    // gcGameCore::Run with the program's name and these arguments.
    static bool Run(std::vector<std::string> args = {})
    {
        std::vector<char*> argv{const_cast<char*>("game")};
        for (std::string& arg : args)
            argv.push_back(arg.data());
        return gcGameCore::Run(static_cast<int>(argv.size()), argv.data());
    }

    TempDisc m_disc;
    TempFlash m_flash;
};
