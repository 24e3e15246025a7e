#pragma once
// The regions that are loaded together: at most two, one for each of the
// map's region slots, and an id that names the set within its map.
#include "core/cBase.h"
#include "core/cGUID.h"

#include <cstdint>

class gcRegionSet : public cBase
{
    C_REFLECTED_CLASS(gcRegionSet, cBase)
public:
    static constexpr int kMaxRegions = 2;
    // GetName writes at most this many bytes, the terminating zero included.
    static constexpr int kNameCapacity = 64;

    // No regions and a random odd id.
    explicit gcRegionSet(cBase* owner = nullptr);

    // Both GUIDs and the id of a source region set.
    void AssignCopy(const cBase* source) override;
    // A block of version 2: the id, a count and that many GUIDs. Only the
    // first two GUIDs are kept; the others are passed over. Another version
    // is skipped; false then and when the data ends early.
    bool Read(cFile& file, cMemPool* pool) override;
    // The names of both regions, separated by ", " (kNameCapacity bytes).
    void GetName(char* out) const override;

    const cGUID& GetRegion(int i) const { return m_regions[i]; }
    void SetRegion(int i, const cGUID& guid) { m_regions[i] = guid; }
    uint32_t GetId() const { return m_nId; }
    void SetId(uint32_t id) { m_nId = id; }
    // True when the set names the region (a zero GUID names nothing).
    bool Names(const cGUID& region) const;

private:
    cGUID m_regions[kMaxRegions];
    uint32_t m_nId;
};
