/*
 * Maps a variable number to one of two on/off switches on a projectile controller, for reading and
 * for writing. Evaluate and Set both look the controller up through Find on each call, so no
 * pointer is kept while the entity may change. Without a controller a read gives 0.0 and a write
 * does nothing.
 */
#include "game/value/gcValProjectileControllerVariable.h"

#include "core/dcast.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcProjectileController.h"

C_REFLECTED_TYPE(gcValProjectileControllerVariable, "Entity Projectile Controller Variable", 0xDB,
                 &gcValProjectileControllerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValProjectileControllerVariable::s_members[] = {
    gcNodeField<&gcValProjectileControllerVariable::m_entity>(),
    gcNodeField<&gcValProjectileControllerVariable::m_nVariable>(),
};
constinit const gcNodeDescription gcValProjectileControllerVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValProjectileControllerVariable, gcLValue)

namespace
{
enum : int
{
    // These numbers are compared with the stored m_nVariable, so renumbering them would change
    // what existing data selects.
    kBouncing = 0,
    kHitBackface = 1,
};
} // namespace

gcProjectileController* gcValProjectileControllerVariable::Find() const
{
    const gcEntity* entity = m_entity.Get(true);
    // An entity whose primary controller is of another type gives null, just as a missing entity
    // does.
    return entity ? dcast<gcProjectileController*>(entity->GetPrimaryController()) : nullptr;
}

float gcValProjectileControllerVariable::Evaluate() const
{
    const gcProjectileController* projectile = Find();
    if (!projectile)
        return 0.0f;
    switch (m_nVariable)
    {
    case kBouncing:
        return projectile->IsBouncing() ? 1.0f : 0.0f;
    case kHitBackface:
        return projectile->IsHitBackface() ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void gcValProjectileControllerVariable::Set(float value)
{
    gcProjectileController* projectile = Find();
    if (!projectile)
        return;
    switch (m_nVariable)
    {
    case kBouncing:
        // Both 0.5 and -1 turn the switch on, and it then reads back as 1.0.
        projectile->SetBouncing(value != 0.0f);
        break;
    case kHitBackface:
        projectile->SetHitBackface(value != 0.0f);
        break;
    default:
        break;
    }
}
