#include "game/net/gcMsgUpdateMapState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcMsgUpdateRegionState.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/save/gcReplicationVisitor.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

namespace
{
// The replication slot of a connection: its index while it exists, else
// -1 (no slot is touched).
int ReplicationSlotOf(nwConnectionHandle handle)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    const nwConnection* connection = socket && handle ? socket->FindConnection(handle) : nullptr;
    return connection ? static_cast<int>(handle & 0xFFu) : -1;
}

void ReplicateState(gcRegionBase& target, uint32_t mode, cOutStream* out, cInStream* in, bool full,
                    nwConnectionHandle connection)
{
    gcReplicationVisitor visitor = out ? gcReplicationVisitor(mode, out) : gcReplicationVisitor(mode, in);
    visitor.SetNetConnection(ReplicationSlotOf(connection));
    visitor.SetFullReplication(full);
    target.Replicate(&visitor);
}
} // namespace

void gcMsgUpdateMapState::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const
{
    m_map.Write(out);
    out.Write(m_bFull);
    out.written = false;
    gcMap* map = gcMap::s_pMap;
    if (map && map->GetGUID() == m_map)
        ReplicateState(*map, gcReplicationVisitor::kUpdateWrite, &out, nullptr, m_bFull, connection);
}

void gcMsgUpdateMapState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    cGUID guid;
    guid.Read(in);
    gcMap* map = gcMap::s_pMap;
    if (in.HasOverrun() || !map || !gcMap::IsMapLoaded(false) || map->GetGUID() != guid)
        return;
    bool full = false;
    in.Read(full);
    if (in.HasOverrun())
        return;
    m_map = guid;
    m_bFull = full;
    ReplicateState(*map, gcReplicationVisitor::kUpdateRead, nullptr, &in, full, from);
}

gcRegion* gcMsgUpdateRegionState::FindInSlots(const cGUID& region)
{
    const gcMap* map = gcMap::s_pMap;
    for (int slot = 0; map && region.IsValid() && slot < gcMap::kNumRegionSlots; ++slot)
    {
        gcRegion* held = map->GetLoadedRegion(slot);
        if (held && held->GetGUID() == region)
            return held;
    }
    return nullptr;
}

void gcMsgUpdateRegionState::Write(cOutStream& out, nwSocketHandle, const nwAddress&,
                                   nwConnectionHandle connection) const
{
    m_region.Write(out);
    out.Write(m_bFull);
    out.written = false;
    if (gcRegion* region = FindInSlots(m_region))
        ReplicateState(*region, gcReplicationVisitor::kUpdateWrite, &out, nullptr, m_bFull, connection);
}

void gcMsgUpdateRegionState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcMap::IsMapLoaded(false))
        return;
    cGUID guid;
    guid.Read(in);
    gcRegion* region = in.HasOverrun() ? nullptr : FindInSlots(guid);
    if (!region || !region->IsInWorld())
        return;
    bool full = false;
    in.Read(full);
    if (in.HasOverrun())
        return;
    m_region = guid;
    m_bFull = full;
    ReplicateState(*region, gcReplicationVisitor::kUpdateRead, nullptr, &in, full, from);
}
