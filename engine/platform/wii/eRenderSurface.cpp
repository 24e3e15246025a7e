// The console half of render surfaces: this console draws into its one
// frame buffer and creates none. The host-surface setting stands in for a
// platform that does, for tests only.
#include "engine/render/eRenderSurface.h"

#include <climits>
#include <cstdint>

bool eRenderSurface::s_bHostSurfaces = false;

namespace
{
// Every format of the stand-in is one 32-bit word a pixel.
int BytesPerPixel(eRenderSurface::eFormat format)
{
    return format == eRenderSurface::kFormatNone ? 0 : 4;
}
} // namespace

bool eRenderSurface::Allocate()
{
    return s_bHostSurfaces;
}

void eRenderSurface::Free() {}

void eRenderSurface::Apply(eDrawContext&, int, const eViewport*) const {}

int eRenderSurface::GetSize(eSurfaceType, eFormat format, int width, int height, unsigned)
{
    if (!s_bHostSurfaces || width <= 0 || height <= 0)
        return 0;
    const int64_t bytes = int64_t{width} * height * BytesPerPixel(format);
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}
