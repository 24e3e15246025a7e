// The game types registered before main (looked up by id only, so the
// static registrations are what is tested) and the framework's statics.
// Add each new game type and static here.
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameInit.h"
#include "game/runtime/gcSystemUI.h"
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

TEST(GameTypes, EveryGameTypeIsRegisteredAtStartUp)
{
    ExpectRegisteredTypes({
        {0x6A, "gcExpression", "Expression", 1, nullptr, nullptr, 0, false},
        {0x6B, "gcAction", "Action", 0x6A, nullptr, nullptr, 0, false},
        {0x6C, "gcValue", "Value", 0x6A, nullptr, nullptr, 0x80, false},
        {0x6D, "gcLValue", "L-Value", 0x6C, nullptr, nullptr, 0x80, false},
        {0x69, "gcEvent", "Event", 1, nullptr, nullptr, 0, true},
        {0x116, "gcMessageHandler", "Message Handler", 1, nullptr, nullptr, 0, true},
        {0x7B, "gcConstant", "Constant", 3, "Constants", "k", 5, true},
        {0x165, "gcExternalVariable", "External Variable", 3, "External Variables", "ekv", 0x21, true},
        {0x74, "gcFunction", "Function", 3, "Functions", "fn", 5, true},
        {0xB6, "gcStateMachine", "State Machine", 3, "StateMachines", "sm", 5, true},
        {0x2C6, "gcPlannerTask", "Planner Task", 3, "Planner Tasks", "tsk", 5, false},
        {0x11C, "gcStringTable", "StringTable", 3, "StringTables", "stb", 5, true},
        {0x216, "gcTableTemplate", "TableTemplate", 3, "TableTemplates", "tt", 5, true},
        {0x79, "gcVariable", "Variable", 3, "Variables", "kv", 4, true},
        {0xDD, "gcTimer", "Timer", 3, "Timers", "tim", 4, true},
        {0x9B, "gcTrigger", "Trigger", 3, "Triggers", "trg", 0, true},
        {0x7C, "gcConstantGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x167, "gcExternalVariableGroup", nullptr, 4, nullptr, nullptr, 0x30, true},
        {0x75, "gcFunctionGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x7A, "gcVariableGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0xDE, "gcTimerGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x9C, "gcTriggerGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0xB7, "gcStateMachineGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x2C7, "gcPlannerTaskGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x88, "gcStringTableGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x217, "gcTableTemplateGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x63, "gcGameGlobals", "Globals", 5, nullptr, nullptr, 0, true},
        {0x64, "gcGame", "Game", 5, "Games", "gam", 1, true},
        {0x28D, "gcConfig", "GameCore Config", 1, nullptr, nullptr, 0, true},
        {0x1B8, "gcConfiguration", "Configuration", 3, "Configurations", "cfg", 1, true},
    });
}

TEST(GameTypes, StartUpBuildsTheFrameworksStaticsAndMayRunAgain)
{
    EXPECT_TRUE(gcGameInit::Run());
    EXPECT_TRUE(gcGameInit::Run());
    EXPECT_STREQ(gcGame::s_gamePool.GetName(), "Game");
    EXPECT_EQ(gcGame::s_gamePool.GetAllocator()->GetStart(), nullptr) << "no memory until the game gives it some";
    EXPECT_EQ(gcGame::s_gamePool.GetAllocator()->GetAllocatedSize(), 0u);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 0);
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 1.0f);
    const gcSystemUI& ui = gcSystemUI::s_instance;
    EXPECT_NE(ui.GetThreadId(), 0u);
    EXPECT_FALSE(ui.IsBusy()) << "made suspended";
    EXPECT_EQ(ui.GetUIType(), gcSystemUI::kUITypeNone);
    EXPECT_EQ(ui.GetOptionCount(), 0);
    EXPECT_EQ(ui.GetDefaultOption(), 0);
    EXPECT_EQ(ui.GetShowEvent(), nullptr);
    EXPECT_EQ(ui.GetResultEvent(), nullptr);
    EXPECT_EQ(ui.GetObject().Get(), nullptr);
}
