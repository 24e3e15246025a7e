#include "engine/render/eOcclusionCmdBuffer.h"

#include "engine/render/eOcclusionRasterizerRef.h"

// The console runs the stream at once, on the recording thread.
void eOcclusionCmdBuffer::RunCmdBuffer() const
{
    if (!m_pFirst)
        return;
    eOcclusionRasterizerRef rasterizer(m_pFirst);
    rasterizer.RunCmdBuffer();
}
