/*
 * Divides the render buffer among a fixed array of viewports, finds the viewport and world point
 * under each pointer, and updates and draws the interfaces. Initialize has to run first: it sets
 * s_viewports, and until then the static functions find no viewport to work on. SetConfiguration
 * gives the split viewports' cameras their pixel rectangles, and the pointer mapping later reads
 * those same rectangles back from the cameras. Each frame UpdateAll maps the pointers before it
 * updates cameras and interfaces, and the full-screen interface comes last in both updating and
 * drawing, placed by the depth of the viewport interfaces.
 */
#include "game/ui/gcViewport.h"

#include "core/cFile.h"
#include "core/cReadBlock.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputMouse.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcMap.h"
#include "game/net/gcNetGame.h"

#include <cstdio>

C_REFLECTED_TYPE(gcViewport, "Viewport", 0xEE, &gcViewport::New, nullptr, nullptr, 0)

gcViewport* gcViewport::s_viewports = nullptr;
bool gcViewport::s_bFullscreen = false;
gcViewport::gcConfig gcViewport::s_curConfig = gcViewport::kConfigSingle;
gcViewport::gcConfig gcViewport::s_prevConfig = gcViewport::kConfigSingle;
bool gcViewport::s_bMouseAvailable = false;
gcViewport* gcViewport::s_pMouseViewport = nullptr;
mVec3 gcViewport::s_mousePosWorld{0.0f, 0.0f, 0.0f};
gcViewport* gcViewport::s_pMouseViewportJoystick[kNumPointers] = {};
mVec3 gcViewport::s_mousePosWorldJoystick[kNumPointers] = {};

namespace
{
// The default render flag a split screen or a network game clears.
constexpr unsigned kRenderFlagSingleView = 0x8;
// Colour, depth and stencil of a view before its interface draws.
constexpr unsigned kClearDepthStencil = 6;
constexpr uint32_t kNewestVersion = 1;

// The first views rectangles belong to enabled viewports. The others must still be valid, because
// SetConfiguration hands a rectangle to each split viewport, enabled or not; that is why the
// smaller layouts repeat theirs.
struct Layout
{
    int views;
    eViewport rects[gcViewport::kNumSplitViewports];
};

// The rectangles of a layout on a w x h buffer.
Layout MakeLayout(gcViewport::gcConfig config, int w, int h)
{
    const eViewport whole(0, 0, w, h);
    switch (config)
    {
    case gcViewport::kConfigTwoStacked:
    {
        const eViewport top(0, 0, w, h / 2);
        const eViewport bottom(0, h / 2, w, h / 2);
        return {2, {top, bottom, top, bottom}};
    }
    case gcViewport::kConfigTwoSideBySide:
    {
        const eViewport left(0, 0, w / 2, h);
        const eViewport right(w / 2, 0, w / 2, h);
        return {2, {left, right, left, right}};
    }
    case gcViewport::kConfigFourQuarters:
        return {4,
                {eViewport(0, 0, w / 2, h / 2), eViewport(w / 2, 0, w / 2, h / 2), eViewport(0, h / 2, w / 2, h / 2),
                 eViewport(w / 2, h / 2, w / 2, h / 2)}};
    case gcViewport::kConfigOneAndThree:
    {
        // The wide view and the last of the three small ones take what is left, so integer
        // division loses no pixels. A 640 x 481 buffer gives third 213 and left 427, then heights
        // of 160, 160 and 161.
        const int third = w / 3;
        const int left = w - third;
        const int top = h / 3;
        const int middle = (h - top) / 2;
        return {4,
                {eViewport(0, 0, left, h), eViewport(left, 0, third, top), eViewport(left, top, third, middle),
                 eViewport(left, top + middle, third, h - top - middle)}};
    }
    case gcViewport::kConfigSingle:
    default:
        return {1, {whole, whole, whole, whole}};
    }
}


// The 2-D screen camera of a pixel rectangle (null: the whole buffer).
void MakeScreenCamera(eCamera* camera, const eViewport* rect)
{
    camera->SetFlags(eCamera::kFlagOutputPixels, 0);
    camera->SetViewport(rect, false);
    camera->MakeOrtho(nullptr);
}

// The orthographic rectangle of a view of the rectangle (null: the whole
// buffer) into ui, and its safe part (the rectangle itself for an interface
// that uses its whole frame).
void SetUIRects(gcUI& ui, const eViewport* rect)
{
    eCamera screen;
    MakeScreenCamera(&screen, rect);
    eRect area;
    screen.GetOrthoRect(&area);
    ui.SetRect(area);
    // Starts as the whole area, so an interface that uses its full frame keeps that as its safe
    // part.
    eRect safe = area;
    if (!ui.IsFullFrame())
        eVideo::GetSafeFrame(area, &safe);
    ui.SetSafeRect(safe);
}

// A pixel rectangle of the buffer (y down) in the buffer's centred screen
// units (y up): x, y the low corner.
eRect ToScreenUnits(const eViewport& rect)
{
    int w = 0;
    int h = 0;
    eVideo::GetBufferWidthHeight(&w, &h);
    eCamera screen;
    MakeScreenCamera(&screen, nullptr);
    eRect whole;
    screen.GetOrthoRect(&whole);
    // The scale from pixels to screen units; a buffer without size falls back to 1 instead of
    // dividing by zero.
    const float sx = w > 0 ? whole.w / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? whole.h / static_cast<float>(h) : 1.0f;
    eRect out;
    out.x = whole.x + static_cast<float>(rect.m_x) * sx;
    // The y axis is flipped here: the low corner is the rectangle's last row counted from the
    // bottom of the buffer. If units equal pixels on a 640 x 480 buffer, the top half (row 0,
    // height 240) starts at -240 + (480 - 0 - 240) = 0 and reaches up to 240.
    out.y = whole.y + static_cast<float>(h - rect.m_y - rect.m_h) * sy;
    out.w = static_cast<float>(rect.m_w) * sx;
    out.h = static_cast<float>(rect.m_h) * sy;
    return out;
}

// One pointer: the viewport that holds it and the world point under it. A
// pointer outside every enabled viewport keeps its world point.
void MapPointer(const mVec2& point, gcViewport** viewport, mVec3* world)
{
    *viewport = gcViewport::Get(point);
    // The camera expects a point relative to its own viewport's centre, hence ToViewport first.
    if (*viewport)
        (*viewport)->GetCamera().GetCamera().XformScreenToWorld((*viewport)->ToViewport(point), world);
}

// A pointer that is gone forgets a viewport disabled since.
void ForgetPointer(gcViewport** viewport, mVec3* world)
{
    // A viewport that is still enabled is kept along with its world point, so the last position of
    // an absent pointer remains readable.
    if (*viewport && !(*viewport)->IsEnabled())
    {
        *viewport = nullptr;
        *world = mVec3::Zero();
    }
}
} // namespace

