// The console half of render targets: everything is drawn into the one
// embedded frame buffer and copied out to the external one, so there is
// nothing to bind or resolve.
#include "engine/render/eRenderTarget.h"

void eRenderTarget::SetRenderSurfaces(eDrawContext&, bool, eRenderSurface**, int, const eViewport*) {}

void eRenderTarget::ResolveRenderSurfaces(eDrawContext&, eRenderSurface**, int, const eViewport*) {}
