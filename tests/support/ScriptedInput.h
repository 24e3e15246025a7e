#pragma once
// The engine's input over the scripted remotes: Start loads a controller
// script (its lines as the remote stand-in reads them) and starts the
// input; Frame moves the time base on by 1/30 s and runs one input update.
// The keyboard and the mouse stay absent, as on the console.
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eConfigWii.h"
#include "sdk/kpad/KPADHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/wpad/WPADHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class ScriptedInput
{
public:
    ScriptedInput() = default;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;
    ~ScriptedInput() { Stop(); }

    // False (with a test failure) when the script is refused.
    bool Start(const std::string& script)
    {
        Clean();
        m_config.emplace();
        m_config->m_nMaxControllers = 4;
        WPADScriptError error{};
        if (!WPADHostLoadScript(script.data(), script.size(), &error))
        {
            ADD_FAILURE() << error.line << ": " << error.message;
            return false;
        }
        m_bStarted = eInput::Initialize();
        EXPECT_TRUE(m_bStarted);
        return m_bStarted;
    }
    void Stop()
    {
        if (m_bStarted)
            eInput::Uninitialize();
        m_bStarted = false;
        m_config.reset();
        Clean();
    }
    static void Frame()
    {
        OSAdvanceTime(OS_TIMER_CLOCK / 30);
        eInput::Update(20, true, true);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

private:
    static void Clean()
    {
        KPADHostReset();
        OSSetManualTime(true);
        OSSetTime(0);
        eInput::s_curTime = 0;
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
            s.rumbleTime = 0;
    }

    std::optional<eConfigWii> m_config;
    bool m_bStarted = false;
};
