// The console half of the draw context: frame start and end, clearing, and
// the viewport and scissor of the pipe.
#include "engine/render/eDrawContext.h"

#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "sdk/gx/GX.h"

namespace
{
constexpr int kHomeButtonDrawing = 3;
}

bool eDrawContext::BeginFrame()
{
    if (eHomeButton::s_state != kHomeButtonDrawing)
        eHomeButton::Update();
    eVideoPlatform::BeginScene(*this);
    const eViewport viewport = m_curViewport;
    const eViewport scissor = m_curScissor;
    SetViewport(viewport.m_w < 0 ? nullptr : &viewport, true);
    SetScissor(scissor.m_w < 0 ? nullptr : &scissor, true);
    return true;
}

void eDrawContext::EndFrame()
{
    if (eHomeButton::s_state != kHomeButtonDrawing)
        eHomeButton::Draw();
    eVideoPlatform::EndScene(*this);
}

void eDrawContext::Clear(unsigned, unsigned colour, float, unsigned char, const eViewport*)
{
    const eColor c(colour);
    GXSetCopyClear(GXColor{c.R(), c.G(), c.B(), c.A()}, 0xFFFFFF);
}

void eDrawContext::SetViewport(const eViewport* viewport, bool force)
{
    const eViewport v = viewport ? *viewport : eVideo::GetFullscreenViewport();
    if (!force && v == m_curViewport)
        return;
    m_curViewport = v;
    GXSetViewport(static_cast<float>(v.m_x), static_cast<float>(v.m_y), static_cast<float>(v.m_w),
                  static_cast<float>(v.m_h), 0.0f, 1.0f);
}

void eDrawContext::SetScissor(const eViewport* viewport, bool force)
{
    const eViewport v = viewport ? *viewport : eVideo::GetFullscreenViewport();
    if (!force && v == m_curScissor)
        return;
    m_curScissor = v;
    GXSetScissor(static_cast<uint32_t>(v.m_x), static_cast<uint32_t>(v.m_y), static_cast<uint32_t>(v.m_w),
                 static_cast<uint32_t>(v.m_h));
}
