#pragma once
// The mouse, with its cursor sprite and the rubber-band drag box that
// scripts drive.
// This console has none: its console half marks it unsupported, and an
// unsupported mouse is never updated (buttons released, position at the
// centre) while `present` keeps the value start-up and
// eInput::RecheckPresent give it. All static.
#include "core/cHandle.h"
#include "core/cRelaxed.h"
#include "core/cTimeValue.h"
#include "engine/input/eInput.h"
#include "engine/platform/wii/eColor.h"
#include "math/mVec2.h"

#include <cstdint>

class eCamera;
class eDrawContext;
class eMaterial;
class eSprite;
struct eRect;

class eInputMouse
{
public:
    static constexpr int kNumButtons = 5;

    enum eButton : int32_t
    {
        kButtonUnused = 0,
        kButtonPrimary = 1,
        kButtonSecondary = 2,
        kButtonThird = 3,
        kButtonWheel = 4, // a centred axis resting at 128
    };

    struct eInputState
    {
        // Clears the button records, sets the reset values, then asks the
        // console half whether a mouse is supported. The cursor stays.
        void Reset();
        void PlatformReset();

        eInput::eButtonState buttons[kNumButtons]; // 4: the wheel, a centred axis
        int32_t lastPressedButton = 0;
        bool present = false;
        bool presenceChanged = false;
        bool supported = false;
        bool moved = false;
        // The cursor and the drag box are read by the drawing thread while
        // the game may set them: each is read and written whole.
        cRelaxed<bool> dragActive;
        cTimeValue idleTime;
        int32_t deltaX = 0, deltaY = 0;
        int32_t x = 0, y = 0; // centred on the screen, X right, Y up
        cRelaxed<cHandleT<eSprite>> cursor;
        // The cursor is drawn only at 0 or below; start-up leaves it alone.
        int32_t hideCount = 0;
        mVec2 dragStart{0.0f, 0.0f}, dragEnd{0.0f, 0.0f};
        eColor dragColor{255, 0, 255, 0};
        cRelaxed<cHandleT<eMaterial>> dragMaterial;
    };

    // Returns at once while the mouse is unsupported.
    static void Update(cTimeValue step, bool readDevices, bool countIdle);
    static void SetCursor(cHandleT<eSprite> cursor) { s_state.cursor = cursor; }
    // No range checks: button is one of eButton's five values.
    static eInput::eButtonState* GetButtonState(eButton button) { return &s_state.buttons[button]; }

    // The drag box: shown from BeginDrag (both corners at point) until
    // EndDrag, or until the update after the primary button's release.
    static void BeginDrag(const mVec2& point, eColor color, cHandleT<eMaterial> material);
    static void UpdateDrag(const mVec2& point) { s_state.dragEnd = point; }
    static void EndDrag();
    static void GetDragRect(eRect* rect);
    // Neither side longer than 1.
    static bool IsDragEmpty();
    // Four white lines around the box in the screen plane, tinted with the
    // box's colour; nothing without a drag or a live material.
    static void DrawDragBox(eDrawContext& context, const eCamera& camera);

    // Console half.
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    static bool PlatformPresent();
    static void PlatformPreUpdate();
    static void PlatformUpdate();
    // A stand-in device for host tests: while set, the device is present
    // and this writes the raw state of each update. Null on the console.
    static void (*s_pHostRawInput)();

    static eInputState s_state;
    static eInputState s_savedState;
};
