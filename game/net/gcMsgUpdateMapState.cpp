#include "game/net/gcMsgUpdateMapState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcMsgUpdateRegionState.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/save/gcReplicationVisitor.h"

namespace
{
// The pass runs for the connection's replication slot (none once it is
// gone).
void ReplicateState(gcRegionBase& target, uint32_t mode, cOutStream* out, cInStream* in, bool full,
                    nwConnectionHandle connection)
{
    gcReplicationVisitor visitor = out ? gcReplicationVisitor(mode, out) : gcReplicationVisitor(mode, in);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(connection));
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
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsMap))
        return;
    cGUID guid;
    guid.Read(in);
    gcMap* map = gcMap::s_pMap;
    if (in.HasOverrun() || !map || map->GetGUID() != guid)
    {
        gcNetReceive::Skip(in);
        return;
    }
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
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsMap))
        return;
    cGUID guid;
    guid.Read(in);
    gcRegion* region = in.HasOverrun() ? nullptr : FindInSlots(guid);
    if (!region || !region->IsInWorld())
    {
        gcNetReceive::Skip(in);
        return;
    }
    bool full = false;
    in.Read(full);
    if (in.HasOverrun())
        return;
    m_region = guid;
    m_bFull = full;
    ReplicateState(*region, gcReplicationVisitor::kUpdateRead, nullptr, &in, full, from);
}
