#pragma once
// The HOME-button menu (console half). The frame start and end give it a
// chance to update and to draw its not-available icon.
#include <cstdint>

class eHomeButton
{
public:
    // (channel, result): the remotes' connection report, which the menu
    // passes on for the controllers it reconnects.
    using eControllerCallback = void (*)(int32_t channel, int32_t result);
    // Told 1 just before the menu opens and 0 after it has closed.
    using eUICallback = void (*)(int open);

    // The menu's state; 3 while the menu itself is drawing the frame.
    static int s_state;
    // The menu is on the screen (remotes beyond the game's count are then
    // read and kept).
    static bool s_bHomeMenuShown;
    static eControllerCallback s_controllerCallback;
    static eUICallback s_uiCallback;

    // Nests disables: disabling adds one to the counter, enabling takes one
    // off (never below zero); the menu can open only while it is zero. The
    // second argument asks for the not-available icon on a press while
    // disabled.
    static void EnableHomeButton(bool enable, bool showIcon);
    static bool IsHomeButtonEnabled() { return s_nDisableCount == 0; }
    static int s_nDisableCount;

    // Loads the menu's resources for the console language; true.
    static bool Initialize();
    static void Uninitialize();

    static void Update();
    static void Draw();
    // Once per input update, before the remotes are read.
    static void CheckHomeButtonPressed();
};
