/*
 * Reads, resets and copies a drawing layer and tells whether it forces alpha blending. Read works
 * out the size its version needs and checks it in one go, so the plain reads after that need no
 * checks; the nested render state can still fail on its own.
 */
#include "engine/material/eMaterialLayer.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eMaterialLayer, "Material Layer", 0x26E, &eMaterialLayer::New, "MaterialLayers", "mly", 5)

eMaterialLayer::~eMaterialLayer() = default;

bool eMaterialLayer::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t v = block.GetVersion();
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The draw order, then what versions 2-4 hold and nothing reads (four
    // words, and one or two bytes), or the render state's type id.
    const bool oldValues = v >= 2 && v <= 4;
    // Version 2 has no such byte, version 3 has one and version 4 has two.
    const unsigned oldBytes = (v >= 3 && v <= 4 ? 1 : 0) + (v == 4 ? 1 : 0);
    // The least sizes are 4 bytes for version 1, 20 for version 2, 21 for version 3, 22 for
    // version 4 and 8 for version 5.
    if (block.GetRemaining() < 4 + (oldValues ? 16 : 0) + oldBytes + (v == 5 ? 4 : 0))
    {
        block.Skip();
        return false;
    }
    block.Read(m_nDrawOrder);
    if (oldValues)
    {
        // The old values go into locals that are dropped, purely to move past them.
        int words[4];
        unsigned char bytes[2];
        block.Read(4, words);
        block.Read(static_cast<int>(oldBytes), bytes);
    }
    if (v == 5 && !m_renderState.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eMaterialLayer::Reset(cMemPool* pool, bool flag)
{
    if (eMaterialRenderState* state = m_renderState.Get())
        state->Reset(pool, flag);
}

void eMaterialLayer::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eMaterialLayer*>(source);
    m_nDrawOrder = from->m_nDrawOrder;
    m_renderState = from->m_renderState;
}

bool eMaterialLayer::IsAlphaBlendForced() const
{
    const eMaterialRenderState* state = m_renderState.Get();
    // The flag counts only when the override mask marks its group; a flag set in an unmarked group
    // forces nothing.
    return state && state->Overrides(eMaterialRenderState::kGroupForceBlend) &&
           (state->m_nFlags & eMaterialRenderState::kFlagForceAlphaBlend) != 0;
}
