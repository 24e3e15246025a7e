#pragma once
// The stored form of a renderer configuration in any of the versions the
// runtime reads, for the tests that read it and for the seeds of the
// engine-object fuzz target.
#include "core/cGUID.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <vector>

namespace renderer_config_file
{
// What every version stores alike.
struct Content
{
    std::vector<cGUID> passes;
    cGUID renderer;
    cGUID defaultPass;
    cGUID triple[4]; // the fourth does not fit and is dropped
    cGUID geomTemplate; // none by default
};

inline void Handle(ObjectFileWriter& w, const cType* type, const cGUID& guid)
{
    if (guid == cGUID())
        WriteNoHandle(w);
    else
        w.StoredHandle(0, type->GetTypeId(), guid.m_high, guid.m_low, 0, "", false);
}

inline void NoHandles(ObjectFileWriter& w, int n)
{
    for (int i = 0; i < n; ++i)
        WriteNoHandle(w);
}

inline void ConfigBlock(ObjectFileWriter& w, uint32_t version, const Content& c, const std::vector<float>& defaults,
                 int tripleCount)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.ObjectPart("RendererConfig");
    w.EndBlock();
    w.S32(0); // groups
    w.U8(0);  // occlusion off
    w.U32(static_cast<uint32_t>(c.passes.size()));
    for (const cGUID& g : c.passes)
        Handle(w, eRenderPass::Type(), g);
    w.U32(1);
    Handle(w, eRenderer::Type(), c.renderer);
    w.U32(static_cast<uint32_t>(defaults.size()));
    for (float f : defaults)
        w.F32(f);
    WriteNoHandle(w);                          // enumeration
    Handle(w, eRenderer::Type(), c.renderer); // default renderer
    WriteNoHandle(w);                          // second renderer
    if (version >= 91)
        Handle(w, eRenderer::Type(), c.renderer);
    Handle(w, eRenderPass::Type(), c.defaultPass);
    NoHandles(w, 1 + 1 + 3 + 3 + 1 + 1 + 1 + 2 + 3 + 1 + 1 + 1 + 1 + 2 + 2);
    if (version == 89)
        Handle(w, eRenderPass::Type(), c.passes[0]); // dropped
    NoHandles(w, 3);
    w.U32(0); // texture list
    w.S32(tripleCount);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < tripleCount; ++i)
            Handle(w, eRenderPass::Type(), c.triple[i]);
    if (version <= 91)
    {
        Handle(w, eGeomTemplate::Type(), c.geomTemplate);
    }
    else
    {
        w.U32(1);
        Handle(w, eGeomTemplate::Type(), c.geomTemplate);
    }
    NoHandles(w, 3);
    w.EndBlock();
}

} // namespace renderer_config_file
