// Fluids acting on a simulated controller's bodies: buoyancy at the centre
// of the submerged part, the push of a tilted surface, and drag.
#include "engine/controller/eSimulatedController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eBspTree.h"
#include "engine/world/eRoom.h"
#include "math/mMath.h"
#include "math/mPlane.h"

namespace
{
using B = eRigidBodyState;

// A surface whose normal is within this of straight up is level.
constexpr float kLevelTolerance = 0.00001f;
} // namespace

// Adds one volume's impulses straight to the body's velocity and returns whether the shape is in
// that fluid. The two are separate: a body that is found submerged but can't be moved still yields
// true, so AddFluidForcesToBody flags it and stops looking. False means no contact with this
// volume, and nothing has been changed.
bool eSimulatedController::AddFluidForces(const mOCS& fluidFrame, const eFluidVolume* volume, const mOCS& bodyFrame,
                                          const mVec3& gravity, const eShape* shape,
                                          const eSimulatedControllerTemplate* simTemplate, int index, float dt)
{
    if (!volume || !volume->m_pHull || !shape)
        return false;
    mPlane surface(mVec3(0.0f, 0.0f, 1.0f), 0.0f);
    if (volume->m_pHull->Contains(fluidFrame, shape, bodyFrame, &surface) == eBspTree::kOutside)
        return false;

    // The area and count start at zero because GetVolumeUnderPlane is handed this record to fill,
    // and ComputeDrag later works from it.
    eDragAreaUtil drag;
    drag.baseArea = 0.0f;
    drag.numTriangles = 0;
    float submerged = 0.0f;
    mVec3 centre = bodyFrame.position;
    shape->GetVolumeUnderPlane(&drag, surface, bodyFrame, &submerged, &centre);
    // Written as a negated comparison so that a NaN volume is turned away together with zero and
    // negative ones.
    if (!(submerged > 0.0f))
        return false;

    const eSimulatedState* state = GetState(index);
    const B* body = state ? state->m_pRigidBody : nullptr;
    // An inverse mass of zero stands for a body that can't be pushed, and it would also be a
    // divisor in k below.
    if (!body || !body->GetsPhysicsIntegration() || shape->m_invMass == 0.0f)
        return true;
    // A shape without volume is in the fluid but takes nothing from it: its
    // density term would divide by zero.
    const float whole = shape->GetVolume();
    if (!(whole > 0.0f))
        return true;

    // Body mass over shape volume, times the two fluid factors. Multiplied by the submerged volume
    // it gives a share of the body's mass: with buoyancy times density at 2, a half-submerged body
    // gets 0.5 * 2 = 1 times its mass, which just balances gravity at a gravity scale of 1.
    const float k = shape->m_fluidBuoyancy * volume->m_fDensity * (1.0f / shape->m_invMass) / whole;
    mVec3 v;
    GetVelocity(index, centre, &v);
    const float speed = v.Length();
    mVec3 direction = mVec3::Zero();
    // At rest the direction stays zero, which avoids dividing by zero and makes the drag impulse
    // at the end zero as well.
    if (speed > 0.0f)
        direction.Scale(v, 1.0f / speed);
    drag.frame = bodyFrame;
    const float area = drag.ComputeDrag(direction);

    // Buoyancy against gravity.
    const float gravityScale = simTemplate ? simTemplate->m_gravityScale : 1.0f;
    // Negative, so that scaling the gravity vector by it points the impulse the other way.
    const float b = -submerged * k * gravityScale;
    mVec3 impulse;
    impulse.Scale(gravity, b * dt);

    // A tilted surface pushes along the level direction its normal leans to.
    mVec3 up = mVec3::Zero();
    const float g2 = gravity.LengthSquared();
    // Without gravity, up stays zero. The level test below then passes with level at 0, but both
    // cross products are zero and no push results.
    if (g2 > 0.0f)
        up.Scale(gravity, -1.0f / mSqrt(g2));
    const mVec3 n = surface.GetNormal();
    const float level = up.Dot(n);
    if (mAbs(level - 1.0f) > kLevelTolerance)
    {
        mVec3 axis;
        axis.Cross(up, n);
        const float len = axis.Length();
        if (len > 0.0f)
            axis.Scale(1.0f / len);
        mVec3 along;
        // Crossing back with up drops the vertical part of the normal. With up (0,0,1) and normal
        // (0.6,0,0.8), axis becomes (0,1,0) and along becomes (1,0,0).
        along.Cross(axis, up);
        impulse.AddScaled(along, dt * (1.0f - level) * area * b * b * b * b);
    }
    // Applied at the centre of the submerged part, not the centre of mass, so a partly submerged
    // body is also turned.
    ApplyPositionedImpulse(index, centre, impulse);

    // Drag, never more than the body's momentum.
    float d = -dt * area * speed * speed * k * (shape->m_fluidDrag + volume->m_fDrag);
    // Both values are negative, so the larger is the weaker. At speed 2 and mass 5 the bound is
    // -10, and a raw drag of -14 is cut to -10. Beyond that the impulse would reverse the motion
    // instead of stopping it.
    const float most = -(speed * shape->m_mass);
    if (d < most)
        d = most;
    mVec3 dragImpulse;
    dragImpulse.Scale(direction, d);
    ApplyPositionedImpulse(index, centre, dragImpulse);
    return true;
}

