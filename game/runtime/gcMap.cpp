#include "game/runtime/gcMap.h"

#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcRegion.h"

C_REFLECTED_TYPE(gcMap, "Map", 0x65, &gcMap::New, "Maps", "map", 1)

gcMap* gcMap::s_pMap = nullptr;
gcMap::cObjectLoad gcMap::s_objectsToLoad[kMaxObjectLoads];
int gcMap::s_nObjectsToLoad = 0;
cGUID gcMap::s_initialRegionsToLoad[2];
int gcMap::s_nInitialRegionSetGroup = -1;
int gcMap::s_nInitialRegionSetIndex = -1;

gcMap::gcMap(cBase* owner) : gcMap(owner, gcConfig::kRegionPreset0) {}

gcMap::gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset)
    : gcRegionBase(owner), m_regionSetGroups(this), m_nRegionPreset(preset)
{
    s_pMap = this;
}

gcMap::~gcMap()
{
    if (s_pMap == this)
        s_pMap = nullptr;
}

void gcMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcMap::Type()))
        return;
    cFactory::AssignCopy(source);
    m_entity = static_cast<const gcMap*>(source)->m_entity;
}

bool gcMap::Load(bool)
{
    if (!cFactory::Load())
        return false;
    if (s_nObjectsToLoad > 0)
        gcBackgroundLoader::Get().LoadObjects(s_nObjectsToLoad, s_objectsToLoad);
    return true;
}

gcMap* gcMap::LoadBackground(const cGUID& map, const cGUID& loadingScreen, unsigned instanceId)
{
    if (!map.IsValid())
        return nullptr;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(map, loadingScreen);
    gcMap* result = loader.TakeMap();
    if (result)
    {
        result->m_nInstanceId = instanceId;
        result->m_nFlags &= ~kFlagLoading;
    }
    return result;
}

gcRegion* gcMap::GetLoadedRegion(int slot) const
{
    return slot >= 0 && slot < kNumRegionSlots ? m_pRegions[slot] : nullptr;
}

void gcMap::GetLoadedRegions(cGUID* out) const
{
    for (int slot = 0; slot < kNumRegionSlots; ++slot)
        out[slot] = m_pRegions[slot] ? m_pRegions[slot]->GetGUID() : cGUID();
}

void gcMap::ForgetRegion(const gcRegion* region)
{
    for (gcRegion*& slot : m_pRegions)
    {
        if (slot == region)
            slot = nullptr;
    }
}

gcRegionSet* gcMap::GetRegionSet(int group, int set) const
{
    if (group < 0 || group >= m_regionSetGroups.GetSize() || !m_regionSetGroups[group])
        return nullptr;
    return m_regionSetGroups[group]->GetSet(set);
}

namespace
{
// The first set, over the groups in order, that matches: its group and set
// indices (set -1 for a group without a match).
template <class Match>
bool FindSet(const cBaseArrayT<gcRegionSetGroup>& groups, int* groupOut, int* setOut, Match match)
{
    for (int g = 0; g < groups.GetSize(); ++g)
    {
        const gcRegionSetGroup* group = groups[g];
        if (!group)
            continue;
        int found = -1;
        for (int s = 0; s < group->GetNumSets() && found < 0; ++s)
        {
            const gcRegionSet* set = group->GetSet(s);
            if (set && match(*set))
                found = s;
        }
        if (setOut)
            *setOut = found;
        if (found >= 0)
        {
            if (groupOut)
                *groupOut = g;
            return true;
        }
    }
    return false;
}
} // namespace

bool gcMap::FindRegionSet(uint32_t id, int* group, int* set) const
{
    return FindSet(m_regionSetGroups, group, set, [id](const gcRegionSet& s) { return s.GetId() == id; });
}

bool gcMap::FindRegionSet(const cGUID* regions, int* group, int* set) const
{
    return FindSet(m_regionSetGroups, group, set, [regions](const gcRegionSet& s) {
        for (int r = 0; r < gcRegionSet::kMaxRegions; ++r)
        {
            if (!(s.GetRegion(r) == regions[0]) && !(s.GetRegion(r) == regions[1]))
                return false;
        }
        return true;
    });
}
