// The console half of the fixed-function step: the emulated stencil pass of
// the video layer, which works on the whole frame only.
#include "engine/render/eRenderFixedFunction.h"

#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eViewport.h"

int eRenderFixedFunction::Draw(eDrawContext& dc, bool, const eCamera&, const eViewport&, eDrawContext::eInfoGroup*,
                               int groupIndex) const
{
    const eViewport viewport = dc.GetCurViewport();
    if (viewport == eViewport(0, 0, 640, 480))
    {
        if (m_nOperation == kBeginStencil)
            eVideoPlatform::BeginStencil();
        else if (m_nOperation == kEndStencil)
            eVideoPlatform::EndStencil(dc);
    }
    dc.SetViewport(&viewport, false);
    return groupIndex;
}
