#pragma once
// Projectiles in a physics world of box walls: entities whose primary
// controller is the projectile controller and that record the hit messages
// they are sent (and may run a hook on each), beside the camera scene's
// walls and solid entities. No test framework here: the tests and the
// benchmarks share it.
#include "core/cMemPool.h"
#include "game/entity/gcProjectileController.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/support/CameraScene.h"

#include <functional>
#include <vector>

class gcGameGlobals;

namespace ProjectileTest
{
// One hit message as the entity got it.
struct Hit
{
    cBase* self = nullptr;
    cBase* object = nullptr;
    mOCS frame = mOCS::Identity();
    bool hasFrame = false;
    float arguments[4] = {};
    cEnumerationValue enumerations[2];
};

// An entity that records every system message and each hit message in
// full; onHit runs after a hit is recorded.
class Shot : public gcEntity
{
public:
    float Send(gcStateMessages::gcSystemMessage message, const gcEventParams& params,
               const gcEventStackData& data) override;

    std::vector<int> messages;
    std::vector<Hit> hits;
    std::function<void(Shot&)> onHit;
};
} // namespace ProjectileTest

class ProjectileScene : public CameraScene
{
public:
    // Ticks of 1/600 s in a frame.
    static constexpr int kFrameTicks = 20;

    ProjectileScene();
    ~ProjectileScene();

    // False when the world or the template could not be had.
    bool Ready() const { return Ok() && projectileTemplate != nullptr; }
    // The template every shot's controller reads (tests set its fields).
    gcProjectileControllerTemplate& Template() { return *projectileTemplate; }

    // A new active shot at position, facing along +Y, with the velocity and
    // the projectile controller selected; null when something is missing.
    ProjectileTest::Shot* Shoot(const mVec3& position, const mVec3& velocity);
    static gcProjectileController* ControllerOf(const gcEntity* entity);
    // The shot's world position.
    static mVec3 PositionOf(const gcEntity* entity) { return entity->GetLocalToWorld().position; }
    // Velocity of the shot's common state.
    static mVec3 VelocityOf(const gcEntity* entity);
    // Forgets a shot that was freed elsewhere (the destroyed-entity sweep).
    void Forget(const gcEntity* entity);

    // The shots and their template live here (the scene's own pool is
    // small); its reads find objects through the scene's factory.
    cDynamicMemPool shotPool{"projectile shots", 16u << 20, 0};
    gcGameGlobals* globals = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcProjectileControllerTemplate* projectileTemplate = nullptr;
    std::vector<ProjectileTest::Shot*> shots;

private:
    uint32_t m_shotGuids = 0;
};
