#pragma once
// The controller of models whose collider bodies follow the animation: the
// model places every body it does not place itself at its animated frame
// through SetLocalToWorld, and the controller derives the body's linear and
// angular velocity from the change over the update's step. Simulated bodies
// that touch such a body meet a moving, infinitely heavy obstacle: impulses
// and forces are ignored, the inverse mass is zero, and a body that the
// animation leaves still goes to sleep and gets a tight broadphase box.
//
// Body i is the model's collider body i.
#include "core/cTimeValue.h"
#include "engine/controller/ePhysicsController.h"

class eKeyframedController : public ePhysicsController
{
    C_REFLECTED_CLASS(eKeyframedController, ePhysicsController)
public:
    static constexpr unsigned kVersion = 1;
    // Consecutive still updates after which a body's box is tightened.
    static constexpr int kStillUpdatesForTightBox = 4;

    explicit eKeyframedController(cBase* owner = nullptr) : ePhysicsController(owner) {}

    // A block of version 1 holding the controller's base block. Any other
    // version of either skips the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // Takes the model's collider bodies.
    void Reset(cMemPool* pool, bool) override;
    void AssignCopy(const cBase* source) override;

    void Initialize() override {}
    void Uninitialize() override {}
    // True, without taking the activated state: the bodies need nothing.
    bool Activate() override { return true; }
    void Deactivate() override {}
    // The model's frame never comes from keyframed bodies.
    void PostUpdate(mOCS*) const override {}
    bool ChangeShape(int, const mVec3&, bool) override { return false; }
    int GetCurrentShape() const override { return m_nCurrentShape; }
    int GetNumSubObjects() const override { return m_pColliderStates ? m_nColliderCount : 0; }
    // The box of the collider that the current shape's config names, in
    // the frame; empty without one.
    void GetColliderAABB(mBox* box, const mOCS& frame) const override;
    // The model origin's height above the lowest point of that collider; 0
    // without one.
    float GetColliderSnapHeight() const override;
    void GetVelocity(int body, const mVec3& point, mVec3* out) const override;
    void GetVelocity(int body, mVec3* linear, mVec3* angular) const override;
    // Zero mass and inertia for every body: keyframed bodies do not yield.
    void GetInvMass(int body, float* invMass, mVec3* invInertia, const mVec3& axis) const override;
    // The identity frame and the origin for every body (the bodies' frames
    // are read from the bodies themselves).
    void GetLocalToWorld(int body, mOCS* frame) const override;
    void GetPosition(int body, mVec3* position) const override;
    void SetPosition(int, const mVec3&) override {}
    void ApplyImpulse(int, const mVec3&, const mVec3&) override {}
    void ApplyPositionedImpulse(int, const mVec3&, const mVec3&) override {}
    void ApplyPrecomputedImpulse(int, const mVec3&, const mVec3&) override {}
    void ApplyPositionedForce(int, const mVec3&, const mVec3&) override {}
    void ApplyForce(int, const mVec3&, const mVec3&) override {}

    // Places the body at the world frame for an update of step ticks.
    // Without snap a changed frame sets the velocities of the motion and
    // wakes the body; the same frame, or a snap, stops it, puts it to sleep
    // (unless it never sleeps) and counts a still update. A body index
    // outside the model's colliders does nothing.
    void SetLocalToWorld(int body, const mOCS& frame, cTimeValue step, bool snap);
    // The model rebuilt its collider bodies: takes them again.
    void NotifyStateChange();

    eRigidBodyState* m_pColliderStates = nullptr;
    int m_nColliderCount = 0;
    int m_nCurrentShape = 0;

private:
    eRigidBodyState* Body(int i) const;
    // The collider that the current shape's config names, or null.
    const eRigidBodyState* CurrentCollider() const;
};
