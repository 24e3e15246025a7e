/*
 * Holds a fluid's hull, density and drag, loads them from the current or the older layout, and
 * answers point tests in the volume's own frame. The volume owns its hull, so copying replaces the
 * hull with a duplicate.
 */
#include "engine/controller/eFluidVolume.h"

#include "core/cReadBlock.h"
#include "engine/world/eBspTree.h"

C_REFLECTED_TYPE(eFluidVolume, "FluidVolume", 0x25B, &eFluidVolume::New, nullptr, nullptr, 0)

eFluidVolume::~eFluidVolume()
{
    delete m_pHull;
}

bool eFluidVolume::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !block.ReadBase(pool, this, m_pHull) || !block.Read(m_fDensity) ||
        !block.Read(m_fDrag))
    {
        block.Skip();
        return false;
    }
    return true;
}

bool eFluidVolume::ReadOld(cReadBlock& parent)
{
    cReadBlock block(parent.GetFile());
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    bool ok = block.IsValid();
    if (ok && block.GetVersion() <= 2)
    {
        if (!m_pHull)
            m_pHull = cPoolNew<eBspTree>(pool, this);
        ok = m_pHull && m_pHull->ReadOld(block);
    }
    else if (ok)
    {
        ok = block.ReadBase(pool, this, m_pHull);
    }
    ok = ok && block.Read(m_fDensity) && block.Read(m_fDrag);
    // Version 1 stores one more word after the drag; it has to be consumed for the block to be
    // read to its end.
    if (ok && block.GetVersion() == 1)
    {
        uint32_t skipped = 0;
        ok = block.Read(skipped);
    }
    if (!ok)
        block.Skip();
    return ok;
}

void eFluidVolume::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eFluidVolume* other = static_cast<const eFluidVolume*>(source);
    // The self-copy test above matters here, because deleting the hull first would otherwise
    // destroy the source.
    delete m_pHull;
    m_pHull = other->m_pHull ? static_cast<eBspTree*>(other->m_pHull->Copy(cMemPool::GetPoolFromPtr(this), this))
                             : nullptr;
    m_fDensity = other->m_fDensity;
    m_fDrag = other->m_fDrag;
}

bool eFluidVolume::ContainsPoint(const mVec3& p) const
{
    // A volume without a hull contains no point.
    return m_pHull && m_pHull->IsPointInSolid(p);
}