gcViewport::gcViewport(cBase* owner) : cBase(owner)
{
    m_camera.GetUI().SetOwner(this);
}

bool gcViewport::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kNewestVersion, true);
    if (block.GetVersion() != kNewestVersion)
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcViewport::SetWorlds(eWorld* world)
{
    if (!s_viewports)
        return;
    // Disabled viewports are given the world too, so one that is enabled later already has it.
    for (int i = 0; i < kNumViewports; ++i)
        s_viewports[i].m_pWorld = world;
}

gcViewport* gcViewport::Get(const mVec2& point)
{
    if (!s_viewports)
        return nullptr;
    for (int i = 0; i < kNumViewports; ++i)
    {
        if (!s_viewports[i].m_bEnabled)
            continue;
        const eRect r = ToScreenUnits(s_viewports[i].m_camera.GetCamera().GetViewport());
        // The low edges belong to the viewport and the high ones do not, so neighbours never both
        // claim a point. As y runs up, a point on the line between two stacked views belongs to
        // the upper one.
        if (r.x <= point.x && point.x < r.x + r.w && r.y <= point.y && point.y < r.y + r.h)
            return &s_viewports[i];
    }
    return nullptr;
}

mVec2 gcViewport::ToViewport(const mVec2& point) const
{
    const eRect r = ToScreenUnits(m_camera.GetCamera().GetViewport());
    // For a right half at x 0, y -240 of 320 x 480 the centre is (160, 0), so the point (200, 50)
    // becomes (40, 50).
    return mVec2(point.x - (r.x + 0.5f * r.w), point.y - (r.y + 0.5f * r.h));
}

