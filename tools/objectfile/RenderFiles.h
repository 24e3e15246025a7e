#pragma once
// Writers of the stored forms of render passes, renderers and the renderer
// configuration, in their current versions, shared by the demo disc and the
// tests that read what it holds. References the writers do not take are
// stored empty.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RenderFiles
{
// A stand-alone render-pass file (version 2) with its flags.
std::vector<uint8_t> RenderPassFile(const cGUID& guid, const std::string& name, const std::vector<uint8_t>& flags);

// A renderer without surface or buffer descriptions whose steps are render
// bins, one for each pass in order, each drawing the view's records of its
// pass into the current target.
struct Renderer
{
    std::string name;
    std::vector<cGUID> binPasses;
    // The material type whose records bin i draws (loaded from its own file);
    // none for a bin past the list's end.
    std::vector<cGUID> binMaterialTypes;
    // The light set its views' lights draw with (loaded from its own file;
    // none when empty).
    cGUID lightSet;
};
// The renderer's block (version 11; its bins version 15); the passes must
// be loaded before it is read.
void RendererBlock(ObjectFileWriter& w, const Renderer& r);
std::vector<uint8_t> RendererFile(const cGUID& guid, const Renderer& r);

// The renderer configuration: its passes and renderers (each loaded from its
// own file through the configuration's handles, passes first), the default
// renderer and render pass, and whether views fill an occlusion buffer.
struct RendererConfig
{
    bool occlusion = true;
    std::vector<cGUID> passes;
    std::vector<cGUID> renderers;
    cGUID defaultRenderer;
    cGUID defaultPass;
    // The three material layers of the light pass (each loaded from its own
    // file; none for an empty GUID).
    cGUID lightLayers[3];
};
// Its block (version 92) and its file, the object of GUID 1:1.
void RendererConfigBlock(ObjectFileWriter& w, const RendererConfig& c);
std::vector<uint8_t> RendererConfigFile(const RendererConfig& c);
} // namespace RenderFiles
