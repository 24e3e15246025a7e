/*
 * Holds the GUIDs of regions that belong together, with the id of the set, and reads, copies,
 * names and searches them. It keeps GUIDs, not region pointers, so a set can name regions that are
 * not loaded.
 */
#include "game/runtime/gcRegionSet.h"

#include "core/cName.h"
#include "core/cObject.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "game/runtime/gcRegion.h"

#include <cstdio>

C_REFLECTED_TYPE(gcRegionSet, "Region Set", 0xFE, &gcRegionSet::New, nullptr, nullptr, 0)

gcRegionSet::gcRegionSet(cBase* owner) : cBase(owner), m_nId(cIRand() | 1u)
{
}

void gcRegionSet::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (!source || !source->IsA(Type()))
        return;
    const auto* set = static_cast<const gcRegionSet*>(source);
    for (int i = 0; i < kMaxRegions; ++i)
        m_regions[i] = set->m_regions[i];
    m_nId = set->m_nId;
}

bool gcRegionSet::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2, true);
    uint32_t id = 0;
    uint32_t count = 0;
    // The count is checked against the block at 8 bytes a GUID, so a damaged count fails before
    // the loop.
    if (block.GetVersion() != 2 || !block.Read(id) || !block.Read(count) || !block.CanHold(count, 8))
    {
        block.Skip();
        return false;
    }
    // Filled first and copied at the end, so a failed read leaves the set as it was. With a count
    // of 1 the second slot is reset.
    cGUID regions[kMaxRegions];
    for (uint32_t i = 0; i < count; ++i)
    {
        cGUID guid;
        if (!block.Read(guid))
        {
            block.Skip();
            return false;
        }
        if (i < kMaxRegions)
            regions[i] = guid;
    }
    m_nId = id;
    for (int i = 0; i < kMaxRegions; ++i)
        m_regions[i] = regions[i];
    return true;
}

void gcRegionSet::GetName(char* out) const
{
    out[0] = '\0';
    int used = 0;
    for (const cGUID& guid : m_regions)
    {
        cName name;
        cObject::GetNameFromGUID(guid, gcRegion::Type(), false, false, &name);
        const int n = std::snprintf(out + used, static_cast<size_t>(kNameCapacity - used), used == 0 ? "%s" : ", %s",
                                    name.Get());
        if (n < 0)
            break;
        used += n;
        // snprintf returns the untruncated length. After a 70-character first name used is 70, and
        // 64 - 70 would become a huge size.
        if (used >= kNameCapacity - 1)
            break;
    }
}

bool gcRegionSet::Names(const cGUID& region) const
{
    // An empty slot could otherwise match an invalid GUID.
    if (!region.IsValid())
        return false;
    return m_regions[0] == region || m_regions[1] == region;
}
