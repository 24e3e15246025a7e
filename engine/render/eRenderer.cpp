#include "engine/render/eRenderer.h"

C_REFLECTED_TYPE(eRenderer, "Renderer", 0x35A1D483, &eRenderer::New, "Renderers", "ren", 5)

eRenderer::~eRenderer() = default;

void eRenderer::AssignCopy(const cBase* source)
{
    cObject::AssignCopy(source);
}

bool eRenderer::Initialize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void eRenderer::Uninitialize() {}
