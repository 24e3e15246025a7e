#pragma once
// A named list of region sets, as a map holds them.
#include "core/cBaseArray.h"
#include "core/cGUID.h"
#include "core/cNamed.h"
#include "game/runtime/gcRegionSet.h"

class gcRegionSetGroup : public cNamed
{
    C_REFLECTED_CLASS(gcRegionSetGroup, cNamed)
public:
    explicit gcRegionSetGroup(cBase* owner = nullptr) : cNamed(owner), m_sets(this) {}
    ~gcRegionSetGroup() override;

    // The name and the sets of a source group.
    void AssignCopy(const cBase* source) override;
    // A block of version 1: the name, then the sets. Another version is
    // skipped; false then and when either part fails.
    bool Read(cFile& file, cMemPool* pool) override;

    int GetNumSets() const { return m_sets.GetSize(); }
    // The set at index, null for a null entry or an index out of range.
    gcRegionSet* GetSet(int index) const;
    cBaseArrayT<gcRegionSet>& GetSets() { return m_sets; }

    // Appends the group's region GUIDs that list[0 .. count) does not hold
    // yet, in order of first appearance, while count stays below maximum:
    // the first new GUID that finds the list full ends it.
    void FillRegionList(cGUID* list, int& count, int maximum) const;
    // Drops the stored states of the regions of one set, or of every set
    // when index is negative; nothing without a running map.
    void ClearRegionSetState(int index) const;

private:
    cBaseArrayT<gcRegionSet> m_sets;
};
