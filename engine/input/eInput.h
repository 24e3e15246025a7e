#pragma once
// The engine's input front: once a frame it advances the input clock and
// updates the four controllers, the mouse and the keyboard. Every button,
// trigger, stick axis and analog reading of a device is one eButtonState.
// All static.
#include "core/cTimeValue.h"

#include <cstdint>

class eCamera;
class eDrawContext;

class eInput
{
public:
    // One button, axis or analog value for one frame.
    class eButtonState
    {
    public:
        // Stores a raw byte and leaves every other field alone.
        eButtonState& operator=(unsigned char r)
        {
            raw = r;
            return *this;
        }
        eButtonState& operator=(const eButtonState&) = default;
        operator unsigned char() const { return raw; }

        // The button rule: value, edges, double press, hold time and
        // auto-repeat from this frame's raw byte against the previous state,
        // at the input clock's time. Centred axes rest at 128; unsigned
        // inputs lose the dead zone from their raw byte.
        void Update(const eButtonState& previous, bool allowRepeat, bool centred, unsigned char deadZone);

        // The value of a centred raw byte (-1..1) after the dead zone.
        static float CentredValue(unsigned char raw, unsigned char deadZone);
        // Every field equal, the times included.
        bool operator==(const eButtonState& o) const;

        float value = 0.0f;
        uint8_t raw = 0; // 0 released; centred axes rest at 128
        bool pressed = false;
        bool released = false;
        bool doublePressed = false;
        bool repeated = false;
        cTimeValue heldTime;
        cTimeValue pressTime;
        cTimeValue repeatTime;
    };

    // Starts the controllers (false when they cannot start), the mouse and
    // the keyboard; registered as an engine initializer.
    static bool Initialize();
    static void Uninitialize();

    // Advances the clock by step and updates the controllers, the mouse and
    // the keyboard. readDevices false freezes the devices for this frame;
    // countIdle lets idle time grow.
    static void Update(cTimeValue step, bool readDevices, bool countIdle);
    // No edges on the interface buttons (controllers 30-41, keyboard confirm
    // and back), and their auto-repeat starts over: a dialog taking focus
    // does not act on the press that opened it.
    static void ResetUI();
    static void ResetIdleTime();
    // Every device counts as present, so the next update reports each one
    // that is in fact absent.
    static void RecheckPresent();

    // Whether Draw would draw anything: a mouse cursor, a drag box or a
    // controller pointer.
    static bool WillDraw();
    // The mouse cursor, the drag box, then each present controller's pointer
    // cursor, as sprites in the screen plane (X right, Z up). Runs on the
    // drawing thread.
    static void Draw(eDrawContext& context, const eCamera& camera);

    // Half the width and height of the virtual screen (screen units).
    static void GetVirtualHalfExtents(int* halfWidth, int* halfHeight);

    static cTimeValue s_curTime;
    static cTimeValue s_doubleTapTime;
    static cTimeValue s_repeatDelayTime;
    static cTimeValue s_repeatTime;
    // The input clock kept aside with the devices' saved states.
    static cTimeValue s_savedCurTime;
};
