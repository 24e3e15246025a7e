#pragma once
// Writers of the stored forms of render states, material layers,
// texture-coordinate generators, textures, material properties, material
// types, templates, materials, sets and skins, shared by the demo disc, the
// tests that read them and the seeds of the engine-object fuzz target.
#include "engine/material/eMaterialRenderState.h"
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct StoredRenderState
{
    int32_t blend = 0;
    int32_t cull = 0;
    int32_t depth = 2;
    uint16_t mask = 0;
    uint16_t cullFlags = 1;
    uint16_t flags = 0;
    uint8_t ref = 64;
};

// The render state's own block.
inline ObjectFileWriter& WriteRenderStateBlock(ObjectFileWriter& w, const StoredRenderState& s, uint32_t version = 1)
{
    w.BeginBlock(version).S32(s.blend).S32(s.cull).S32(s.depth);
    return w.U16(s.mask).U16(s.cullFlags).U16(s.flags).U8(s.ref).EndBlock();
}

// As a stored sub-object: its type id, then its block.
inline ObjectFileWriter& WriteRenderState(ObjectFileWriter& w, const StoredRenderState& s, uint32_t version = 1)
{
    w.TypeId(eMaterialRenderState::Type()->GetTypeId());
    return WriteRenderStateBlock(w, s, version);
}

// The object part of a stored object: its block around the name's.
inline ObjectFileWriter& WriteObjectPart(ObjectFileWriter& w, std::string_view name)
{
    w.BeginBlock(1);
    w.BeginBlock(1).Name(name, 0).EndBlock();
    return w.EndBlock();
}

// A layer block of any version; version 5 stores state (none when null) in
// a render-state block of stateVersion.
inline ObjectFileWriter& WriteLayerBlock(ObjectFileWriter& w, uint32_t version, int32_t drawOrder,
                                         const StoredRenderState* state, uint32_t stateVersion = 1,
                                         std::string_view name = "glow")
{
    w.BeginBlock(version);
    WriteObjectPart(w, name);
    w.S32(drawOrder);
    if (version >= 2 && version <= 4)
        w.U32(0x11).U32(0x22).U32(0x33).U32(0x44);
    if (version == 3 || version == 4)
        w.U8(0x55);
    if (version == 4)
        w.U8(0x66);
    if (version == 5)
    {
        if (state)
            WriteRenderState(w, *state, stateVersion);
        else
            w.TypeId(0xFFFFFFFFu);
    }
    return w.EndBlock();
}

// A texture-coordinate generator's block: mode, columns, rows, first and
// last frame, rate, then five channels (wave, value, and a stored handle
// naming no graph).
struct StoredTexCoordGen
{
    uint32_t mode = 0;
    uint8_t bytes[5] = {1, 1, 0, 0, 1};
    struct Channel
    {
        uint32_t wave;
        float value;
    } channels[5] = {{0, 0.0f}, {0, 0.0f}, {0, 1.0f}, {0, 1.0f}, {0, 0.0f}};
};

inline ObjectFileWriter& WriteTexCoordGenBlock(ObjectFileWriter& w, const StoredTexCoordGen& g, uint32_t version = 1)
{
    w.BeginBlock(version).U32(g.mode);
    for (uint8_t b : g.bytes)
        w.U8(b);
    for (const StoredTexCoordGen::Channel& c : g.channels)
        w.U32(c.wave).F32(c.value).StoredHandle(-1, 0, 0, 0, 0, "", false);
    return w.EndBlock();
}

// --- Textures ----------------------------------------------------------------

// The texture block (version 3): object part with its flags, wrap and
// filter modes, width and height.
struct StoredTexture
{
    std::string_view name = "brick";
    uint16_t objectFlags = 0;
    uint8_t wrap = 1;
    uint8_t filter = 1;
    uint16_t width = 64;
    uint16_t height = 64;
};

inline ObjectFileWriter& WriteTextureBlock(ObjectFileWriter& w, const StoredTexture& t, uint32_t version = 3)
{
    w.BeginBlock(version).ObjectPart(t.name, t.objectFlags);
    return w.U8(t.wrap).U8(t.filter).U16(t.width).U16(t.height).EndBlock();
}

// The console image block of a texture map. imageBytes bytes follow the
// header (the stored size by default): those of data while it has them,
// else byte i of the data is i & 0xFF.
struct StoredImage
{
    uint32_t version = 1;
    bool hasImage = true;
    uint32_t width = 64;
    uint32_t height = 64;
    int32_t mipCount = 1;
    int32_t byteSize = 2048;
    int32_t imageBytes = -1;
    std::vector<uint8_t> data{};
};

inline ObjectFileWriter& WriteImageBlock(ObjectFileWriter& w, const StoredImage& image)
{
    w.BeginBlock(image.version).Bool(image.hasImage);
    if (image.hasImage)
    {
        w.U32(image.width).U32(image.height).S32(image.mipCount).S32(image.byteSize);
        const int32_t n = image.imageBytes >= 0 ? image.imageBytes : image.byteSize;
        for (int32_t i = 0; i < n; ++i)
            w.U8(static_cast<size_t>(i) < image.data.size() ? image.data[static_cast<size_t>(i)]
                                                            : static_cast<uint8_t>(i));
    }
    return w.EndBlock();
}

