#pragma once
// The health-and-safety screen shown once at start-up, before the game loads
// anything: the warning images for the console's language and screen shape
// in a frame loop of their own, faded in, alternating between a main and an
// extra page on a timer, dismissed by a button once a minimum time has
// passed or by itself after a maximum time, then faded out. The HOME-button
// menu is disabled meanwhile. All static; main thread only.
//
// Each page is drawn with its own image's size; an image holds width x
// height tiled RGB5A3 texels read from its data offset, and a file whose
// texels do not lie inside it is refused.
#include "sdk/gx/GXTypes.h"

#include <cstdint>

class eSafetyScreen
{
public:
    enum eState : int
    {
        kFadingIn = 0,
        kHolding = 1,
        kWaiting = 2,
        kSwitchingPage = 3,
        kFadingOut = 4,
        kDone = 5,
    };

    // Frames of the screen: a button counts from the first, the screen
    // fades out by itself at the second, and a fade lasts the third.
    static constexpr uint32_t kButtonsFromFrame = 60;
    static constexpr uint32_t kTimeOutFrame = 615;
    static constexpr uint32_t kFadeFrames = 15;

    // Runs the whole screen; returns when it has faded out, at the first
    // update that finds a quit or restart requested, or at once when the
    // images cannot be loaded.
    static void Show();
    // Called by Show once the images are loaded, just before the first
    // frame, so that whoever waits on the screen can say how it ends: with
    // the frame from which a button ends it and the frame at which it ends
    // by itself, fade-out included. Null: nobody is told.
    using eShowingCallback = void (*)(uint32_t buttonsFromFrame, uint32_t endFrame);
    static eShowingCallback s_showingCallback;
    // Loads both images; false (nothing kept) when either cannot be.
    static bool Initialize();
    // The per-frame step of the state machine, after the frame's flip.
    static void AnimTick();
    static void DrawWarning();
    static void DrawFade();

    // The images still have to be loaded (set again by the disc-error
    // screen, which may have interrupted their reading).
    static bool s_bLoad;
    static void* s_pWarningTexData;
    static void* s_pWarningExtTexData;
    static GXTexObj s_warningTexObj;
    static GXTexObj s_warningExtTexObj;
    // The main and the extra image's sizes in texels.
    static uint32_t s_nWarningWidth;
    static uint32_t s_nWarningHeight;
    static uint32_t s_nWidth;
    static uint32_t s_nHeight;
    static int s_state;
    static uint32_t s_totalFrame;
    static uint32_t s_fadeFrame;
    static uint8_t s_fadeAlpha; // opacity of the black veil
    static bool s_bShowExtScreen;
    static float s_matrix[3][4];
    static float s_projection[4][4];

    // Frees both images (the screen does after its loop).
    static void FreeImages();
};
