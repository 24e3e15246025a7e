/*
 * Keeps the input clock, turns raw device bytes into button states and draws the cursors. Each
 * Update advances s_curTime and then runs the controller, mouse and keyboard updates, and button
 * states measure edges, hold time and repeats against that clock. The device records are static
 * state in the device classes; the functions here start, reset or draw from them. Initialize has
 * to come first, since it starts the devices and resets their records. WillDraw and Draw pick
 * cursor sprites through the same helpers, so they agree on which cursors show.
 */
#include "engine/input/eInput.h"

#include "core/cCommandLine.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/sprite/eSprite.h"
#include "math/mOCS.h"

#include <algorithm>
#include <cstdint>

cTimeValue eInput::s_curTime = 0;
cTimeValue eInput::s_savedCurTime = 0;
cTimeValue eInput::s_doubleTapTime = cTimeValue::TICKS_PER_SECOND / 4;
cTimeValue eInput::s_repeatDelayTime = cTimeValue::TICKS_PER_SECOND / 2;
cTimeValue eInput::s_repeatTime = cTimeValue::TICKS_PER_SECOND / 16;

namespace
{
// later - earlier in ticks, wrapping as the clock does.
int Elapsed(cTimeValue later, cTimeValue earlier)
{
    // Subtracting as unsigned stays right across a wrap of the clock, where signed subtraction
    // would overflow: from 2147483643 to -2147483643 it gives 10.
    return static_cast<int>(static_cast<unsigned>(static_cast<int>(later)) -
                            static_cast<unsigned>(static_cast<int>(earlier)));
}

// A sprite drawn flat in the screen plane at (x, 0, y), at its own size.
void DrawCursor(eSprite* sprite, eDrawContext& context, const eCamera& camera, float x, float y)
{
    const mOCS frame(mVec3(x, 0.0f, y), mBasis::Identity());
    sprite->Draw(context, camera, frame, nullptr, nullptr, 1.0f, 0);
}

bool MouseCursorShown(eSprite** sprite)
{
    const eInputMouse::eInputState& mouse = eInputMouse::s_state;
    *sprite = mouse.cursor.Load().Get();
    // hideCount is a counter, so the cursor stays hidden until it is back at 0 or below. The
    // sprite is written even when the answer is false.
    return mouse.present && mouse.hideCount <= 0 && *sprite;
}

bool DragBoxShown()
{
    const eInputMouse::eInputState& mouse = eInputMouse::s_state;
    return mouse.dragActive && mouse.dragMaterial.Load().cHandle::Get();
}

bool PointerShown(int controller, eSprite** sprite)
{
    const eInputJoystick::eInputState& s = eInputJoystick::s_state[controller];
    // The sprite is left untouched on this path, so a caller may use it after a true result only.
    if (!s.present || !s.pointerEnabled)
        return false;
    *sprite = s.cursor.Load().Get();
    return *sprite != nullptr;
}
} // namespace

// Shifts the byte to -128..127, pulls it towards 0 by the dead zone and scales by what is left.
// With a dead zone of 25 the range is 102: raw 140 gives 0 and raw 204 gives 51 / 102 = 0.5.
float eInput::eButtonState::CentredValue(unsigned char raw, unsigned char deadZone)
{
    int v = static_cast<int>(raw) - 128;
    v = v >= 0 ? std::max(0, v - deadZone) : std::min(0, v + deadZone);
    const int range = 127 - deadZone;
    // A dead zone as wide as the axis leaves nothing to scale: only the ends.
    if (range <= 0)
        return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
    const float value = static_cast<float>(v) / static_cast<float>(range);
    // The negative side is one step longer: raw 0 with a dead zone of 25 gives -103 / 102, which
    // has to be held at -1.
    if (value <= -1.0f)
        return -1.0f;
    if (value >= 1.0f)
        return 1.0f;
    return value;
}

bool eInput::eButtonState::operator==(const eButtonState& o) const
{
    return value == o.value && raw == o.raw && pressed == o.pressed && released == o.released &&
           doublePressed == o.doublePressed && repeated == o.repeated &&
           static_cast<int>(heldTime) == static_cast<int>(o.heldTime) &&
           static_cast<int>(pressTime) == static_cast<int>(o.pressTime) &&
           static_cast<int>(repeatTime) == static_cast<int>(o.repeatTime);
}

// The time fields carry over from the last frame in this object, because storing a raw byte leaves
// them alone; previous supplies just the raw byte for the edges.
void eInput::eButtonState::Update(const eButtonState& previous, bool allowRepeat, bool centred, unsigned char deadZone)
{
    const cTimeValue now = s_curTime;
    if (centred)
    {
        value = CentredValue(raw, deadZone);
    }
    else
    {
        // The dead zone comes out of raw itself, so the tests below see 0 for a light touch. With
        // a dead zone of 10, raw 8 becomes 0 and raw 132 becomes 122, value 122 / 245.
        raw = raw > deadZone ? static_cast<uint8_t>(raw - deadZone) : 0;
        const int range = 255 - deadZone;
        value = range > 0 ? static_cast<float>(raw) / static_cast<float>(range) : 0.0f;
    }

    pressed = previous.raw == 0 && raw != 0;
    if (pressed)
    {
        // pressTime still holds the press before this one, so the comparison must come before it
        // is overwritten.
        doublePressed = Elapsed(now, pressTime) < static_cast<int>(s_doubleTapTime);
        pressTime = repeatTime = now;
    }
    else
    {
        doublePressed = false;
    }
    released = previous.raw != 0 && raw == 0;
    repeated = false;

    const uint8_t rest = centred ? 128 : 0;
    if (raw == rest)
    {
        heldTime = 0;
        return;
    }
    heldTime = Elapsed(now, pressTime);
    // The first repeat waits for the hold to pass s_repeatDelayTime; later ones need more than
    // s_repeatTime since the last. pressed is set as well, so code that tests it acts on repeats
    // too, and repeated tells the two apart.
    if (allowRepeat && static_cast<int>(heldTime) > static_cast<int>(s_repeatDelayTime) &&
        Elapsed(now, repeatTime) > static_cast<int>(s_repeatTime))
    {
        repeated = true;
        pressed = true;
        repeatTime = now;
    }
}

