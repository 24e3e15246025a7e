#include "tools/objectfile/RenderFiles.h"

#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"

namespace RenderFiles
{
namespace
{
constexpr uint32_t kPassVersion = 2;
constexpr uint32_t kRendererVersion = 11;
constexpr uint32_t kBinVersion = 15;
constexpr uint32_t kEntryVersion = 3;
constexpr uint32_t kConfigVersion = 92;

void NoHandles(ObjectFileWriter& w, int n)
{
    for (int i = 0; i < n; ++i)
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

// A reference to an object of the type; with load, the reader loads it from
// its own file when it is not there yet. An empty GUID stores none.
void Handle(ObjectFileWriter& w, const cType* type, const cGUID& guid, bool load = false)
{
    if (guid == cGUID())
        NoHandles(w, 1);
    else
        w.StoredHandle(0, type->GetTypeId(), guid.m_high, guid.m_low, 0, "", load);
}

// A bin drawing the pass's records of the material type (none when its
// GUID is empty) into the current target (buffer id 0, nothing cleared),
// with the flags 1, 0, 1, 0 and no overrides.
void BinElement(ObjectFileWriter& w, const cGUID& pass, const cGUID& materialType)
{
    w.TypeId(eRenderBin::Type()->GetTypeId());
    w.BeginBlock(kBinVersion);
    w.BeginBlock(kEntryVersion);
    w.BeginBlock(1).Name("bin", 0).EndBlock();
    w.U32(0);                       // buffer id
    w.U32(0xFFFF0000u).U32(0);      // reserved words
    w.U32(0).Bool(false);           // clear flags, background colour
    w.U32(0).F32(1.0f).U8(0);       // clear colour, depth, stencil
    w.Bool(false).Bool(true);       // always / follow wireframe
    w.EndBlock();
    Handle(w, eMaterialType::Type(), materialType, true);
    Handle(w, eRenderPass::Type(), pass);
    NoHandles(w, 3);                // layer override, pre- and post-quad materials
    w.U8(1).U8(0).U8(1).U8(0);      // flags
    w.U32(0);                       // exclude mask
    w.U32(0);                       // reserved value
    NoHandles(w, 1);                // reserved reference
    w.U32(0).U32(0);                // materials, material types
    w.Bool(false).U32(0);           // texture override
    for (int i = 0; i < 6; ++i)
        w.U8(0);
    w.EndBlock();
}
} // namespace

std::vector<uint8_t> RenderPassFile(const cGUID& guid, const std::string& name, const std::vector<uint8_t>& flags)
{
    return ObjectFile(guid.m_high, guid.m_low, eRenderPass::Type()->GetTypeId(), [&](ObjectFileWriter& w) {
        w.BeginBlock(kPassVersion);
        w.ObjectPart(name);
        w.U32(static_cast<uint32_t>(flags.size()));
        for (uint8_t flag : flags)
            w.U8(flag);
        w.EndBlock();
    });
}

void RendererBlock(ObjectFileWriter& w, const Renderer& r)
{
    w.BeginBlock(kRendererVersion);
    w.ObjectPart(r.name);
    w.U32(0).U32(0); // surface and buffer descriptions
    w.U32(static_cast<uint32_t>(r.binPasses.size()));
    for (size_t i = 0; i < r.binPasses.size(); ++i)
        BinElement(w, r.binPasses[i], i < r.binMaterialTypes.size() ? r.binMaterialTypes[i] : cGUID());
    Handle(w, eRendererLightSet::Type(), r.lightSet, true);
    NoHandles(w, 2); // references A and B
    w.U32(0);            // child renderers
    NoHandles(w, 2);     // references C and D
    w.EndBlock();
}

std::vector<uint8_t> RendererFile(const cGUID& guid, const Renderer& r)
{
    return ObjectFile(guid.m_high, guid.m_low, eRenderer::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { RendererBlock(w, r); });
}

void RendererConfigBlock(ObjectFileWriter& w, const RendererConfig& c)
{
    w.BeginBlock(kConfigVersion);
    w.BeginBlock(1);
    w.ObjectPart("RendererConfig");
    w.EndBlock();
    w.S32(0); // no groups of its own: what it names is loaded from its files
    w.Bool(c.occlusion);
    w.U32(static_cast<uint32_t>(c.passes.size()));
    for (const cGUID& pass : c.passes)
        Handle(w, eRenderPass::Type(), pass, true);
    w.U32(static_cast<uint32_t>(c.renderers.size()));
    for (const cGUID& renderer : c.renderers)
        Handle(w, eRenderer::Type(), renderer, true);
    w.U32(0);                                           // renderer-variable defaults
    NoHandles(w, 1);                                    // renderer-variable enumeration
    Handle(w, eRenderer::Type(), c.defaultRenderer);
    NoHandles(w, 2);                                    // second and third renderers
    Handle(w, eRenderPass::Type(), c.defaultPass);
    NoHandles(w, 1 + 1); // first material type, default environment
    for (const cGUID& layer : c.lightLayers)
        Handle(w, eMaterialLayer::Type(), layer, true);
    // Three materials, a spare reference, the copy and light-environment
    // materials, two shadow textures, three sun templates, the room
    // material, a material, the font, the mask material, two materials, two
    // shadow materials, three textures.
    NoHandles(w, 3 + 1 + 1 + 1 + 2 + 3 + 1 + 1 + 1 + 1 + 2 + 2 + 3);
    w.U32(0); // texture list
    w.U32(0); // reference triples
    w.U32(0); // geom-template list
    NoHandles(w, 2 + 1); // spare references, second material type
    w.EndBlock();
}

std::vector<uint8_t> RendererConfigFile(const RendererConfig& c)
{
    return ObjectFile(1, 1, eRendererConfig::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { RendererConfigBlock(w, c); });
}
} // namespace RenderFiles
