#pragma once
// The relationship that reaches a relationship slot of a UI template
// instance: the instance is chosen by a template-instance selection, the
// slot (a relationship set of the instance's template and its entry) by the
// relationship entry. Get filters the slot's object (the instance's own, else
// the template's default) by type; Set stores an object's handle in the
// instance's own slot, silently.
//
// Stored form: a block of version 1 holding the relationship's block
// (version 2) and the instance selection's block (any version). A refused
// block, or a refused relationship block, is skipped whole and the read
// fails with the object unchanged.
#include "game/ref/gcDesiredUITemplateInstanceHelper.h"
#include "game/ref/gcObjectRelationship.h"

class gcUITemplateInstanceRelationship : public gcObjectRelationship
{
    C_REFLECTED_CLASS(gcUITemplateInstanceRelationship, gcObjectRelationship)
public:
    explicit gcUITemplateInstanceRelationship(cBase* owner = nullptr) : gcObjectRelationship(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // The relationship entry and the selection.
    void AssignCopy(const cBase* source) override;
    // The relationship entry, then the selection's explicit instance.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The object of the slot in the selected instance when it is of class
    // type (a null type matches nothing); null otherwise. flag goes to the
    // selection.
    cObject* Get(bool flag, const cType* type) const override;
    // Stores object's handle (the null handle for none) in the slot of the
    // selected instance when it holds another; no message is sent.
    void Set(cObject* object) const override;

    gcDesiredUITemplateInstanceHelper& GetSelector() { return m_instance; }
    const gcDesiredUITemplateInstanceHelper& GetSelector() const { return m_instance; }

private:
    gcDesiredUITemplateInstanceHelper m_instance;
};
