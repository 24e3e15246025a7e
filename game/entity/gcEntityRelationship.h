#pragma once
// The script reference to a relationship slot of an entity: the entity is
// chosen by an entity selector, the slot by the relationship entry (an
// enumeration value, moved by its index expression). The entity's own
// object answers, else its template's default.
//
// Stored form, a block of version 1: the relationship part (its own
// version-2 block), then the entity selector's block.
#include "game/entity/gcEntity.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcObjectRelationship.h"

class gcEntityRelationship : public gcObjectRelationship
{
    C_REFLECTED_CLASS(gcEntityRelationship, gcObjectRelationship)
public:
    explicit gcEntityRelationship(cBase* owner = nullptr) : gcObjectRelationship(owner) {}

    // Another block version is skipped and the read fails. The
    // relationship changes only when its whole block reads (the entry and
    // the selector together); otherwise it is left as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // From another entity relationship: the entry (its own index expression
    // replaced by a copy of the source's, or by none) and the selector.
    // The index expression goes with the embedded entry when the
    // relationship is destroyed.
    void AssignCopy(const cBase* source) override;
    // Reports itself, visits the entry, then the selector's explicit entity.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The related object of the slot (the entity's own, else the
    // template's default), kept only when it derives from type (any object
    // for null). Null when the entity, the set or the entry is not found.
    // The flag goes to the entity selector.
    cObject* Get(bool flag, const cType* type) const override;
    // The entity's slot takes object (null: the template's default applies
    // again). Nothing when the entity, the set or the slot is not found, or
    // when the entry is replicated and another peer controls the entity.
    // The entity's list of related objects waits for its next Reset.
    void Set(cObject* object) const override;

    gcDesiredEntityHelper& GetEntitySelector() { return m_entity; }
    const gcDesiredEntityHelper& GetEntitySelector() const { return m_entity; }

private:
    // The entity and its slot the reference names; false when either index
    // is not found.
    gcEntity* FindSlot(bool flag, int* set, int* entry) const;

    gcDesiredEntityHelper m_entity;
};
