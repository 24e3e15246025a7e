/*
 * Turns an entity's active state into a script number, looked up afresh on each evaluation.
 */
#include "game/value/gcValEntityIsActive.h"

C_REFLECTED_TYPE(gcValEntityIsActive, "Entity Is Active", 0x158, &gcValEntityIsActive::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityIsActive::s_members[] = {
    gcNodeField<&gcValEntityIsActive::m_entity>(),
};
constinit const gcNodeDescription gcValEntityIsActive::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityIsActive, gcValue)

float gcValEntityIsActive::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    // A missing entity and an inactive one both give 0.0.
    return entity && entity->IsActive() ? 1.0f : 0.0f;
}