struct StoredTextureMap
{
    uint32_t version = 7;
    StoredTexture texture;
    uint32_t kind = 0;
    bool extra = false;
    bool mipMapped = true;
    bool customMips = false;
    std::vector<std::string_view> mipNames;
    StoredImage image;
};

inline ObjectFileWriter& WriteTextureMapBlock(ObjectFileWriter& w, const StoredTextureMap& m)
{
    w.BeginBlock(m.version);
    w.BeginBlock(1);
    WriteTextureBlock(w, m.texture);
    w.EndBlock();
    w.U32(m.kind);
    if (m.version == 7)
        w.Bool(m.extra);
    w.Bool(m.mipMapped);
    if (m.version >= 6)
    {
        w.Bool(m.customMips).U32(static_cast<uint32_t>(m.mipNames.size()));
        for (std::string_view name : m.mipNames)
            w.Name(name, 0);
    }
    WriteImageBlock(w, m.image);
    return w.EndBlock();
}

// A cube map (version 1): the cube block, kind, mip-mapped, an empty console
// block.
inline ObjectFileWriter& WriteCubeMapBlock(ObjectFileWriter& w, const StoredTexture& t, uint32_t kind = 2)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    WriteTextureBlock(w, t);
    w.EndBlock();
    w.U32(kind).Bool(true);
    w.BeginBlock(1).EndBlock();
    return w.EndBlock();
}

inline ObjectFileWriter& WriteInstanceTextureBlock(ObjectFileWriter& w, const StoredTexture& t, uint32_t source)
{
    w.BeginBlock(1);
    WriteTextureBlock(w, t);
    return w.U32(source).EndBlock();
}

// --- Material properties ---------------------------------------------------

// A property's block: the header block (version 3) and the value the
// caller writes.
template <class Value>
ObjectFileWriter& WritePropertyBlock(ObjectFileWriter& w, uint16_t id, uint8_t index, Value value,
                                     uint32_t version = 1, uint32_t headerVersion = 3)
{
    w.BeginBlock(version);
    w.BeginBlock(headerVersion).U16(id).U8(0x5A).U8(index).EndBlock();
    value(w);
    return w.EndBlock();
}

// As a stored sub-object: the type id, then the block.
template <class Value>
ObjectFileWriter& WriteProperty(ObjectFileWriter& w, uint32_t typeId, uint16_t id, uint8_t index, Value value)
{
    w.TypeId(typeId);
    return WritePropertyBlock(w, id, index, value);
}

