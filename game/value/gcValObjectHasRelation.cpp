/*
 * Tests an object's relationship by passing the chosen entry and the set-only flag to the
 * reference, which gives the answer.
 */
#include "game/value/gcValObjectHasRelation.h"

C_REFLECTED_TYPE(gcValObjectHasRelation, "Object Has Relation", 0x140, &gcValObjectHasRelation::New, nullptr, nullptr,
                 0)

constinit const gcNodeMember gcValObjectHasRelation::s_members[] = {
    gcNodeField<&gcValObjectHasRelation::m_object>(),
    gcNodeField<&gcValObjectHasRelation::m_relationship>(),
    gcNodeField<&gcValObjectHasRelation::m_bSetOnly>(),
};
constinit const gcNodeDescription gcValObjectHasRelation::s_frame = gcNodeDescribe(gcNodeVersions(3, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValObjectHasRelation, gcValue)

float gcValObjectHasRelation::Evaluate() const
{
    const gcDesiredObject* reference = m_object.Get();
    if (!reference)
        return 0.0f;
    cEnumerationValue entry;
    m_relationship.Get(&entry);
    // A relationship the object has but that leads nowhere reads 1.0 with m_bSetOnly clear and 0.0
    // with it set.
    return reference->HasRelationship(entry, m_bSetOnly) ? 1.0f : 0.0f;
}
