/*
 * Keeps the mouse's buttons, wheel and clamped position, and the drag box that scripts open,
 * stretch and close. Update puts the wheel and deltas at rest, lets the console half write new
 * values, then derives presses, position and idle time. Releasing the primary button sets
 * s_bMouseNeedEndDrag, and a later update closes the drag; DrawDragBox outlines the box from the
 * same drag fields.
 */
#include "engine/input/eInputMouse.h"

#include "engine/input/eInputDevice.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eRect.h"
#include "engine/sprite/eSpriteDrawState.h"
#include "math/mOCS.h"

#include <algorithm>
#include <cmath>

eInputMouse::eInputState eInputMouse::s_state;
eInputMouse::eInputState eInputMouse::s_savedState;

namespace
{
eInputMouse::eInputState s_prevMouse;
// A release of the primary button ends the drag on the next update.
bool s_bMouseNeedEndDrag = false;
} // namespace

void eInputMouse::eInputState::Reset()
{
    for (eInput::eButtonState& b : buttons)
        b = eInput::eButtonState();
    lastPressedButton = 0;
    present = true;
    presenceChanged = false;
    moved = false;
    dragActive = false;
    idleTime = 0;
    deltaX = deltaY = 0;
    x = y = 0;
    dragStart = dragEnd = mVec2(0.0f, 0.0f);
    dragColor = eColor(255, 0, 255, 0);
    dragMaterial = cHandleT<eMaterial>();
    PlatformReset();
}

void eInputMouse::Update(cTimeValue step, bool readDevices, bool countIdle)
{
    eInputState& s = s_state;
    if (!s.supported)
        return;
    PlatformPreUpdate();
    if (readDevices)
    {
        if (!eInputDevice::ReadPresence(s, s_prevMouse, &eInputState::buttons, PlatformPresent()))
            return;
    }
    else
    {
        s_prevMouse = s;
    }

    // Set before the device writes, so a frame without a read falls back to rest instead of
    // repeating the last wheel turn.
    s.buttons[kButtonWheel] = 128;
    s.deltaX = s.deltaY = 0;
    if (readDevices)
        PlatformUpdate();

    for (int b = 0; b < kButtonWheel; ++b)
    {
        s.buttons[b].Update(s_prevMouse.buttons[b], false, false, 0);
        if (s.buttons[b].pressed)
            s.lastPressedButton = b;
    }
    s.buttons[kButtonWheel].Update(s_prevMouse.buttons[kButtonWheel], false, true, 0);

    // The clamp runs even with zero deltas, so the position also follows a shrinking screen. With
    // halfWidth 320, x 300 and a delta of 50 end at 320.
    int halfWidth = 0;
    int halfHeight = 0;
    eInput::GetVirtualHalfExtents(&halfWidth, &halfHeight);
    // In 64 bits: a delta from the device cannot wrap the position.
    s.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{s.x} + s.deltaX, -halfWidth, halfWidth));
    s.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{s.y} + s.deltaY, -halfHeight, halfHeight));
    // Tests the deltas, not the position, so pushing against an edge still counts as movement.
    s.moved = s.deltaX != 0 || s.deltaY != 0;

    eInputDevice::CountIdle(s.idleTime, s.buttons, s_prevMouse.buttons, step, countIdle);

    // On the release frame itself the box stays active, so its final corners can still be read as
    // a live drag.
    if (s.buttons[kButtonPrimary].released)
    {
        s_bMouseNeedEndDrag = true;
    }
    else if (s_bMouseNeedEndDrag)
    {
        s.dragActive = false;
        s.dragMaterial = cHandleT<eMaterial>();
        s_bMouseNeedEndDrag = false;
    }
}

void eInputMouse::BeginDrag(const mVec2& point, eColor color, cHandleT<eMaterial> material)
{
    s_state.dragActive = true;
    s_state.dragColor = color;
    s_state.dragMaterial = material;
    s_state.dragStart = s_state.dragEnd = point;
    // Drops a release still waiting from an earlier click, which would otherwise close this new
    // drag on the next update.
    s_bMouseNeedEndDrag = false;
}

void eInputMouse::EndDrag()
{
    s_bMouseNeedEndDrag = false;
    s_state.dragActive = false;
    s_state.dragMaterial = cHandleT<eMaterial>();
}

void eInputMouse::GetDragRect(eRect* rect)
{
    // The corners may come in either order: start (10, 5) and end (4, 9) give x 4, y 5, w 6, h 4.
    const mVec2& a = s_state.dragStart;
    const mVec2& b = s_state.dragEnd;
    rect->x = std::min(a.x, b.x);
    rect->y = std::min(a.y, b.y);
    rect->w = std::fabs(b.x - a.x);
    rect->h = std::fabs(b.y - a.y);
}

bool eInputMouse::IsDragEmpty()
{
    eRect r;
    GetDragRect(&r);
    return r.w <= 1.0f && r.h <= 1.0f;
}

void eInputMouse::DrawDragBox(eDrawContext& context, const eCamera& camera)
{
    const eInputState& s = s_state;
    if (!s.dragActive)
        return;
    const eMaterial* material = s.dragMaterial.Load().Get();
    if (!material)
        return;
    const eSpriteDrawState state(context, &camera, *material, material->m_template.Get(),
                                 eDrawContext::GetDefaultRenderPassIndex(), material->m_layer.Get(),
                                 mOCS::Identity(), 1.0f, s.dragColor);
    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kLines, 4, 8, 7, 0))
        return;
    const mVec2 a = s.dragStart;
    const mVec2 b = s.dragEnd;
    // The first corner is repeated so that corners[i + end] can reach index 4 and close the box.
    // Four edges of two ends give the 8 vertices that match the 8 passed to Begin.
    const mVec2 corners[5] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
    for (int i = 0; i < 4; ++i)
        for (int end = 0; end < 2; ++end)
        {
            const mVec2& c = corners[i + end];
            chunk.AddPosition(mVec3(c.x, 0.0f, c.y));
            chunk.AddColor(0xFFFFFFFFu);
            chunk.AddTexCoord(mVec2(0.0f, 0.0f));
        }
    chunk.End();
    chunk.Draw(context);
}
