/*
 * Turns local control of an entity into a script number, resolving the reference on each
 * evaluation.
 */
#include "game/value/gcValEntityIsLocallyControlled.h"

C_REFLECTED_TYPE(gcValEntityIsLocallyControlled, "Entity Is Locally Controlled", 0x19F, &gcValEntityIsLocallyControlled::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityIsLocallyControlled::s_members[] = {
    gcNodeField<&gcValEntityIsLocallyControlled::m_entity>(),
};
constinit const gcNodeDescription gcValEntityIsLocallyControlled::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityIsLocallyControlled, gcValue)

float gcValEntityIsLocallyControlled::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    // A missing entity gives 0.0, the same as one that is not controlled here.
    return entity && entity->IsLocallyControlled() ? 1.0f : 0.0f;
}
