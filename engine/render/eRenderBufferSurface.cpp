/*
 * Loads and copies a surface description and works out the flags its surface is allocated with.
 * Reading ends in Reset, which overrides the stored format for surfaces bound to the view's
 * target, so the format used later may differ from the one in the data.
 */
#include "engine/render/eRenderBufferSurface.h"

#include "core/cRandom.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eRenderBufferSurface, "Render Surface", 0x5713E590, &eRenderBufferSurface::New, nullptr, nullptr, 0)

eRenderBufferSurface::eRenderBufferSurface(cBase* owner) : cNamed(owner), m_nId(cIRand()) {}

eRenderBufferSurface::~eRenderBufferSurface() = default;

bool eRenderBufferSurface::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    bool ok = block.Read(m_nSource) && block.ReadEnum(m_format) && block.Read(m_nFlagWord) && block.Read(m_bFlag) &&
              block.Read(m_nNamedSlot);
    // The high bits sit before the id, so version 1 data goes straight from the named slot to the
    // id.
    if (ok && block.GetVersion() >= 2)
        ok = block.Read(m_nHighBits);
    ok = ok && block.Read(m_nId);
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

void eRenderBufferSurface::Reset(cMemPool*, bool)
{
    // A surface of the renderer's own matches neither case and keeps its format.
    if (m_nSource == kSourceTargetColor)
        m_format = eRenderSurface::kFormatColor;
    else if (m_nSource == kSourceTargetDepth)
        m_format = eRenderSurface::kFormatDepth;
}

void eRenderBufferSurface::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cNamed::AssignCopy(source);
    const auto* other = static_cast<const eRenderBufferSurface*>(source);
    m_nSource = other->m_nSource;
    m_format = other->m_format;
    m_nFlagWord = other->m_nFlagWord;
    m_bFlag = other->m_bFlag;
    m_nNamedSlot = other->m_nNamedSlot;
    m_nHighBits = other->m_nHighBits;
    m_nId = other->m_nId;
}

unsigned eRenderBufferSurface::GetAllocationFlags() const
{
    // Starts from a fixed base and adds bits. A non-zero flag word with the flag set gives 0xC1 |
    // 0x04 | 0x08 = 0xCD; format 7 with named slot 3 and neither of those gives 0xF1.
    unsigned flags = 0xC1;
    if (m_nFlagWord != 0)
        flags |= 0x04;
    if (m_bFlag)
        flags |= 0x08;
    if ((m_format == 7 || m_format == 8) && m_nNamedSlot != kNoNamedSlot)
        flags |= 0x30;
    return flags;
}
