// The console half of the surface pool: nothing to set up.
#include "engine/render/eRenderSurfaceMgr.h"

void eRenderSurfaceMgr::PlatformInitialize() {}
