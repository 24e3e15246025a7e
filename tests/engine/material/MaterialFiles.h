#pragma once
// What the material tests set up beside the stored forms: render states
// given stored settings, and shader records made as the console reader
// makes them.
#include "core/cMemPool.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/platform/wii/eShaderProgram.h"
#include "tools/objectfile/MaterialFiles.h"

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

// A shader record for one render pass whose programs are all present, made
// in a pool as the console reader makes them.
inline eShaderPassRecord* MakeFullPassRecord(cMemPool* pool)
{
    auto* record = cPoolNew<eShaderPassRecord>(pool);
    for (auto& set : record->m_programs)
        for (auto& row : set)
            for (eShaderProgram& program : row)
                program.m_pBuffer = static_cast<uint8_t*>(operator new(1, pool));
    return record;
}
