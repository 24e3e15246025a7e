/*
 * Loads a material type and fits its per-pass flags to the renderer. Read takes as many flags as
 * the block stores, then calls Reset, which resizes the list to the current number of render
 * passes, so the stored count and the count in use may differ.
 */
#include "engine/material/eMaterialType.h"

#include "core/cReadBlock.h"
#include "engine/render/eRendererConfig.h"

C_REFLECTED_TYPE(eMaterialType, "Material Type", 0x8BFC8E18, &eMaterialType::New, "MaterialTypes", "mtp", 5)

eMaterialType::~eMaterialType() = default;

bool eMaterialType::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t v = block.GetVersion();
    uint32_t count = 0;
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool) || !block.Read(count) ||
        count > 0x7FFFFFFFu)
    {
        block.Skip();
        return false;
    }
    // Bytes that follow the flags: none in version 1, 7 + 1 = 8 in version 2, 4 + 7 + 1 = 12 in
    // version 3, and 4 + 1 = 5 in version 4.
    const unsigned rest = (v >= 3 ? 4u : 0u) + (v == 2 || v == 3 ? 7u : 0u) + (v >= 2 ? 1u : 0u);
    // CanHold comes first, so the subtraction never takes away more than what remains.
    if (!block.CanHold(count, 1) || block.GetRemaining() - count < rest)
    {
        block.Skip();
        return false;
    }
    m_renderPassFlags.SetSize(static_cast<int>(count));
    if (m_renderPassFlags.GetSize() != static_cast<int>(count))
    {
        block.Skip();
        return false;
    }
    block.Read(static_cast<int>(count), m_renderPassFlags.GetData());
    if (v >= 3)
        block.Read(m_nTypeValue);
    if (v == 2 || v == 3)
    {
        // Read only to move past these 7 bytes, since the type flag lies behind them.
        uint8_t bytes[3];
        uint16_t words[2];
        block.Read(3, bytes);
        block.Read(2, words);
    }
    if (v >= 2)
        block.Read(m_bTypeFlag);
    Reset(pool, false);
    return true;
}

void eMaterialType::Reset(cMemPool*, bool)
{
    m_renderPassFlags.SetSize(eRendererConfig::GetNumRenderPasses(), false);
}

void eMaterialType::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eMaterialType*>(source);
    m_renderPassFlags = from->m_renderPassFlags;
    m_nTypeValue = from->m_nTypeValue;
    m_bTypeFlag = from->m_bTypeFlag;
}
