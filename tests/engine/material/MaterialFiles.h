#pragma once
// Stored forms of render states and material layers, for the tests that
// read them and for the seeds of the engine-object fuzz target.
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
