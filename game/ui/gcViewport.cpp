#include "game/ui/gcViewport.h"

#include "core/cObject.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "game/entity/gcEntity.h"
#include "network/gcNetGame.h"

#include <cstdio>

C_REFLECTED_TYPE(gcViewport, "Viewport", 0xEE, &gcViewport::New, nullptr, nullptr, 0)

gcViewport* gcViewport::s_viewports = nullptr;
bool gcViewport::s_bFullscreen = false;
gcViewport::gcConfig gcViewport::s_curConfig = gcViewport::kConfigSingle;
gcViewport::gcConfig gcViewport::s_prevConfig = gcViewport::kConfigSingle;

namespace
{
// The default render flag a split screen or a network game clears.
constexpr unsigned kRenderFlagSingleView = 0x8;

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

// The orthographic rectangle of a view of the rectangle (null: the whole
// buffer) into ui, and its safe part (the rectangle itself for an interface
// that uses its whole frame).
void SetUIRects(gcUI& ui, const eViewport* rect)
{
    eCamera screen;
    screen.SetFlags(eCamera::kFlagOutputPixels, 0);
    screen.SetViewport(rect, false);
    screen.MakeOrtho(nullptr);
    eRect area;
    screen.GetOrthoRect(&area);
    ui.SetRect(area);
    eRect safe = area;
    if (!ui.IsFullFrame())
        eVideo::GetSafeFrame(area, &safe);
    ui.SetSafeRect(safe);
}
} // namespace

void gcViewport::CopyCamerasToDrawState()
{
    if (!s_viewports)
        return;
    for (int i = 0; i < kNumViewports; ++i)
        if (s_viewports[i].m_bEnabled)
            s_viewports[i].m_camera.CopyUpdateToDrawState();
}

void gcViewport::ClearScenesOnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    if (!s_viewports)
        return;
    for (int i = 0; i < kNumViewports; ++i)
        if (s_viewports[i].m_pScene && cObject::WillBeDeleted(s_viewports[i].m_pScene, pool, mark))
            s_viewports[i].m_pScene = nullptr;
}

void gcViewport::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcViewport::Type()))
        return;
    const gcViewport* other = static_cast<const gcViewport*>(source);
    m_camera = other->m_camera;
    m_bEnabled = other->m_bEnabled;
    m_b3D = other->m_b3D;
}

void gcViewport::Initialize()
{
    static gcViewport s_viewportList[kNumViewports];
    s_viewports = s_viewportList;
    ResetAll();
}

void gcViewport::GetName(char* out) const
{
    const long index = s_viewports ? this - s_viewports : -1;
    std::snprintf(out, 16, "Viewport%i", static_cast<int>(index + 1));
}

void gcViewport::SetConfiguration(gcConfig config)
{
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

    for (int i = 0; i < kNumSplitViewports; ++i)
    {
        gcViewport& viewport = s_viewports[i];
        viewport.m_bEnabled = i < layout.views;
        eCamera& camera = viewport.m_camera.GetCamera();
        camera.SetFlags(eCamera::kFlagOutputPixels, 0);
        camera.SetViewport(&layout.rects[i], true);
        SetUIRects(viewport.m_ui, &layout.rects[i]);
    }
    SetUIRects(gcUI::s_fullscreenUI, nullptr);
}

void gcViewport::SetFullscreen(bool fullscreen)
{
    if (fullscreen)
    {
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
    s_viewports[kNumViewports - 1].m_bEnabled = false;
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
        if (s_viewports[i].m_bEnabled && state->m_eMode >= gcCamera::kModeFollowFixedDirection &&
            state->m_followState.m_hEntity.cHandle::Get() == entity)
            return &s_viewports[i];
    }
    return nullptr;
}
