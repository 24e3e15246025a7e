#pragma once
// A reference to an entity: a selection (primary source and hops, see
// gcDesiredEntityHelper), then optionally one named relationship of the
// entity found, the relationship entry: the entity stored under an entry of
// a relationship enumeration. An owned object relationship, when present,
// does the whole resolution instead.
//
// Stored form: a block of version 3 holding the base block, the selection's
// block and the relationship entry's blocks.
#include "game/entity/gcEntity.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredObjectT.h"

class gcDesiredEntity : public gcDesiredObjectT<gcDesiredEntity, gcDesiredEntityHelper, gcEntity>
{
    C_REFLECTED_CLASS(gcDesiredEntity, gcDesiredObjectT)
public:
    static constexpr uint32_t kVersion = 3;

    // Primary source 1, no hops, no explicit entity, no relationship entry.
    explicit gcDesiredEntity(cBase* owner = nullptr) : gcDesiredObjectT(owner), m_entry(this) {}
    gcDesiredEntity(cBase* owner, const gcDesiredEntityHelper& selection) : gcDesiredEntity(owner)
    {
        m_helper = selection;
    }
    // The base part, the selection, then the relationship entry's selector
    // and offset (the entry keeps its owner).
    gcDesiredEntity& operator=(const gcDesiredEntity& other);
    // operator= from an entity reference source; any other is ignored.
    void AssignCopy(const cBase* source) override;

    // Another block version, or a rejected base block, skips the block and
    // fails with the reference unchanged. The entry's own result does not
    // count.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reports itself, then visits the owned relationship, the explicit
    // entity and the relationship entry.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The relationship's entity when there is one; else the selection's
    // entity, and with a relationship entry the entity related to it under
    // that entry (null when the entity has no such relationship; the entity
    // itself when the entry names no enumeration). The flag changes nothing.
    gcEntity* Get(bool flag) const
    {
        // Most references name their entity by the selection alone: that
        // path is inline, the rest out of line.
        if (!OwnsRelationship() && m_entry.GetSelector().m_source == gcDesiredEnumerationEntryHelper::kNone)
            return m_helper.Get(flag);
        return GetRelated(flag);
    }
    // Get's entity when this machine controls it; else null.
    gcEntity* GetLocalOnly(bool flag) const
    {
        gcEntity* entity = Get(flag);
        return entity && entity->IsLocallyControlled() ? entity : nullptr;
    }

    bool HasRelationship(const cEnumerationValue& value, bool flag) const override;
    bool HasCategory(const cEnumerationValue& value) const override;
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const override;

    gcDesiredEnumerationEntry& GetRelationshipEntry() { return m_entry; }
    const gcDesiredEnumerationEntry& GetRelationshipEntry() const { return m_entry; }

private:
    // Get through the owned relationship or the relationship entry.
    gcEntity* GetRelated(bool flag) const;

    gcDesiredEnumerationEntry m_entry;
};
