#pragma once
// A reference to a UI template instance or a dialog instance: the instance
// selection, then optionally one relationship of the instance found (the
// relationship entry; source 0 follows none). An owned object relationship,
// when present, does the whole resolution instead.
//
// Stored form: a block of version 1 holding the base block, the selection's
// block and the relationship entry's blocks (the entry's own result does not
// count).
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredUITemplateInstanceHelper.h"

class gcDesiredUITemplateInstance : public gcDesiredObject
{
    C_REFLECTED_CLASS(gcDesiredUITemplateInstance, gcDesiredObject)
public:
    static constexpr uint32_t kVersion = 1;

    // Selection source 1, parent 0, no explicit instance, no relationship.
    explicit gcDesiredUITemplateInstance(cBase* owner = nullptr) : gcDesiredObject(owner), m_entry(this) {}
    // The base part, the selection, then the relationship entry.
    gcDesiredUITemplateInstance& operator=(const gcDesiredUITemplateInstance& other);
    void AssignCopy(const cBase* source) override;

    // Another block version, or a rejected base block, skips the block and
    // fails with the reference unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reports itself, then visits the owned relationship, the explicit
    // instance and the relationship entry.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The instance, relationship followed; null when none. An entry whose
    // enumeration does not resolve leaves the instance found.
    gcUITemplateInstance* Get(bool flag) const;
    // As Get, for dialog instances. When what is found is a template
    // instance that is not a dialog, the dialog that holds it (up through
    // the template widgets that show it); null when none does.
    gcUIDialogInstance* GetDialog(bool flag) const;
    cBase* GetObject(bool flag) const override;
    const cType* GetDesiredType() const override;
    bool HasRelationship(const cEnumerationValue& value, bool flag) const override;
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const override;

    gcDesiredUITemplateInstanceHelper& GetSelector() { return m_selector; }
    const gcDesiredUITemplateInstanceHelper& GetSelector() const { return m_selector; }
    gcDesiredEnumerationEntry& GetRelationshipEntry() { return m_entry; }

private:
    gcUITemplateInstance* Follow(gcUITemplateInstance* found, const cType* wanted) const;

    gcDesiredUITemplateInstanceHelper m_selector;
    gcDesiredEnumerationEntry m_entry;
};
