// The map's store of region states and its replication. A region that
// leaves the world while the map runs is captured: its memory-card stream is
// kept in the map's state buffer, and read back when it enters the world
// again. The buffer packs the states without gaps; a state runs from its
// offset to the next larger offset of any region, or to the used length.
#include "core/cGroup.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcVariable.h"
#include "game/save/gcGameSettings.h"
#include "game/net/gcNetGame.h"
#include "sdk/os/OSReport.h"

#include <algorithm>
#include <cstring>

namespace
{
// Keeps one packed buffer of region states, indexed by a region's place in BuildRegionList, with
// m_stateOffsets and m_nUsed describing it. CaptureRegionState serialises a region into a scratch
// buffer and StoreRegionState puts the result in place, moving later states when the size changes;
// RestoreRegionState feeds the stored bytes back to the region. Replicate carries the store
// through saves but not over the network, and the map's variables through both. Sizes are derived
// from the offsets, so offsets, bytes and used length have to change together.
bool IsCheckpointRestoring()
{
    const gcGameSettings* settings = gcGameSettings::Get();
    return settings && (settings->GetRequestFlags() & gcGameSettings::kRestoreRunning) != 0;
}

// Variables go as fixed point: 17 integer and 11 fraction bits.
constexpr int kVariableIntBits = 17;
// Eleven fraction bits make steps of 1/2048. Writer and reader have to use the same pair, or the
// variables after the first are read from the wrong bits.
constexpr int kVariableFracBits = 11;
} // namespace

int gcMap::GetRegionIndex(const cGUID& guid) const
{
    if (!guid.IsValid())
        return -1;
    cGUID list[kMaxRegions];
    const int count = BuildRegionList(list);
    for (int i = 0; i < count; ++i)
    {
        if (list[i] == guid)
            return i;
    }
    return -1;
}

void gcMap::ResetRegionStates()
{
    for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
        m_stateOffsets[i] = -1;
    m_nUsed = 0;
}

int gcMap::GetRegionStateSize(int regionIndex) const
{
    const int offset = GetStateOffset(regionIndex);
    if (offset < 0)
        return -1;
    // With 300 bytes used and offsets 0, 100 and 180, the state at 100 ends at 180 and has 80
    // bytes, while the one at 180 runs to 300 and has 120.
    int end = m_nUsed;
    for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
    {
        const int other = m_stateOffsets[i];
        if (other > offset && other < end)
            end = other;
    }
    return end - offset;
}

void gcMap::ClearRegionState(const cGUID& guid)
{
    const int index = GetRegionIndex(guid);
    const int offset = GetStateOffset(index);
    const int size = GetRegionStateSize(index);
    if (offset < 0 || size < 0)
        return;
    uint8_t* buffer = m_stateBuffer.GetData();
    const int end = offset + size;
    if (end < m_nUsed)
    {
        // Clearing 80 bytes at 100 out of 300 moves bytes 180 to 299 down to 100, turns offset 180
        // into 100 and leaves 220 used. The ranges can overlap, hence memmove.
        std::memmove(buffer + offset, buffer + end, static_cast<size_t>(m_nUsed - end));
        for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
        {
            if (m_stateOffsets[i] > offset)
                m_stateOffsets[i] -= size;
        }
    }
    m_stateOffsets[index] = -1;
    m_nUsed -= size;
}

bool gcMap::CaptureRegionState(gcRegionBase* region)
{
    // Having nothing to capture counts as success; false is kept for a state that should have been
    // stored but was not.
    if (!region || !region->IsInWorld() || !gcNetGame::IsServer() || !GetFlag(kFlagRunning) ||
        IsCheckpointRestoring())
        return true;
    const int index = GetRegionIndex(region->GetGUID());
    if (index < 0 || index >= m_stateOffsets.GetSize())
        return false;
    if (m_captureScratch.GetSize() != kCaptureScratchBytes)
    {
        m_captureScratch.SetSize(kCaptureScratchBytes, 0);
        if (m_captureScratch.GetSize() != kCaptureScratchBytes)
            return false;
    }
    // Writing to scratch first gives the size before the packed buffer is touched, so an overflow
    // leaves the stored states alone.
    cOutStream out(m_captureScratch.GetData(), kCaptureScratchBytes);
    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
    region->MemCardReplicate(visitor);
    if (out.HasBufferOverflowed())
    {
        OSReport("map: region state over %d bytes not kept", kCaptureScratchBytes);
        return false;
    }
    return StoreRegionState(index, m_captureScratch.GetData(), out.NumBytesWritten());
}

