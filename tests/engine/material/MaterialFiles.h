#pragma once
// Stored forms of render states, material layers and texture-coordinate
// generators, for the tests that read them and for the seeds of the
// engine-object fuzz target.
#include "engine/material/eMaterialRenderState.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string_view>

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

// Gives a render state the stored settings.
inline void SetRenderState(eMaterialRenderState* state, const StoredRenderState& s)
{
    state->m_eBlendMode = static_cast<eMaterialRenderState::eBlendMode>(s.blend);
    state->m_nCullMode = s.cull;
    state->m_nDepthFunc = s.depth;
    state->m_nOverrideMask = s.mask;
    state->m_nCullFlags = s.cullFlags;
    state->m_nFlags = s.flags;
    state->m_nAlphaRef = s.ref;
}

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
                                         const StoredRenderState* state, uint32_t stateVersion = 1)
{
    w.BeginBlock(version);
    WriteObjectPart(w, "glow");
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