bool eInput::Initialize()
{
    if (!eInputJoystick::PlatformInitialize())
        return false;
    if (cGetCommandLineValue("noRumble", nullptr))
    {
        // Takes the master count from its initial 1 to 0; rumble is updated while the count is
        // above 0.
        --eInputJoystick::s_nMasterRumbleEnabled;
        eInputJoystick::StopRumble(-1);
    }
    if (!eInputMouse::PlatformInitialize())
        return false;
    eInputMouse::s_state.cursor = cHandleT<eSprite>();
    if (!eInputKeyboard::PlatformInitialize())
        return false;
    // Reset marks a controller present, so the first update that reads the devices reports an
    // absent one as a change.
    for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        s.Reset();
    eInputJoystick::StopRumble(-1);
    eInputMouse::s_state.Reset();
    eInputKeyboard::s_state.Reset();
    return true;
}

void eInput::Uninitialize()
{
    eInputKeyboard::PlatformUninitialize();
    eInputMouse::PlatformUninitialize();
    eInputJoystick::PlatformUninitialize();
}

void eInput::Update(cTimeValue step, bool readDevices, bool countIdle)
{
    // The clock moves first, because presses are stamped and measured with it during the device
    // updates.
    s_curTime += step;
    eInputJoystick::Update(step, readDevices, countIdle);
    eInputMouse::Update(step, readDevices, countIdle);
    eInputKeyboard::Update(step, readDevices, countIdle);
}

void eInput::ResetUI()
{
    auto reset = [](eButtonState& b) {
        // With pressTime at the current time the hold restarts from 0. Passing the button as its
        // own previous state makes both raw bytes equal, which clears the edges, and dead zone 0
        // leaves the already reduced byte unchanged.
        b.pressTime = s_curTime;
        b.Update(b, false, false, 0);
    };
    for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        for (int b = eInputJoystick::kConfirm; b <= eInputJoystick::kAnyButton; ++b)
            reset(s.buttons[b]);
    reset(eInputKeyboard::s_state.keys[eInputKeyboard::kConfirm]);
    reset(eInputKeyboard::s_state.keys[eInputKeyboard::kBack]);
}

void eInput::ResetIdleTime()
{
    for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        s.idleTime = 0;
    eInputMouse::s_state.idleTime = 0;
    eInputKeyboard::s_state.idleTime = 0;
}

void eInput::RecheckPresent()
{
    for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        s.present = true;
    eInputMouse::s_state.present = true;
    eInputKeyboard::s_state.present = true;
}

bool eInput::WillDraw()
{
    eSprite* sprite = nullptr;
    if (MouseCursorShown(&sprite) || DragBoxShown())
        return true;
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
        if (PointerShown(i, &sprite))
            return true;
    return false;
}

void eInput::Draw(eDrawContext& context, const eCamera& camera)
{
    eSprite* sprite = nullptr;
    if (MouseCursorShown(&sprite))
        DrawCursor(sprite, context, camera, static_cast<float>(eInputMouse::s_state.x),
                   static_cast<float>(eInputMouse::s_state.y));
    eInputMouse::DrawDragBox(context, camera);
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
    {
        if (!PointerShown(i, &sprite))
            continue;
        const eInputJoystick::eInputState& s = eInputJoystick::s_state[i];
        DrawCursor(sprite, context, camera, s.buttons[eInputJoystick::kPointerScreenX].value,
                   s.buttons[eInputJoystick::kPointerScreenY].value);
    }
}

void eInput::GetVirtualHalfExtents(int* halfWidth, int* halfHeight)
{
    int bufferWidth = 0;
    int bufferHeight = 0;
    eVideo::GetBufferWidthHeight(&bufferWidth, &bufferHeight);
    int64_t width = bufferWidth;
    int64_t height = bufferHeight;
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (config && config->m_bUseVirtualResolution)
    {
        // Sizes from data: the products are taken in 64 bits.
        const int64_t w = config->m_nVirtualWidth;
        const int64_t h = config->m_nVirtualHeight;
        if (!config->m_bVirtualResolutionKeepsAspect)
        {
            width = w;
            height = h;
        }
        else if (static_cast<float>(w) / static_cast<float>(h) <=
                 static_cast<float>(bufferWidth) / static_cast<float>(bufferHeight))
        {
            height = h;
            // The buffer's shape is at least as wide, so height is kept and width follows: 640x480
            // on a 1280x720 buffer gives 480 * 1280 / 720 = 853, half extents 426 and 240.
            // Multiplying first keeps the integer division from losing the ratio.
            width = h * bufferWidth / bufferHeight;
        }
        else
        {
            width = w;
            // The buffer's shape is narrower, so height follows: 1280x720 on a 640x480 buffer
            // gives 1280 * 480 / 640 = 960, half extents 640 and 480.
            height = w * bufferHeight / bufferWidth;
        }
    }
    *halfWidth = static_cast<int>(std::clamp<int64_t>(width / 2, INT32_MIN, INT32_MAX));
    *halfHeight = static_cast<int>(std::clamp<int64_t>(height / 2, INT32_MIN, INT32_MAX));
}
