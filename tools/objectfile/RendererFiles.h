#pragma once
// Stored forms of renderers, their surface and buffer descriptions, their
// steps and renderer light sets, shared by the demo disc, the tests that
// read them and the seeds of the engine-object fuzz target. Handles are stored empty unless a
// writer takes GUIDs.
#include "core/cGUID.h"
#include "engine/material/eMaterial.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderBuffer.h"
#include "engine/render/eRenderBufferSurface.h"
#include "engine/render/eRenderFixedFunction.h"
#include "engine/render/eRenderQuad.h"
#include "engine/render/eRendererLightSet.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace renderer_files
{
// The named part of a description or step: a block holding the name.
inline void NamedPart(ObjectFileWriter& w, std::string_view name)
{
    w.BeginBlock(1).Name(name, 0).EndBlock();
}

inline void NoHandles(ObjectFileWriter& w, int n)
{
    for (int i = 0; i < n; ++i)
        WriteNoHandle(w);
}

// A handle of a material the game factory holds.
// With load, the reader loads the material from its own file when it is
// not there yet.
inline void MaterialHandle(ObjectFileWriter& w, const cGUID& guid, bool load = false)
{
    w.StoredHandle(0, eMaterial::Type()->GetTypeId(), guid.m_high, guid.m_low, 0, "", load);
}

struct Entry
{
    uint32_t bufferId = 0;
    uint32_t reserved1 = 0xFFFF0000u;
    uint32_t reserved2 = 0;
    uint32_t clearFlags = 0; // version 1: its three low bits as three bytes
    bool useBackground = false;
    uint32_t clearColor = 0;
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
    bool alwaysWireframe = false;
    bool followWireframe = true;
};

inline void EntryBlock(ObjectFileWriter& w, const Entry& e, uint32_t version = 3)
{
    w.BeginBlock(version);
    NamedPart(w, "step");
    if (version == 1)
    {
        WriteNoHandle(w);
        w.U8(0x55);
        WriteNoHandle(w);
    }
    else
    {
        w.U32(e.bufferId);
    }
    w.U32(e.reserved1).U32(e.reserved2);
    if (version == 1)
        w.U8(e.clearFlags & 1).U8((e.clearFlags >> 1) & 1).U8((e.clearFlags >> 2) & 1);
    else
        w.U32(e.clearFlags);
    if (version >= 3)
        w.Bool(e.useBackground);
    w.U32(e.clearColor).F32(e.clearDepth).U8(e.clearStencil).Bool(e.alwaysWireframe).Bool(e.followWireframe);
    w.EndBlock();
}

struct Surface
{
    uint32_t source = 0;
    uint32_t format = 0;
    uint32_t flagWord = 0;
    bool flag = false;
    uint32_t namedSlot = eRenderBufferSurface::kNoNamedSlot;
    uint32_t highBits = 0;
    uint32_t id = 0;
};

inline void SurfaceBlock(ObjectFileWriter& w, const Surface& s, uint32_t version = 2)
{
    w.BeginBlock(version);
    NamedPart(w, "surface");
    w.U32(s.source).U32(s.format).U32(s.flagWord).Bool(s.flag).U32(s.namedSlot);
    if (version >= 2)
        w.U32(s.highBits);
    w.U32(s.id).EndBlock();
}

// As an element of a renderer's list: type id, then the block.
inline void SurfaceElement(ObjectFileWriter& w, const Surface& s, uint32_t version = 2)
{
    w.TypeId(eRenderBufferSurface::Type()->GetTypeId());
    SurfaceBlock(w, s, version);
}

struct Buffer
{
    uint32_t colorIds[4] = {};
    uint32_t depthId = 0;
    uint32_t id = 0;
};

inline void BufferBlock(ObjectFileWriter& w, const Buffer& b)
{
    w.BeginBlock(1);
    NamedPart(w, "buffer");
    for (uint32_t id : b.colorIds)
        w.U32(id);
    w.U32(b.depthId).U32(b.id).EndBlock();
}

inline void BufferElement(ObjectFileWriter& w, const Buffer& b)
{
    w.TypeId(eRenderBuffer::Type()->GetTypeId());
    BufferBlock(w, b);
}

// A bin of any version: every handle empty, the four flags 1, 0, 1, 0, an
// exclude mask of 0x30, a reserved value of 7, empty lists and (from
// version 14) the texture override on with switches 1, 0, 0, 0, 0, 1.
inline void BinBlock(ObjectFileWriter& w, uint32_t version, const Entry& e = {})
{
    w.BeginBlock(version);
    if (version >= 12)
    {
        EntryBlock(w, e);
    }
    else
    {
        NamedPart(w, "bin");
        if (version >= 2)
        {
            WriteNoHandle(w);
            w.U8(0x55);
            if (version >= 11)
                WriteNoHandle(w);
            if (version >= 10)
                w.U32(e.reserved1).U32(e.reserved2);
            w.U8(e.clearFlags & 1).U8((e.clearFlags >> 1) & 1).U8((e.clearFlags >> 2) & 1);
            w.U32(e.clearColor).F32(e.clearDepth).U8(e.clearStencil);
            if (version >= 9)
                w.Bool(e.alwaysWireframe).Bool(e.followWireframe);
        }
    }
    NoHandles(w, 2); // material type, render pass
    if (version >= 2)
    {
        NoHandles(w, version <= 3 ? 3 : 2);
        if (version >= 6)
            WriteNoHandle(w);
    }
    if (version >= 3)
        w.U8(1).U8(0).U8(1).U8(0);
    if (version >= 15)
        w.U32(0x30);
    if (version >= 5)
    {
        w.U32(7);
        WriteNoHandle(w);
    }
    if (version >= 7)
        w.U32(0);
    if (version >= 8)
        w.U32(0);
    if (version >= 14)
    {
        w.Bool(true).U32(0);
        for (uint8_t s : {1, 0, 0, 0, 0, 1})
            w.U8(s);
    }
    w.EndBlock();
}

inline void BinElement(ObjectFileWriter& w, uint32_t version, const Entry& e = {})
{
    w.TypeId(eRenderBin::Type()->GetTypeId());
    BinBlock(w, version, e);
}

// A quad step with materials empty handles.
inline void QuadBlock(ObjectFileWriter& w, int materials, const Entry& e = {})
{
    w.BeginBlock(1);
    EntryBlock(w, e);
    w.U32(static_cast<uint32_t>(materials));
    NoHandles(w, materials);
    w.EndBlock();
}

inline void QuadElement(ObjectFileWriter& w, int materials, const Entry& e = {})
{
    w.TypeId(eRenderQuad::Type()->GetTypeId());
    QuadBlock(w, materials, e);
}

inline void FixedFunctionBlock(ObjectFileWriter& w, uint32_t operation, const Entry& e = {},
                               uint32_t entryVersion = 3)
{
    w.BeginBlock(1);
    EntryBlock(w, e, entryVersion);
    w.U32(operation).EndBlock();
}

inline void FixedFunctionElement(ObjectFileWriter& w, uint32_t operation, const Entry& e = {},
                                 uint32_t entryVersion = 3)
{
    w.TypeId(eRenderFixedFunction::Type()->GetTypeId());
    FixedFunctionBlock(w, operation, e, entryVersion);
}

struct Renderer
{
    uint32_t version = 11;
    std::vector<Surface> surfaces;
    std::vector<Buffer> buffers;
    int numSteps = 0;
    std::function<void(ObjectFileWriter&)> steps;
    int numChildren = 2; // from version 7
};

// A renderer block; every handle empty. Versions 2-8 hold two dropped
// handles where later ones hold the descriptions, versions 3-10 one dropped
// handle after references A and B.
inline void RendererBlock(ObjectFileWriter& w, const Renderer& r)
{
    const uint32_t v = r.version;
    w.BeginBlock(v);
    WriteObjectPart(w, "forward");
    if (v >= 9)
    {
        w.U32(static_cast<uint32_t>(r.surfaces.size()));
        for (const Surface& s : r.surfaces)
            SurfaceElement(w, s);
        w.U32(static_cast<uint32_t>(r.buffers.size()));
        for (const Buffer& b : r.buffers)
            BufferElement(w, b);
    }
    else if (v >= 2)
    {
        w.U32(2);
        NoHandles(w, 2);
    }
    w.U32(static_cast<uint32_t>(r.numSteps));
    if (r.steps)
        r.steps(w);
    if (v >= 10)
        WriteNoHandle(w); // light set
    if (v >= 3)
    {
        NoHandles(w, 2);
        if (v <= 10)
        {
            w.U32(1);
            WriteNoHandle(w);
        }
        if (v >= 7)
        {
            w.U32(static_cast<uint32_t>(r.numChildren));
            NoHandles(w, r.numChildren);
        }
    }
    if (v >= 4)
        NoHandles(w, 2);
    if (v >= 6 && v <= 8)
        WriteNoHandle(w);
    if (v >= 5 && v <= 9)
        NoHandles(w, v >= 8 ? 39 : 36);
    w.EndBlock();
}

// A light set: slot i holds the material of slots[i] (an empty GUID stores
// no handle); versions 1 and 2 hold the six dropped handles of dropped. With
// load, the materials load from their own files.
inline void LightSetBlock(ObjectFileWriter& w, uint32_t version, const std::vector<cGUID>& slots,
                          const std::vector<cGUID>& dropped = {}, bool load = false)
{
    auto handle = [&w, load](const cGUID& guid) {
        if (guid == cGUID())
            WriteNoHandle(w);
        else
            MaterialHandle(w, guid, load);
    };
    w.BeginBlock(version);
    WriteObjectPart(w, "lights");
    for (int i = 0; i < eRendererLightSet::kNumSlots; ++i)
    {
        if (i == eRendererLightSet::kSpotOmni && version < 3)
            for (int d = 0; d < 6; ++d)
                handle(d < static_cast<int>(dropped.size()) ? dropped[d] : cGUID());
        if (i == eRendererLightSet::kSunPreviewBaked && version < 2)
            continue;
        handle(i < static_cast<int>(slots.size()) ? slots[i] : cGUID());
    }
    w.EndBlock();
}
} // namespace renderer_files
