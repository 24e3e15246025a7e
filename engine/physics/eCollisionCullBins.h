#pragma once
// The candidates of a cull that hands them to no function: static geometry
// in one bin, dynamic geometry in the other. A full bin drops further
// records. The block is large (2,500 records), so callers keep it on their
// own stack for one query and its casts; the constructor only empties the
// bins and leaves the records unwritten.
#include "engine/physics/eCollisionInfo.h"

class eCollisionCullBins
{
public:
    static constexpr int kMaxStatic = 2000;
    static constexpr int kMaxDynamic = 500;

    eCollisionCullBins() {}
    eCollisionCullBins(const eCollisionCullBins&) = delete;
    eCollisionCullBins& operator=(const eCollisionCullBins&) = delete;

    int GetNumStatic() const { return m_nStatic; }
    int GetNumDynamic() const { return m_nDynamic; }
    const eCollisionInfo& GetStatic(int i) const { return m_static[i].info; }
    const eCollisionInfo& GetDynamic(int i) const { return m_dynamic[i].info; }

    // Appends to the bin of its kind; false, with nothing written, when that
    // bin is full.
    bool Add(const eCollisionInfo& info, bool isStatic)
    {
        if (isStatic)
        {
            if (m_nStatic >= kMaxStatic)
                return false;
            m_static[m_nStatic++].info = info;
            return true;
        }
        if (m_nDynamic >= kMaxDynamic)
            return false;
        m_dynamic[m_nDynamic++].info = info;
        return true;
    }
    void Clear() { m_nStatic = m_nDynamic = 0; }

private:
    // A record slot that construction leaves unwritten.
    union Slot
    {
        Slot() {}
        eCollisionInfo info;
    };

    Slot m_static[kMaxStatic];
    Slot m_dynamic[kMaxDynamic];
    int m_nStatic = 0;
    int m_nDynamic = 0;
};
