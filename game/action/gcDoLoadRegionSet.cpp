/*
 * Settles one group and index pair, then uses it both for the message to the peers and for the
 * local load, so that every side is asked for the same set. The returned value reflects the local
 * map's answer alone.
 */
#include "game/action/gcDoLoadRegionSet.h"

#include "core/cSaturate.h"
#include "game/runtime/gcMap.h"
#include "game/net/gcMsgLoadRegions.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoLoadRegionSet, "Load Region Set", 0xB4, &gcDoLoadRegionSet::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoLoadRegionSet::s_members[] = {
    gcNodeField<&gcDoLoadRegionSet::m_nRegionSetId>(),
    gcNodeField<&gcDoLoadRegionSet::m_regionSetGroup>(4),
    gcNodeField<&gcDoLoadRegionSet::m_regionSet>(4),
    gcNodeField<&gcDoLoadRegionSet::m_oldBlocks>(3, 5),
    gcNodeField<&gcDoLoadRegionSet::m_bFullScreenLoad>(),
    gcNodeField<&gcDoLoadRegionSet::m_bByIndex>(5),
};
constinit const gcNodeDescription gcDoLoadRegionSet::s_frame = gcNodeDescribe(gcNodeVersions(3, 6), s_members);
GC_NODE_FRAME_DEFINE(gcDoLoadRegionSet, gcAction)

namespace
{
constexpr nwConnectionHandle kNoConnection = 0;
constexpr unsigned kAllPeers = 0xFFFFFFFFu;
} // namespace

void gcDoLoadRegionSet::GetIndices(int* group, int* set) const
{
    *group = -1;
    *set = -1;
    // Operands are handed on without a range check; whether such a set exists is decided by the
    // map when it is asked to load.
    if (m_bByIndex)
    {
        *group = cFloatToInt(m_regionSetGroup.Evaluate());
        *set = cFloatToInt(m_regionSet.Evaluate());
        return;
    }
    const gcMap* map = gcMap::s_pMap;
    // Both outputs go back to -1 together, so a failed search cannot hand on half a pair.
    if (!map || !map->FindRegionSet(m_nRegionSetId, group, set))
        *group = *set = -1;
}

float gcDoLoadRegionSet::Evaluate() const
{
    // Without a running map there is nothing to load, here or on the peers.
    gcMap* map = gcMap::s_pMap;
    // Both checks come before the operands are evaluated and before anything is sent.
    if (!gcNetGame::HasFullAuthority() || !map)
        return 0.0f;
    int group = -1;
    int set = -1;
    GetIndices(&group, &set);
    // The peers hear first, also of a set that was not found (they load
    // nothing for it).
    if (gcNetGame::IsServer())
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadRegions(group, set, false), 1, kNoConnection,
                             kAllPeers);
    // The full-screen choice goes into the local load only; the message is built without it.
    return map->LoadRegionsBackground(group, set, nullptr, nullptr, m_bFullScreenLoad, false) ? 1.0f : 0.0f;
}
