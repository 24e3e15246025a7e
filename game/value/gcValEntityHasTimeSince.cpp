/*
 * Gives 1.0 when the entity has a time-since set for the enumeration that owns the named entry,
 * else 0.0.
 */
#include "game/value/gcValEntityHasTimeSince.h"

C_REFLECTED_TYPE(gcValEntityHasTimeSince, "Entity Has Time Since Set", 0x112, &gcValEntityHasTimeSince::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityHasTimeSince::s_members[] = {
    gcNodeField<&gcValEntityHasTimeSince::m_entity>(),
    gcNodeField<&gcValEntityHasTimeSince::m_name>(),
};
constinit const gcNodeDescription gcValEntityHasTimeSince::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityHasTimeSince, gcValue)

float gcValEntityHasTimeSince::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    cEnumerationValue name;
    m_name.Get(&name);
    // Only the owning enumeration is passed on, so two entries of one enumeration give the same
    // answer.
    return entity->HasTimeSinceSet(name.GetOwnerHandle()) ? 1.0f : 0.0f;
}
