/*
 * Keeps a list of region sets under a name and works on the regions inside them. Read and
 * AssignCopy fill the list after the named base part, and the other methods only walk it, coping
 * with null entries. The states of the regions live in the running map, not here.
 */
#include "game/runtime/gcRegionSetGroup.h"

#include "core/cReadBlock.h"
#include "game/runtime/gcMap.h"

C_REFLECTED_TYPE(gcRegionSetGroup, "Region Set Group", 0x113, &gcRegionSetGroup::New, nullptr, nullptr, 0)

gcRegionSetGroup::~gcRegionSetGroup()
{
    m_sets.RemoveAll();
}

void gcRegionSetGroup::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
    if (source && source->IsA(Type()))
        m_sets = static_cast<const gcRegionSetGroup*>(source)->m_sets;
}

bool gcRegionSetGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1 || !cNamed::Read(file, pool) || !m_sets.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

gcRegionSet* gcRegionSetGroup::GetSet(int index) const
{
    if (index < 0 || index >= m_sets.GetSize())
        return nullptr;
    return m_sets[index];
}

void gcRegionSetGroup::FillRegionList(cGUID* list, int& count, int maximum) const
{
    for (int s = 0; s < m_sets.GetSize(); ++s)
    {
        const gcRegionSet* set = m_sets[s];
        if (!set)
            continue;
        for (int r = 0; r < gcRegionSet::kMaxRegions; ++r)
        {
            const cGUID& guid = set->GetRegion(r);
            if (!guid.IsValid())
                continue;
            bool listed = false;
            for (int i = 0; i < count && !listed; ++i)
                listed = list[i] == guid;
            if (listed)
                continue;
            // Tested only for a new GUID, so repeats never end the walk. With list {A}, count 1,
            // maximum 2 and regions A, B, C: A is skipped, B goes to list[1], and C returns with
            // count 2.
            if (count >= maximum)
                return;
            list[count++] = guid;
        }
    }
}

void gcRegionSetGroup::ClearRegionSetState(int index) const
{
    gcMap* map = gcMap::s_pMap;
    if (!map)
        return;
    const int first = index < 0 ? 0 : index;
    // The range is half-open: with 3 sets, index 1 gives 1 to 2, index -1 gives 0 to 3, and index
    // 3 gives 3 to 0, which runs no pass.
    const int last = index < 0 ? m_sets.GetSize() : (index < m_sets.GetSize() ? index + 1 : 0);
    for (int s = first; s < last; ++s)
    {
        if (const gcRegionSet* set = m_sets[s])
        {
            for (int r = 0; r < gcRegionSet::kMaxRegions; ++r)
                map->ClearRegionState(set->GetRegion(r));
        }
    }
}