inline void WriteNoHandle(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

// A reference to an object of another file, none when its type id is 0.
using MaterialReference = AnimationFiles::Reference;
inline void WriteMaterialReference(ObjectFileWriter& w, const MaterialReference& ref)
{
    if (ref.typeId == 0)
        WriteNoHandle(w);
    else
        w.StoredHandle(0, ref.typeId, ref.high, ref.low, 0, "", ref.load);
}

// --- Material types, templates, materials and sets -------------------------

inline ObjectFileWriter& WriteMaterialTypeBlock(ObjectFileWriter& w, uint32_t version, std::vector<bool> flags,
                                                uint32_t typeValue = 7, bool typeFlag = true)
{
    w.BeginBlock(version);
    WriteObjectPart(w, "opaque");
    w.U32(static_cast<uint32_t>(flags.size()));
    for (bool f : flags)
        w.Bool(f);
    if (version >= 3)
        w.U32(typeValue);
    if (version == 2 || version == 3)
        w.U8(1).U8(2).U8(3).U16(4).U16(5);
    if (version >= 2)
        w.Bool(typeFlag);
    return w.EndBlock();
}

// A template block naming its material type (none by default); the console
// block holds the properties that writeProperties writes (a count first).
template <class Properties>
ObjectFileWriter& WriteTemplateBlock(ObjectFileWriter& w, uint32_t version, const StoredRenderState* state,
                                     uint16_t count, uint32_t stamp, Properties writeProperties,
                                     const MaterialReference& materialType = {})
{
    w.BeginBlock(version);
    WriteObjectPart(w, "stone");
    if (state)
        WriteRenderState(w, *state);
    else
        w.TypeId(0xFFFFFFFFu);
    WriteMaterialReference(w, materialType);
    w.U16(2).U16(3).Bool(true).U8(4).U8(5);
    if (version == 2)
        w.U16(count).U32(stamp);
    w.BeginBlock(1);
    writeProperties(w);
    w.EndBlock();
    return w.EndBlock();
}

// A material block of version 16 or 17 with no references but its template
// (none by default); properties are written by writeProperties (a count
// first); version 17 adds a console block of the given flags word (a
// non-zero one with colours 0x80FF0000 and 0x11223344 and no generator).
template <class Properties>
ObjectFileWriter& WriteMaterialBlock(ObjectFileWriter& w, uint32_t version, Properties writeProperties,
                                     uint32_t platformFlags = 0, const MaterialReference& materialTemplate = {})
{
    w.BeginBlock(version);
    WriteObjectPart(w, "wall");
    if (version >= 16)
    {
        WriteMaterialReference(w, materialTemplate);
        w.U32(1);
        WriteNoHandle(w);
        WriteNoHandle(w);
        writeProperties(w);
        w.TypeId(0xFFFFFFFFu);
        if (version == 17)
        {
            w.BeginBlock(1).U32(platformFlags);
            if (platformFlags)
            {
                WriteNoHandle(w);
                w.U32(0x80FF0000u).U32(0x11223344u).TypeId(0xFFFFFFFFu);
            }
            w.EndBlock();
        }
    }
    else
        w.U32(0xDEAD).U32(0xBEEF);
    return w.EndBlock();
}

inline ObjectFileWriter& WriteMaterialSetBlock(ObjectFileWriter& w, uint32_t version, int count)
{
    w.BeginBlock(version);
    WriteObjectPart(w, "set");
    w.U32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        WriteNoHandle(w);
    return w.EndBlock();
}

// A skin block with the given list counts of null references; the surface
// list is written from version 2.
inline ObjectFileWriter& WriteSkinBlock(ObjectFileWriter& w, uint32_t version, uint32_t materialSets,
                                        uint32_t maskSets, uint32_t surfaceSets)
{
    w.BeginBlock(version);
    WriteObjectPart(w, "skin");
    const uint32_t counts[] = {materialSets, maskSets, surfaceSets};
    for (int list = 0; list < (version >= 2 ? 3 : 2); ++list)
    {
        const uint32_t count = counts[list];
        w.U32(count);
        for (uint32_t i = 0; i < count; ++i)
            WriteNoHandle(w);
    }
    return w.EndBlock();
}

// A skin block (version 2) naming its material sets and collision-mask
// sets; no surface sets.
inline ObjectFileWriter& WriteSkinBlock(ObjectFileWriter& w, std::string_view name,
                                        const std::vector<MaterialReference>& materialSets,
                                        const std::vector<MaterialReference>& maskSets)
{
    w.BeginBlock(2);
    WriteObjectPart(w, name);
    for (const auto* list : {&materialSets, &maskSets})
    {
        w.U32(static_cast<uint32_t>(list->size()));
        for (const MaterialReference& set : *list)
            WriteMaterialReference(w, set);
    }
    w.U32(0);
    return w.EndBlock();
}

// --- Textures produced while drawing ----------------------------------------

// The 2-D block (version 1) or the cube block (version 1) around the
// texture block.
inline ObjectFileWriter& WriteIntermediateTextureBlock(ObjectFileWriter& w, const StoredTexture& t)
{
    w.BeginBlock(1);
    WriteTextureBlock(w, t);
    return w.EndBlock();
}

// An offscreen (version 1), frame-buffer (4) or reflection (3) block; the
// reflection's plane follows with version 3.
inline ObjectFileWriter& WriteProducedTextureBlock(ObjectFileWriter& w, uint32_t version, const StoredTexture& t,
                                                   bool plane = false)
{
    w.BeginBlock(version);
    WriteIntermediateTextureBlock(w, t);
    if (plane)
        w.Vec3(0.0f, 1.0f, 0.0f).F32(-2.5f);
    return w.EndBlock();
}

// A procedural texture or cube block without references. The instance
// flag is written in the version that holds it (2 for the 2-D kind, 1 for
// the cube); depth is the depth code before version 5, the format from 5.
struct StoredProcedural
{
    bool cube = false;
    uint32_t version = 6;
    StoredTexture texture{"proc", 0, 1, 1, 64, 32};
    bool keep = false;
    uint32_t sizeMode = 0;
    uint32_t sizeShift = 0;
    uint32_t colour = 1;
    uint32_t depth = 0;
    uint32_t clearColour = 0xFF102030;
    bool instance = false;
    uint8_t clearBytes[2] = {0, 0};
    uint32_t clearFlags = 0;
};

inline ObjectFileWriter& WriteProceduralBlock(ObjectFileWriter& w, const StoredProcedural& p)
{
    w.BeginBlock(p.version);
    WriteIntermediateTextureBlock(w, p.texture);
    WriteNoHandle(w);
    w.Bool(p.keep).U32(p.sizeMode);
    if (!p.cube)
        w.U32(p.sizeShift);
    WriteNoHandle(w);
    w.U32(p.colour).U32(p.depth).U32(p.clearColour);
    if (p.version == (p.cube ? 1u : 2u))
        w.Bool(p.instance);
    if (p.version == 4 || p.version == 5)
        w.U8(p.clearBytes[0]).U8(p.clearBytes[1]);
    else if (p.version == 6)
        w.U32(p.clearFlags);
    return w.EndBlock();
}
