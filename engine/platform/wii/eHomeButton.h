#pragma once
// The HOME-button menu (console half). Loads the menu library's resources
// for the console language, opens the menu when HOME is pressed and the game
// allows it, runs the menu's own frame loop until the player leaves it and
// carries out the choice: back to the game, the system menu or a restart.
// While the game has the menu disabled, HOME shows a not-available icon that
// fades in, stays and fades out; the frame start and end update and draw it.
// All static; main thread only.
#include "core/cMemPool.h"
#include "core/cRelaxed.h"
#include "sdk/gx/GXTypes.h"
#include "sdk/hbm/HBM.h"

#include <cstdint>

class eHomeButton
{
public:
    // (channel, result): the remotes' connection report, which the menu
    // passes on for the controllers it reconnects.
    using eControllerCallback = void (*)(int32_t channel, int32_t result);
    // Told 1 just before the menu opens and 0 after it has closed.
    using eUICallback = void (*)(int open);

    // The icon's states.
    enum eIconState : int
    {
        kIconFadingIn = 0,
        kIconShown = 1,
        kIconFadingOut = 2,
        kIconHidden = 3,
    };

    static constexpr uint32_t kPoolSize = 1579136;
    static constexpr uint32_t kWorkSize = 0x80000;
    static constexpr uint32_t kSoundSize = 100096;
    static constexpr int kControllers = 4;

    // Loads the menu's resources. A missing resource leaves the game without
    // a menu (true); false only when the menu's memory cannot be had.
    static bool Initialize();
    static void Uninitialize();
    // A disc file read whole into the pool (32-byte aligned); null when it
    // is missing or cannot be read.
    static void* LoadHomeButtonResource(const char* path, unsigned& size);
    // The not-available icon: one RGB5A3 image.
    static bool LoadHomeButtonNotAvailIcon();

    // Nested: the menu is available while no disable is outstanding. A
    // disable with showIcon false keeps the icon off until the menu is
    // enabled again.
    static void EnableHomeButton(bool enable, bool showIcon);
    // Once per input update, before the remotes are read.
    static void CheckHomeButtonPressed();
    // Runs the menu until the player leaves it, then carries out the choice.
    static void DisplayHomeButtonMenu();
    // Moves the cursor by the Classic Controller's D-pad; false (pos left
    // alone) unless one direction or one diagonal is pressed.
    static bool CalcDigitalCursorPos(unsigned long buttons, Vec2* pos);

    // The icon, once a frame while it is not hidden.
    static void Update();
    static void Draw();

    static cStaticMemPool s_homeButtonPool;
    static HBMDataInfo s_homeButtonInfo;
    static void* s_pHomeButtonSounds;
    static void* s_pHomeButtonSoundInstance;
    static bool s_bHomeButtonValid;
    static uint16_t s_nHomeButtonDisableCounter;
    // The menu is on the screen (remotes beyond the game's count are then
    // read and kept). The remote-speaker alarm reads it on its own thread.
    static cRelaxed<bool> s_bHomeMenuShown;
    static bool s_bShowNotAvailIcon;
    static int s_state;
    static uint8_t s_fadeAlpha; // 0 opaque, 255 invisible
    static int s_totalFrame;
    static int s_fadeFrame;
    static void* s_pNotAvailIconTexData;
    static int s_nIconWidth;
    static int s_nIconHeight;
    static float s_fIconXPos;
    static float s_fIconYPos;
    static GXTexObj s_notAvailIconTexObj;
    static float s_matrix[3][4];
    static eControllerCallback s_controllerCallback;
    static eUICallback s_uiCallback;

    // The resources other than the icon: layout archive, speaker sounds,
    // messages, configuration, and their sizes.
    static void* s_pResources[4];
    static unsigned s_nResourceSizes[4];
    static void* s_pWork;
};
