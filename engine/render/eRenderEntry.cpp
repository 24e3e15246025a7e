/*
 * Loads and copies the settings that the kinds of render step share, and finds the renderer a step
 * belongs to. Version 1 data is converted while it is read, so the rest of the code sees only the
 * current fields.
 */
#include "engine/render/eRenderEntry.h"

#include "core/cHandle.h"
#include "core/cReadBlock.h"
#include "engine/render/eRenderer.h"

C_REFLECTED_TYPE(eRenderEntry, "Render Entry", 0x4D69006B, nullptr, nullptr, nullptr, 0)

bool eRenderEntry::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    const uint32_t version = block.GetVersion();
    bool ok = true;
    // Version 1 has no buffer id: its handle, byte and handle are consumed to keep the reads
    // aligned, and m_nBufferId keeps the value it had, 0 in a new step.
    if (version == 1)
    {
        cHandle dropped;
        uint8_t droppedByte = 0;
        ok = dropped.SkipRead(block, pool) && block.Read(droppedByte) && dropped.SkipRead(block, pool);
    }
    else
    {
        ok = block.Read(m_nBufferId);
    }
    ok = ok && block.Read(m_nReserved1) && block.Read(m_nReserved2);
    if (ok && version == 1)
    {
        uint8_t clears[3] = {};
        ok = block.Read(3, clears);
        m_nClearFlags = ClearFlagsFromBytes(clears);
    }
    else if (ok)
    {
        ok = block.Read(m_nClearFlags);
    }
    if (ok && version >= 3)
        ok = block.Read(m_bUseBackgroundColor);
    ok = ok && block.Read(m_nClearColor) && block.Read(m_fClearDepth) && block.Read(m_nClearStencil) &&
         block.Read(m_bAlwaysWireframe) && block.Read(m_bFollowWireframe);
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

// Byte i sets bit i, and its size does not matter: bytes 1, 0, 5 give 1 | 4 = 5, which clears
// colour and stencil but not depth. eRenderBin uses it too for its inline settings.
uint32_t eRenderEntry::ClearFlagsFromBytes(const uint8_t bytes[3])
{
    uint32_t flags = 0;
    for (int i = 0; i < 3; ++i)
        if (bytes[i] != 0)
            flags |= 1u << i;
    return flags;
}

void eRenderEntry::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cNamed::AssignCopy(source);
    const auto* other = static_cast<const eRenderEntry*>(source);
    // Stored settings only; the saved target and surface index belong to a draw in progress and
    // are not copied.
    m_nBufferId = other->m_nBufferId;
    m_nReserved1 = other->m_nReserved1;
    m_nReserved2 = other->m_nReserved2;
    m_nClearFlags = other->m_nClearFlags;
    m_bUseBackgroundColor = other->m_bUseBackgroundColor;
    m_nClearColor = other->m_nClearColor;
    m_fClearDepth = other->m_fClearDepth;
    m_nClearStencil = other->m_nClearStencil;
    m_bAlwaysWireframe = other->m_bAlwaysWireframe;
    m_bFollowWireframe = other->m_bFollowWireframe;
}

eRenderer* eRenderEntry::GetRenderer() const
{
    // The search is by eRenderer's type, which is what makes the downcast valid; a null result
    // stays null, so callers must test for it as eRenderBin::Draw does.
    return static_cast<eRenderer*>(GetFirstOwner(eRenderer::Type()));
}
