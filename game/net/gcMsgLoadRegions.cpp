#include "game/net/gcMsgLoadRegions.h"

#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegionSet.h"

gcMsgLoadRegions::gcMsgLoadRegions(int32_t group, int32_t set, bool loadAll) : m_bLoadAll(loadAll)
{
    if (const gcMap* map = gcMap::s_pMap)
    {
        if (const gcRegionSet* regions = map->GetRegionSet(group, set))
        {
            m_regions[0] = regions->GetRegion(0);
            m_regions[1] = regions->GetRegion(1);
        }
    }
}

gcMsgLoadRegions::gcMsgLoadRegions(const cGUID* regions, bool loadAll) : m_bLoadAll(loadAll)
{
    if (regions)
    {
        m_regions[0] = regions[0];
        m_regions[1] = regions[1];
    }
}
