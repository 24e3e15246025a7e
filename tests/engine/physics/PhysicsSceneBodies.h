#pragma once
// The moving bodies of whole-step scenes, for the scene tests and the
// whole-step benchmarks: each body is the one collider of a model of its own
// in a collision query world, driven by a controller double of its own
// (which never lets it sleep unless told to), listed for update and filed in
// the broadphase.
#include "math/mOCS.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/TestSimulatedController.h"

#include <memory>
#include <vector>

class eShape;

class PhysicsSceneBodies
{
public:
    explicit PhysicsSceneBodies(CollisionQueryWorld& world) : m_world(world) {}
    ~PhysicsSceneBodies() { Clear(); }
    PhysicsSceneBodies(const PhysicsSceneBodies&) = delete;
    PhysicsSceneBodies& operator=(const PhysicsSceneBodies&) = delete;

    // A simulated hard body of the shape at the frame, moving at the
    // velocities.
    eRigidBodyState& Add(const eShape* shape, const mOCS& frame, const mVec3& linear = mVec3::Zero(),
                         const mVec3& angular = mVec3::Zero());
    // After the world's physics restarted: every body made anew from its
    // start, in its own storage, with a new controller, in the order added.
    void Restart();
    // Takes every body out of the update list and the broadphase (physics
    // must still run).
    void Clear();

    int Count() const { return static_cast<int>(m_controllers.size()); }
    eRigidBodyState& Body(int i) const { return m_controllers[static_cast<size_t>(i)]->Body(0); }
    TestSimulatedController& Controller(int i) const { return *m_controllers[static_cast<size_t>(i)]; }

private:
    struct Start
    {
        CollisionQueryTest::DynamicEntry* entry;
        const eShape* shape;
        mOCS frame;
        mVec3 linear, angular;
    };
    void Begin(const Start& start);

    CollisionQueryWorld& m_world;
    std::vector<Start> m_starts;
    std::vector<std::unique_ptr<TestSimulatedController>> m_controllers;
};

// The centres of a square pyramid of unit boxes standing on z = 0, bottom
// level first: `levels` by `levels` boxes with `gap` between neighbours,
// each level one box shorter on each side and centred on the one below, so
// that every box above the bottom rests on four.
std::vector<mVec3> PyramidCentres(int levels, float gap);
