#pragma once
// A reference to an entity template: the template of the entity an owned
// entity reference finds, else that of an owned object relationship, else
// the object of a common primary source (default: the explicit template).
//
// Stored form: a block of version 2 holding the base block, the selection's
// block (primary source and explicit template) and the entity reference as
// a polymorphic object.
#include "core/cBasePtr.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredObjectHelper.h"

class gcDesiredEntity;

class gcDesiredEntityTemplate : public gcDesiredObject
{
    C_REFLECTED_CLASS(gcDesiredEntityTemplate, gcDesiredObject)
public:
    static constexpr uint32_t kVersion = 2;

    // Primary source 7, no explicit template, no entity reference.
    explicit gcDesiredEntityTemplate(cBase* owner = nullptr);
    // The base part, the selection, then the entity reference (a copy made
    // in this reference's pool, or nothing).
    gcDesiredEntityTemplate& operator=(const gcDesiredEntityTemplate& other);
    // operator= from a template reference source; any other is ignored.
    void AssignCopy(const cBase* source) override;

    // Another block version, or a rejected base block, skips the block and
    // fails with the reference unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reports itself, then visits the owned relationship, the explicit
    // template and the owned entity reference.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The referenced template, or null. The flag changes nothing.
    gcEntityTemplate* Get(bool flag) const;
    cObject* GetObject(bool flag) const override { return Get(flag); }
    const cType* GetDesiredType() const override { return gcEntityTemplate::Type(); }
    // With flag false: whether the template has the relationship set of the
    // value's enumeration; with flag true: whether its default for the
    // value's entry names a live object.
    bool HasRelationship(const cEnumerationValue& value, bool flag) const override;
    bool HasCategory(const cEnumerationValue& value) const override;
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const override;

    gcDesiredObjectHelper::gcSelection& GetHelper() { return m_selection; }
    gcDesiredEntity* GetEntity() const { return m_entity.Get(); }
    // Takes entity (deleting the one held before) and makes this reference
    // its owner; null empties the slot.
    void SetEntity(gcDesiredEntity* entity);
    // Older stored forms hold an entity reference where the template
    // reference belongs: reads one into a new entity reference made in pool,
    // which becomes the owned sub-reference (deleting the one held before),
    // so that the template of the entity it finds is named. A block the
    // entity reference rejects is passed over as its own read does; false
    // only when the pool cannot hold the new reference (nothing is read).
    bool ReadEntityReference(cFile& file, cMemPool* pool);

private:
    gcDesiredObjectHelper::gcSelection m_selection;
    cBasePtrT<gcDesiredEntity> m_entity;
};