bool gcMap::StoreRegionState(int regionIndex, const uint8_t* state, int size)
{
    const int capacity = m_stateBuffer.GetSize();
    uint8_t* buffer = m_stateBuffer.GetData();
    const int old = m_stateOffsets[regionIndex];
    if (old < 0)
    {
        // An exact fill is refused as well: with 1000 bytes and 900 used, 99 more fit but 100 do
        // not.
        if (m_nUsed + size >= capacity)
            return false;
        std::memcpy(buffer + m_nUsed, state, static_cast<size_t>(size));
        m_stateOffsets[regionIndex] = m_nUsed;
        m_nUsed += size;
        return true;
    }
    const int oldSize = GetRegionStateSize(regionIndex);
    const int oldEnd = old + oldSize;
    // Replacing 80 bytes at 100 with 50 when 300 are used gives 300 - 80 + 50 = 270. The check
    // comes before any move, so a refusal changes nothing.
    const int used = oldEnd < m_nUsed ? m_nUsed - oldSize + size : old + size;
    if (used >= capacity)
        return false;
    if (oldEnd < m_nUsed && size != oldSize)
    {
        // The later states move to follow the new one.
        std::memmove(buffer + old + size, buffer + oldEnd, static_cast<size_t>(m_nUsed - oldEnd));
        for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
        {
            if (m_stateOffsets[i] > old)
                m_stateOffsets[i] += size - oldSize;
        }
    }
    // Copied after the move, because a larger state would otherwise overwrite the start of the one
    // behind it.
    std::memcpy(buffer + old, state, static_cast<size_t>(size));
    m_nUsed = used;
    return true;
}

bool gcMap::RestoreRegionState(gcRegionBase* region)
{
    const int offset = region ? GetStateOffset(GetRegionIndex(region->GetGUID())) : -1;
    if (offset < 0)
        return false;
    // The stream reaches to the end of the buffer, not of the state; the region's own reading
    // decides where it stops. The state stays stored afterwards.
    cInStream state(m_stateBuffer.GetData() + offset, m_stateBuffer.GetSize() - offset);
    gcReplicationVisitor restoring(gcReplicationVisitor::kMemCardRead, &state);
    region->MemCardReplicate(restoring);
    return true;
}

void gcMap::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    gcRegionBase::Replicate(visitor);
    if (!visitor->IsNetOp())
    {
        if (visitor->IsWriteOp())
        {
            if (cOutStream* out = visitor->BeginWrite(nullptr, 1))
            {
                // Regions in the world are captured again here, so the save holds their present
                // state and not the one from their last departure.
                for (gcRegion* region : m_pRegions)
                    CaptureRegionState(region);
                out->Write(m_nUsed, 32, false);
                for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
                    out->Write(m_stateOffsets[i] + 1, 32, false);
                out->WriteRaw(m_nUsed, m_stateBuffer.GetData());
                visitor->EndWrite();
            }
        }
        else if (visitor->IsReadOp())
        {
            if (cInStream* in = visitor->BeginRead(nullptr))
            {
                ReadRegionStates(*in);
                visitor->EndRead();
            }
        }
    }
    // Values go without names or count, so both sides need the same variables in the same group
    // order.
    const cGroup* variables = GetOwnGroup(gcVariable::Type());
    if (visitor->IsWriteOp())
    {
        if (cOutStream* out = visitor->BeginWrite(&m_variableGroup, 30))
        {
            if (variables)
                variables->ForEach<gcVariable>([out](gcVariable* variable) {
                    out->Write(variable->GetValue(), kVariableIntBits, kVariableFracBits, true);
                });
            visitor->EndWrite();
        }
    }
    else if (visitor->IsReadOp())
    {
        if (cInStream* in = visitor->BeginRead(&m_variableGroup))
        {
            if (variables)
                variables->ForEach<gcVariable>([in](gcVariable* variable) {
                    float value = 0.0f;
                    in->Read(value, kVariableIntBits, kVariableFracBits, true);
                    variable->SetValue(value);
                });
            visitor->EndRead();
        }
    }
}

// The stored states come from a save or a peer: the used length must fit the
// buffer, every offset lie below it, and the states be packed as a capture
// packs them (distinct offsets, the first at 0), before anything is taken. A
// stream that lies leaves the stored states as they were.
void gcMap::ReadRegionStates(cInStream& in)
{
    int used = 0;
    in.Read(used, 32, false);
    const int count = m_stateOffsets.GetSize();
    int32_t offsets[kMaxRegions];
    int32_t sorted[kMaxRegions];
    int stored = 0;
    bool ok = !in.HasOverrun() && used >= 0 && used <= m_stateBuffer.GetSize() && count <= kMaxRegions;
    for (int i = 0; ok && i < count; ++i)
    {
        unsigned raw = 0;
        in.Read(raw, 32, false);
        // Stored as the offset plus one: 0 for none.
        const int64_t offset = static_cast<int64_t>(raw) - 1;
        // The 64-bit offset keeps a raw value such as 0xFFFFFFFF large and positive, so it fails
        // the comparison instead of wrapping to a negative that would pass for none.
        ok = !in.HasOverrun() && offset < used;
        offsets[i] = static_cast<int32_t>(offset);
        if (ok && offset >= 0)
            sorted[stored++] = offsets[i];
    }
    if (ok)
    {
        std::sort(sorted, sorted + stored);
        ok = stored == 0 ? used == 0 : sorted[0] == 0;
        for (int i = 1; ok && i < stored; ++i)
            ok = sorted[i] != sorted[i - 1];
    }
    if (!ok)
    {
        OSReport("map: stored region states refused");
        return;
    }
    in.ReadRaw(used, m_stateBuffer.GetData());
    // By now the live buffer is overwritten, so the old offsets no longer describe it and have to
    // go too.
    if (in.HasOverrun())
    {
        OSReport("map: stored region states cut short");
        ResetRegionStates();
        return;
    }
    for (int i = 0; i < count; ++i)
        m_stateOffsets[i] = offsets[i];
    m_nUsed = used;
    for (gcRegion* region : m_pRegions)
        RestoreRegionState(region);
}
