#pragma once
// The mouse, with its cursor sprite and the drag box that scripts drive.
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

class eInputMouse
{
public:
    static constexpr int kNumButtons = 5;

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
        mVec2 dragStart{0.0f, 0.0f}, dragEnd{0.0f, 0.0f};
        eColor dragColor{255, 0, 255, 0};
        cRelaxed<cHandleT<eMaterial>> dragMaterial;
    };

    // Returns at once while the mouse is unsupported.
    static void Update(cTimeValue step, bool readDevices, bool countIdle);
    static void SetCursor(cHandleT<eSprite> cursor) { s_state.cursor = cursor; }
    // Draws the drag box; the box's drawing comes with the material draw
    // states, until then it draws nothing.
    static void DrawDragBox(eDrawContext& context, const eCamera& camera);

    // Console half.
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    static bool PlatformPresent();
    static void PlatformPreUpdate();
    static void PlatformUpdate();

    static eInputState s_state;
};
