/*
 * Carries two region GUIDs and a load-all flag to a peer, whose running map then loads them in the
 * background. The constructors fill the pair from a region set of the local map or from a given
 * array, and Read passes it to Apply only when Accept and Decode both succeed.
 */
#include "game/net/gcMsgLoadRegions.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegionSet.h"

gcMsgLoadRegions::gcMsgLoadRegions(int32_t group, int32_t set, bool loadAll) : m_bLoadAll(loadAll)
{
    if (const gcMap* map = gcMap::s_pMap)
    {
        // The group and set are resolved here, on the sender, so only GUIDs travel and the
        // receiver does no index lookup.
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

void gcMsgLoadRegions::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_regions[0].Write(out);
    m_regions[1].Write(out);
    out.Write(m_bLoadAll);
}

bool gcMsgLoadRegions::Decode(cInStream& in)
{
    cGUID regions[2];
    bool loadAll = false;
    regions[0].Read(in);
    regions[1].Read(in);
    in.Read(loadAll);
    if (in.HasOverrun())
        return false;
    m_regions[0] = regions[0];
    m_regions[1] = regions[1];
    m_bLoadAll = loadAll;
    return true;
}

void gcMsgLoadRegions::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) && Decode(in))
        Apply();
}

void gcMsgLoadRegions::Apply() const
{
    gcMap* map = gcMap::s_pMap;
    // A message that arrives before the running flag is set has no effect and is not queued here
    // for later.
    if (map && map->GetFlag(gcMap::kFlagRunning))
        map->LoadRegionsBackground(m_regions, nullptr, nullptr, m_bLoadAll, false);
}