// The body must not be null. At most one room volume and one dynamic fluid act on it: each loop
// stops at its first hit, so overlapping volumes of one kind don't add up, while a hit in the room
// doesn't skip the dynamic fluids.
void eSimulatedController::AddFluidForcesToBody(int index, eRigidBodyState* body, const mVec3& gravity, float dt)
{
    if (!m_pModel)
        return;
    m_pModel->GetLocalToWorld();
    const eRoom* room = m_pModel->GetPrimaryRoom();
    eDynamicFluid* const head = eDynamicFluid::s_pFirstDynamicFluid;
    if (!room || (room->m_fluidVolumes.GetSize() == 0 && !head))
        return;
    const eSimulatedControllerTemplate* simTemplate =
        m_pTemplate && m_pTemplate->IsA(eSimulatedControllerTemplate::Type())
            ? static_cast<const eSimulatedControllerTemplate*>(m_pTemplate)
            : nullptr;
    const eShape* shape = body->m_pShape;
    const mOCS& frame = body->GetLocalToWorld();
    for (int v = 0; v < room->m_fluidVolumes.GetSize(); ++v)
    {
        const eFluidVolume* volume = room->m_fluidVolumes[v];
        // Room volumes are tested with an identity frame, whereas a dynamic fluid below brings its
        // own.
        if (volume && AddFluidForces(mOCS::Identity(), volume, frame, gravity, shape, simTemplate, index, dt))
        {
            body->SetFlagsOnOff(B::kFlagForced, 0);
            break;
        }
    }
    for (eDynamicFluid* fluid = head; fluid;)
    {
        if (fluid->m_pVolume &&
            AddFluidForces(fluid->GetLocalToWorld(), fluid->m_pVolume, frame, gravity, shape, simTemplate, index, dt))
        {
            body->SetFlagsOnOff(B::kFlagForced, 0);
            break;
        }
        // The list is a ring, so the walk ends when the next entry is the head again; a null link
        // ends it too.
        fluid = fluid->m_pNextFluid == head ? nullptr : fluid->m_pNextFluid;
    }
}

// Reads the flag left by AddFluidForcesToBody, without testing any volume. AddExternalForces skips
// sleeping bodies when it clears the flag, so a body that fell asleep in fluid still counts as
// being in it.
bool eSimulatedController::IsInFluid() const
{
    bool in = false;
    for (int i = 0; i < GetNumSubObjects(); ++i)
    {
        const eSimulatedState* state = GetState(i);
        if (state && state->m_pRigidBody && (state->m_pRigidBody->GetFlags() & B::kFlagForced))
            in = true;
    }
    return in;
}
