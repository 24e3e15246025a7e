#pragma once
// The read-only definition shared by every entity of one kind, stored in a
// file of its own ("EntityTemplates", "et"). So far the relationship sets,
// their default objects and the categories, with the lookups scripts make on
// them; models, controllers, sounds and the other declared values come with
// the entity templates.
//
// A relationship slot is addressed by a set index (the position of its
// enumeration among the relationship sets) and an entry index (the low 16
// bits of the entry's sub-handle); the default table holds one handle per
// slot.
#include "core/cArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cObject.h"

class gcEntityTemplate : public cObject
{
    C_REFLECTED_CLASS(gcEntityTemplate, cObject)
public:
    explicit gcEntityTemplate(cBase* owner = nullptr) : cObject(owner) {}

    // The object part, the relationship sets, the categories and the default
    // relationships of a template source.
    void AssignCopy(const cBase* source) override;
    // The object part, then every enumeration of the relationship sets, the
    // enumeration of every category and every default relationship.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Whether value names a valid entry of its enumeration that the
    // categories hold (both words compared).
    bool HasCategory(const cEnumerationValue& value) const;
    // The position of the first relationship set of that enumeration; -1
    // when none.
    int FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const;
    // *set: the position of the value's enumeration among the relationship
    // sets (-1 when none). *entry: the entry index when the set was found and
    // the value names a valid entry, else -1. The flag changes nothing.
    void FindRelationshipSet(const cEnumerationValue& value, bool flag, int* set, int* entry) const;
    // The default object of a slot; null for a position outside the default
    // table or a handle that does not resolve.
    cObject* GetRelationship(int set, int entry) const;
    // Writes the default objects of the first min(max, slots) slots of the
    // set of that enumeration into out (null where a handle does not
    // resolve) and answers how many; 0 when the set is absent.
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const;

    cArray<cHandleT<cEnumeration>>& GetRelationshipSets() { return m_relationshipSets; }
    cArray<cEnumerationValue>& GetCategories() { return m_categories; }
    const cArray<cEnumerationValue>& GetCategories() const { return m_categories; }
    cArray<cArray<cHandle>>& GetDefaultRelationships() { return m_defaultRelationships; }
    const cArray<cArray<cHandle>>& GetDefaultRelationships() const { return m_defaultRelationships; }

private:
    cArray<cHandleT<cEnumeration>> m_relationshipSets;
    cArray<cEnumerationValue> m_categories;
    cArray<cArray<cHandle>> m_defaultRelationships;
};
