// The console half of the renderer: nothing to reserve or set up.
#include "engine/render/eRenderer.h"

void eRenderer::AllocateRendererMemory(int) {}

bool eRenderer::PlatformInitialize(int, int)
{
    return true;
}

void eRenderer::PlatformUninitialize() {}
