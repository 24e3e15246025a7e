/*
 * Tests whether a reference finds an entity and, when m_bCheckTemplate is set, whether that entity
 * has the given template.
 */
#include "game/value/gcValEntityIsValid.h"

C_REFLECTED_TYPE(gcValEntityIsValid, "Entity Is Valid", 0xE4, &gcValEntityIsValid::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityIsValid::s_members[] = {
    gcNodeField<&gcValEntityIsValid::m_entity>(),
    gcNodeField<&gcValEntityIsValid::m_template>(),
    gcNodeField<&gcValEntityIsValid::m_bCheckTemplate>(),
};
constinit const gcNodeDescription gcValEntityIsValid::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityIsValid, gcValue)

float gcValEntityIsValid::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    if (!m_bCheckTemplate)
        return 1.0f;
    // Compares pointers, so it must be the same template object; one with equal content does not
    // match.
    return m_template.Get(true) == entity->GetTemplate().Get() ? 1.0f : 0.0f;
}
