/*
 * Resolves the entity, then the name, and asks the entity about a timer set for the name's
 * enumeration.
 */
#include "game/value/gcValEntityHasTimer.h"

C_REFLECTED_TYPE(gcValEntityHasTimer, "Entity Has Timer Set", 0xB3D85521, &gcValEntityHasTimer::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityHasTimer::s_members[] = {
    gcNodeField<&gcValEntityHasTimer::m_entity>(),
    gcNodeField<&gcValEntityHasTimer::m_name>(),
};
constinit const gcNodeDescription gcValEntityHasTimer::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityHasTimer, gcValue)

float gcValEntityHasTimer::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    // Returns before the name is resolved, so a missing entity gives 0.0 whatever the name holds.
    if (!entity)
        return 0.0f;
    cEnumerationValue name;
    m_name.Get(&name);
    return entity->HasTimerSet(name.GetOwnerHandle()) ? 1.0f : 0.0f;
}