void gcViewport::UpdateMouse()
{
    s_bMouseAvailable = false;
    const eInputMouse::eInputState& mouse = eInputMouse::s_state;
    if (mouse.present)
    {
        // A drag makes the mouse unavailable, but its viewport and world point go on being
        // tracked.
        s_bMouseAvailable = !mouse.dragActive;
        const mVec2 point(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
        MapPointer(point, &s_pMouseViewport, &s_mousePosWorld);
    }
    else
    {
        ForgetPointer(&s_pMouseViewport, &s_mousePosWorld);
    }
    for (int i = 0; i < kNumPointers; ++i)
    {
        const eInputJoystick::eInputState& pad = eInputJoystick::s_state[i];
        if (pad.present && pad.pointerEnabled)
        {
            // One active controller pointer is enough to set the flag, even while the mouse is
            // being dragged.
            s_bMouseAvailable = true;
            const mVec2 point(pad.buttons[eInputJoystick::kPointerScreenX].value,
                              pad.buttons[eInputJoystick::kPointerScreenY].value);
            MapPointer(point, &s_pMouseViewportJoystick[i], &s_mousePosWorldJoystick[i]);
        }
        else
        {
            ForgetPointer(&s_pMouseViewportJoystick[i], &s_mousePosWorldJoystick[i]);
        }
    }
}

void gcViewport::UpdateAll(cTimeValue step, bool uiOnly, bool paused)
{
    UpdateMouse();
    // Read once, before any camera is updated, so a camera that starts or ends its hold during the
    // loop does not change how this frame is treated.
    const bool held = gcMap::IsCameraHoldingFrame();
    float deepest = 0.0f;
    for (int i = 0; s_viewports && i < kNumViewports; ++i)
    {
        gcViewport& viewport = s_viewports[i];
        if (!viewport.m_bEnabled)
            continue;
        // Outside uiOnly the camera is updated even while the frame is held; the hold then stops
        // just the full-screen interface below.
        if (!uiOnly)
            viewport.m_camera.Update(step);
        else if (!held)
            viewport.GetUI().Update(step, mOCS::Identity(), paused);
        // Depth grows towards negative y, so the minimum is the deepest. Interfaces at -30 and -12
        // give -30, and with none below zero the full-screen interface stays at 0.
        deepest = mMin(deepest, viewport.GetUI().GetUpdateDepth());
    }
    if (held)
        return;
    mOCS placement = mOCS::Identity();
    placement.position.y = deepest;
    gcUI::s_fullscreenUI.Update(step, placement, paused);
}

void gcViewport::CloseAllDialogs(bool destroyNow)
{
    for (int i = 0; s_viewports && i < kNumViewports; ++i)
        s_viewports[i].GetUI().CloseAllDialogs(destroyNow);
    gcUI::s_fullscreenUI.CloseAllDialogs(destroyNow);
}

void gcViewport::Draw(eDrawContext& dc)
{
    for (int i = 0; s_viewports && i < kNumViewports; ++i)
    {
        gcViewport& viewport = s_viewports[i];
        gcUI& ui = viewport.GetUI();
        if (!viewport.m_bEnabled || !ui.HasDrawContent())
            continue;
        eCamera ortho;
        ortho.SetFlags(eCamera::kFlagOutputPixels, 0);
        ortho.MakeOrtho(&viewport.m_camera.GetCamera());
        dc.Clear(kClearDepthStencil, 0, 1.0f, 0, &dc.GetCurViewport());
        ui.DrawContent(dc, ortho, ui.GetDrawPlacement());
    }
    DrawFullscreen(dc);
}

void gcViewport::DrawFullscreen(eDrawContext& dc)
{
    gcUI& ui = gcUI::s_fullscreenUI;
    const bool content = ui.HasDrawContent();
    const bool pointers = eInput::WillDraw();
    if (!content && !pointers)
        return;
    eCamera screen;
    MakeScreenCamera(&screen, nullptr);
    // Null selects the whole buffer again after the views drawn before. It has to come before the
    // clear, which takes its area from the current viewport.
    dc.SetViewport(nullptr, false);
    dc.SetScissor(nullptr, false);
    dc.Clear(kClearDepthStencil, 0, 1.0f, 0, &dc.GetCurViewport());
    if (content)
    {
        // The same minimum as in UpdateAll, but taken from GetDepth instead of GetUpdateDepth, and
        // added to the interface's own draw placement.
        float depth = 0.0f;
        for (int i = 0; s_viewports && i < kNumViewports; ++i)
            if (s_viewports[i].m_bEnabled)
                depth = mMin(depth, s_viewports[i].GetUI().GetDepth());
        mOCS offset = mOCS::Identity();
        offset.position.y = depth;
        mOCS placement;
        placement.Xform(ui.GetDrawPlacement(), offset);
        ui.DrawContent(dc, screen, placement);
    }
    // Drawn last so that the pointers lie on top of the interface.
    if (pointers)
        eInput::Draw(dc, screen);
}

void gcViewport::CopyCamerasToDrawState()
{
    if (!s_viewports)
        return;
    for (int i = 0; i < kNumViewports; ++i)
        if (s_viewports[i].m_bEnabled)
            s_viewports[i].m_camera.CopyUpdateToDrawState();
}

void gcViewport::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcViewport::Type()))
        return;
    // The type test above makes this cast valid. The world reference is not copied: the target
    // keeps its own.
    const gcViewport* other = static_cast<const gcViewport*>(source);
    m_camera = other->m_camera;
    m_bEnabled = other->m_bEnabled;
    m_b3D = other->m_b3D;
}

