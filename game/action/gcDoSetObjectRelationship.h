#pragma once
// Sets a relationship slot (of an entity, an entity template, a
// user-interface template instance or property) to the object a reference
// resolves to. Only stored objects can be related: anything else, or
// nothing, clears the slot.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcObjectRelationship.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoSetObjectRelationship : public gcAction
{
    C_REFLECTED_CLASS(gcDoSetObjectRelationship, gcAction)
    GC_NODE_FRAME(gcDoSetObjectRelationship)
public:
    explicit gcDoSetObjectRelationship(cBase* owner = nullptr) : gcAction(owner), m_relationship(this), m_object(this) {}

    // 1.0; 0.0 when there is no relationship.
    float Evaluate() const override;

    // Take the node (null: none), owned by this action.
    void SetRelationship(gcObjectRelationship* relationship) { gcNodeFrame::Take(m_relationship, relationship, this); }
    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }

    gcObjectRelationship* GetRelationship() const { return m_relationship.Get(); }
    gcDesiredObject* GetObject() const { return m_object.Get(); }

private:
    cBasePtrT<gcObjectRelationship> m_relationship;
    cBasePtrT<gcDesiredObject> m_object;
};
