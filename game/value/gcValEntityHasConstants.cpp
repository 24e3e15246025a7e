/*
 * Tests an entity template for a constant set of one enumeration. Both stored versions end up in
 * m_template, version 1 by way of ReadOldEntity, so Evaluate needs no version check.
 */
#include "game/value/gcValEntityHasConstants.h"

#include "game/entity/gcEntityTemplate.h"

C_REFLECTED_TYPE(gcValEntityHasConstants, "Entity Template Has Constants", 0xD5, &gcValEntityHasConstants::New,
                 nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityHasConstants::s_members[] = {
    {gcNodeMemberKind::kPlain, 1, 1, false, &gcNodeFrame::MemberOf<&gcValEntityHasConstants::m_template>::At,
     &gcValEntityHasConstants::kOldEntityOps, nullptr},
    gcNodeField<&gcValEntityHasConstants::m_template>(2),
    gcNodeField<&gcValEntityHasConstants::m_enumeration>(),
};
constinit const gcNodeDescription gcValEntityHasConstants::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityHasConstants, gcValue)

bool gcValEntityHasConstants::ReadOldEntity(void* member, cReadBlock& block, cMemPool* pool)
{
    // The table entry hands in m_template itself, and the reference's own read result is passed
    // back.
    return static_cast<gcDesiredEntityTemplate*>(member)->ReadEntityReference(block.GetFile(), pool);
}

float gcValEntityHasConstants::Evaluate() const
{
    const gcEntityTemplate* entityTemplate = m_template.Get(true);
    // The null test comes first, so HasConstants is called only on a template that was found.
    return entityTemplate && entityTemplate->HasConstants(m_enumeration) ? 1.0f : 0.0f;
}
