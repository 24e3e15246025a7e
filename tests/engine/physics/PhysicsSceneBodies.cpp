/*
 * Records how each body starts so that a scene can be replayed after physics restarts. Add and
 * Restart both end in Begin, which sets the velocities, lists a new controller for update and
 * enters the body in the broadphase. Restart follows the order of m_starts, so an index names the
 * same body before and after.
 */
#include "tests/engine/physics/PhysicsSceneBodies.h"

#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"

namespace
{
constexpr uint32_t kSceneBodyFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagHardSurface;
}

eRigidBodyState& PhysicsSceneBodies::Add(const eShape* shape, const mOCS& frame, const mVec3& linear,
                                         const mVec3& angular)
{
    CollisionQueryTest::DynamicEntry& e = m_world.AddDynamic({{shape, frame, kSceneBodyFlags}});
    e.model.SetWorld(&m_world.world);
    m_starts.push_back({&e, shape, frame, linear, angular});
    Begin(m_starts.back());
    return e.bodies[0];
}

void PhysicsSceneBodies::Restart()
{
    // These controllers were listed with the physics that has stopped, so they are dropped without
    // being unlisted.
    m_controllers.clear();
    for (const Start& start : m_starts)
    {
        m_world.FileDynamic(*start.entry, {{start.shape, start.frame, kSceneBodyFlags}});
        Begin(start);
    }
}

void PhysicsSceneBodies::Begin(const Start& start)
{
    eRigidBodyState& body = start.entry->bodies[0];
    body.m_linearVelocity = start.linear;
    body.m_angularVelocity = start.angular;
    m_controllers.push_back(std::make_unique<TestSimulatedController>(&body, 1));
    ePhysics::Get()->AddToUpdateList(m_controllers.back().get());
    body.InvalidatePairs();
    m_world.broadphase->CheckRigidBody(&body);
}

void PhysicsSceneBodies::Clear()
{
    ePhysics* physics = ePhysics::Get();
    for (auto& c : m_controllers)
    {
        // Unlisting comes before the controllers are destroyed, or physics would keep pointers to
        // freed objects.
        if (physics && c->IsInUpdateList())
            physics->RemoveFromUpdateList(c.get());
        if (physics)
            m_world.broadphase->RemoveRigidBody(&c->Body(0));
    }
    m_controllers.clear();
}

std::vector<mVec3> PyramidCentres(int levels, float gap)
{
    std::vector<mVec3> centres;
    const float pitch = 1.0f + gap;
    for (int level = 0; level < levels; ++level)
    {
        const int count = levels - level;
        // Centres each level on the origin. With 3 levels and no gap, the bottom row runs -1, 0, 1
        // and the next -0.5, 0.5, making 9 + 4 + 1 = 14 boxes.
        const float first = -0.5f * pitch * static_cast<float>(count - 1);
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j)
                centres.emplace_back(first + pitch * static_cast<float>(i), first + pitch * static_cast<float>(j),
                                     0.5f + static_cast<float>(level));
    }
    return centres;
}
