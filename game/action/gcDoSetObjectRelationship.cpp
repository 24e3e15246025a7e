/*
 * Resolves an object reference, narrows it to cObject and hands it to the relationship to set.
 */
#include "game/action/gcDoSetObjectRelationship.h"

#include "core/cObject.h"

C_REFLECTED_TYPE(gcDoSetObjectRelationship, "Set Object Relationship", 0x138, &gcDoSetObjectRelationship::New,
                 nullptr, nullptr, 0)

constinit const gcNodeMember gcDoSetObjectRelationship::s_members[] = {
    gcNodeField<&gcDoSetObjectRelationship::m_relationship>(),
    gcNodeField<&gcDoSetObjectRelationship::m_object>(),
};
constinit const gcNodeDescription gcDoSetObjectRelationship::s_frame = gcNodeDescribe(gcNodeVersions(4, 4), s_members);
GC_NODE_FRAME_DEFINE(gcDoSetObjectRelationship, gcAction)

float gcDoSetObjectRelationship::Evaluate() const
{
    const gcObjectRelationship* relationship = m_relationship.Get();
    // Tested first, so without a relationship the object reference is not resolved at all.
    if (!relationship)
        return 0.0f;
    const gcDesiredObject* reference = m_object.Get();
    cBase* found = reference ? reference->GetObject(false) : nullptr;
    // The type test must come before the static_cast, which checks nothing itself. An object of
    // another type becomes null and so clears the relationship, just like a reference that finds
    // nothing.
    cObject* object = found && found->IsA(cObject::Type()) ? static_cast<cObject*>(found) : nullptr;
    relationship->Set(object);
    return 1.0f;
}
