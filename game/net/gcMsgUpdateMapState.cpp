/*
 * Writes and reads the state of the running map and of the regions its slots hold, through one
 * shared path. Each message leads with a GUID and the full flag, and ReplicateState then appends
 * the groups. The reader passes gcNetReceive::Accept, looks the GUID up among what this peer holds
 * and hands the result to ReadStateInto, which skips the message when there is no target.
 */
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
    // A non-null out decides the direction and in is then ignored, so a reading caller must pass
    // null for out.
    gcReplicationVisitor visitor = out ? gcReplicationVisitor(mode, out) : gcReplicationVisitor(mode, in);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(connection));
    visitor.SetFullReplication(full);
    target.Replicate(&visitor);
}

// The rest of a state update for target (null: the message is skipped):
// its full flag, then its groups read back into it. False when skipped or
// the payload ran out before the groups.
bool ReadStateInto(cInStream& in, gcRegionBase* target, nwConnectionHandle from, bool& full)
{
    if (!target)
    {
        gcNetReceive::Skip(in);
        return false;
    }
    // Read into a local so that a payload ending here leaves the caller's flag unchanged.
    bool readFull = false;
    in.Read(readFull);
    if (in.HasOverrun())
        return false;
    full = readFull;
    ReplicateState(*target, gcReplicationVisitor::kUpdateRead, nullptr, &in, full, from);
    return true;
}
} // namespace

void gcMsgUpdateMapState::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const
{
    m_map.Write(out);
    out.Write(m_bFull);
    // Cleared after the GUID and flag and before the pass, so that the mark tells of the groups
    // alone; when another map runs it stays false.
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
    // The whole && chain is the condition: a GUID cut short is never compared, and a missing or
    // different map becomes a null target.
    if (ReadStateInto(in, !in.HasOverrun() && map && map->GetGUID() == guid ? map : nullptr, from, m_bFull))
        m_map = guid;
}

gcRegion* gcMsgUpdateRegionState::FindInSlots(const cGUID& region)
{
    const gcMap* map = gcMap::s_pMap;
    // The map and GUID tests sit in the loop condition, so with no running map or an invalid GUID
    // the body never runs and map is not dereferenced.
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
    // Reading asks more than writing does: a region that a slot holds but that is not in the world
    // becomes a null target, and its groups are skipped.
    if (ReadStateInto(in, region && region->IsInWorld() ? region : nullptr, from, m_bFull))
        m_region = guid;
}