void gcViewport::Initialize()
{
    // A local static is built on the first call and lives until the program ends, so pointers into
    // the array stay valid. s_viewports is set before ResetAll, which does nothing while it is
    // null.
    static gcViewport s_viewportList[kNumViewports];
    s_viewports = s_viewportList;
    ResetAll();
}

void gcViewport::GetName(char* out) const
{
    // The index is the distance from the start of the array, so the third viewport is "Viewport3";
    // before Initialize the result is "Viewport0". The buffer needs room for 16 characters.
    const long index = s_viewports ? this - s_viewports : -1;
    std::snprintf(out, 16, "Viewport%i", static_cast<int>(index + 1));
}

void gcViewport::SetConfiguration(gcConfig config)
{
    // Tested before anything is stored, so a refused number leaves s_curConfig as it was.
    if (config < 0 || config >= kNumConfigs || !s_viewports)
        return;
    s_curConfig = config;
    int w = 0;
    int h = 0;
    eVideo::GetBufferWidthHeight(&w, &h);
    const Layout layout = MakeLayout(config, w, h);

    if (layout.views > 1 || gcNetGame::IsNetworkGame())
        eDrawContext::s_nDefaultRenderFlags &= ~kRenderFlagSingleView;
    else
        eDrawContext::s_nDefaultRenderFlags |= kRenderFlagSingleView;

    // The fifth viewport is outside this loop and keeps its enabled flag and rectangle through a
    // change of layout.
    for (int i = 0; i < kNumSplitViewports; ++i)
    {
        gcViewport& viewport = s_viewports[i];
        viewport.m_bEnabled = i < layout.views;
        eCamera& camera = viewport.m_camera.GetCamera();
        camera.SetFlags(eCamera::kFlagOutputPixels, 0);
        camera.SetViewport(&layout.rects[i], true);
        SetUIRects(viewport.GetUI(), &layout.rects[i]);
    }
    SetUIRects(gcUI::s_fullscreenUI, nullptr);
}

void gcViewport::SetFullscreen(bool fullscreen)
{
    if (fullscreen)
    {
        // The layout has to be remembered first, since SetConfiguration overwrites s_curConfig.
        s_prevConfig = s_curConfig;
        SetConfiguration(kConfigSingle);
    }
    else
    {
        SetConfiguration(s_prevConfig);
    }
    s_bFullscreen = fullscreen;
}

void gcViewport::ResetAll()
{
    if (!s_viewports)
        return;
    for (int i = 0; i < kNumViewports; ++i)
    {
        s_viewports[i].m_camera.Reset();
        s_viewports[i].m_b3D = true;
    }
    // Disabled by hand because SetConfiguration sets the flag of the split viewports alone.
    s_viewports[kNumViewports - 1].m_bEnabled = false;
    // Saved before the single layout replaces it, so SetFullscreen(false) after a reset brings the
    // earlier layout back.
    s_prevConfig = s_curConfig;
    SetConfiguration(kConfigSingle);
}

gcViewport* gcViewport::Get(int index)
{
    return s_viewports && index >= 0 && index < kNumViewports ? &s_viewports[index] : nullptr;
}

gcViewport* gcViewport::Get(const gcEntity* entity)
{
    if (!s_viewports || !entity)
        return nullptr;
    for (int i = 0; i < kNumViewports; ++i)
    {
        const gcCamera::gcState* state = s_viewports[i].m_camera.GetCurrentState();
        // Modes are compared by their order: the follow state is consulted from
        // kModeFollowFixedDirection upwards, so where a new mode is placed in the enumeration
        // decides whether it can match here.
        if (s_viewports[i].m_bEnabled && state->m_eMode >= gcCamera::kModeFollowFixedDirection &&
            state->m_followState.m_hEntity.cHandle::Get() == entity)
            return &s_viewports[i];
    }
    return nullptr;
}
