#pragma once
// What every physics controller shares: the controller decides how the
// collider bodies of one dynamic model take part in the physics world
// (simulated, moved with the animation, walked, driven). The model owns its
// controllers, one per controller template plus its default one, and makes
// at most one of them current.
//
// "Body" in the operations below is an index into the controller's own list
// of bodies (0 to GetNumSubObjects() - 1), never a collider index of the
// model; an index without a body yields zeros or does nothing.
#include "core/cBase.h"

class eDynamicMesh;
class eDynamicModel;
class ePhysicsControllerTemplate;
class eRigidBodyState;
struct mVec3;
struct mBox;
struct mOCS;
struct eAnimationClipKey;

class ePhysicsController : public cBase
{
    C_REFLECTED_CLASS(ePhysicsController, cBase)
public:
    static constexpr unsigned kBaseVersion = 1;

    explicit ePhysicsController(cBase* owner = nullptr) : cBase(owner) {}

    // The model made this its current controller, or leaves it.
    virtual void Initialize() = 0;
    virtual void Uninitialize() = 0;
    // Takes the bodies of the current shape under control; true when the
    // controller is now active.
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void NotifyCollidableChange(bool) {}
    // The model's placement is taken over from outside physics, or handed
    // back.
    virtual void OnExternallyControlled(bool) {}
    virtual void InvalidateAndUpdateAuxiliaryColliders() {}
    // After physics: the model's new local-to-world frame from the bodies.
    virtual void PostUpdate(mOCS* frame) const = 0;
    // Iterates over the bodies that drive mesh nodes; cursor -1 and null at
    // the end.
    virtual eRigidBodyState* GetNextRigidBodyNode(int* cursor) const;
    // Overwrites the world frame of a node that a body drives.
    virtual void ApplyNodeControl(mOCS*, const eAnimationClipKey*, int, int, const eDynamicMesh*) const {}
    // Switches to another of the template's configs, moving the bodies by
    // the offset and optionally waking them.
    virtual bool ChangeShape(int shape, const mVec3& offset, bool wake) = 0;
    virtual int GetCurrentShape() const = 0;
    virtual int GetNumSubObjects() const = 0;
    // The box of the bodies expressed in the frame.
    virtual void GetColliderAABB(mBox* box, const mOCS& frame) const = 0;
    // Height of the model origin above the lowest point of its bodies.
    virtual float GetColliderSnapHeight() const = 0;
    // Velocity of a world point carried by the body.
    virtual void GetVelocity(int body, const mVec3& point, mVec3* out) const = 0;
    virtual void GetVelocity(int body, mVec3* linear, mVec3* angular) const = 0;
    // Inverse mass, and inverse inertia applied to the axis.
    virtual void GetInvMass(int body, float* invMass, mVec3* invInertia, const mVec3& axis) const = 0;
    virtual void GetLocalToWorld(int body, mOCS* frame) const = 0;
    virtual void GetPosition(int body, mVec3* position) const = 0;
    virtual void SetPosition(int body, const mVec3& position) = 0;
    // Impulse at the centre of mass plus an angular impulse.
    virtual void ApplyImpulse(int body, const mVec3& linear, const mVec3& angular) = 0;
    virtual void ApplyPositionedImpulse(int body, const mVec3& point, const mVec3& impulse) = 0;
    // Velocity changes added directly.
    virtual void ApplyPrecomputedImpulse(int body, const mVec3& linear, const mVec3& angular) = 0;
    // Forces acting during the next step.
    virtual void ApplyPositionedForce(int body, const mVec3& point, const mVec3& force) = 0;
    virtual void ApplyForce(int body, const mVec3& force, const mVec3& torque) = 0;
    virtual void SnapConstraints() {}
    virtual void OnSnappedTo() {}
    virtual unsigned GetCollisionMask() const { return 0; }
    virtual unsigned GetIgnoreMask() const { return 0; }
    virtual void SetCollisionMask(unsigned) {}
    virtual void SetIgnoreMask(unsigned) {}
    virtual bool IsAnimationEnabled() const { return true; }
    // Puts the bodies to sleep or wakes them at once; the second flag
    // restarts their sleep counters.
    virtual void ForceSleepState(bool, bool) {}

    void AssignCopy(const cBase* source) override;

    eDynamicModel* GetModel() const { return m_pModel; }
    bool IsActivated() const { return m_bActivated; }

    // The controller's own stored part: an empty block of version 1. Any
    // other version skips the block and answers false.
    static bool ReadBase(cFile& file);

protected:
    // Velocity of a world point carried by the body (its linear velocity
    // plus the turn about its world centre of mass); zero without a body.
    static void GetPointVelocity(const eRigidBodyState* body, const mVec3& point, mVec3* out);

public:

    const ePhysicsControllerTemplate* m_pTemplate = nullptr;
    eDynamicModel* m_pModel = nullptr;
    bool m_bGravityEnabled = true;
    bool m_bActivated = false;
};

// A stored part that a kind not yet read here passes over: the block is
// skipped and the read answers false.
bool ePhysicsSkipBlock(cFile& file);
