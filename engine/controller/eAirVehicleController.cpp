// The air vehicle controller: its stored part and lifetime, the vehicle
// body, and the two steps that fly it.
#include "engine/controller/eAirVehicleController.h"

#include "core/cHandle.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mBasis.h"
#include "math/mFilter.h"
#include "math/mMath.h"

#include <cmath>
#include <cstdio>

C_REFLECTED_TYPE(eAirVehicleController, "Air Vehicle Controller", 0x6312899F, &eAirVehicleController::New, nullptr, nullptr, 0)

namespace
{
constexpr float kDegreesPerRadian = 57.2957802f;
constexpr float kRadiansPerDegree = 0.0174532925f;
// The nose is this close to straight up (the cosine of the angle from +Z)
// when the roll is left alone.
constexpr float kRollLimit = 0.999f;
// The model's dirty bit for its placement.
constexpr unsigned kDirtyPlacement = 0x40;
} // namespace

bool eAirVehicleController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const bool ok = block.GetVersion() == kVersion && eVehicleController::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}

void eAirVehicleController::Reset(cMemPool* pool, bool deep)
{
    eVehicleController::Reset(pool, deep);
    m_pBody = nullptr;
}

void eAirVehicleController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eVehicleController::AssignCopy(source);
    const auto* o = static_cast<const eAirVehicleController*>(source);
    m_desiredVelocity = o->m_desiredVelocity;
    m_setVelocityDirectly = o->m_setVelocityDirectly;
    m_setOrientationDirectly = o->m_setOrientationDirectly;
    m_modelInBody = o->m_modelInBody;
    // The source's body is one of the source's model: the copy finds its own
    // when it is activated.
    m_pBody = nullptr;
}

void eAirVehicleController::GetName(char* out) const
{
    const cBase* owner = m_pModel ? m_pModel->GetOwner() : nullptr;
    if (owner && owner->IsA(cObject::Type()))
        std::snprintf(out, cHandle::kNameCapacity, "AVC %s", static_cast<const cObject*>(owner)->GetName());
    else
        std::snprintf(out, cHandle::kNameCapacity, "AVC No Entity");
}

bool eAirVehicleController::Activate()
{
    if (m_bActivated)
        return true;
    if (!eSimulatedController::Activate())
        return false;
    ActivateVehicle();
    return true;
}

void eAirVehicleController::Deactivate()
{
    if (!m_bActivated)
        return;
    eSimulatedController::Deactivate();
    DeactivateVehicle();
}

bool eAirVehicleController::ChangeShape(int shape, const mVec3& offset, bool wake)
{
    const int configs = m_pTemplate ? m_pTemplate->GetNumConfigs() : 0;
    if (shape < 0 || shape >= configs)
        return false;
    if (shape == m_nCurrentShape)
        return true;
    if (!eSimulatedController::ChangeShape(shape, offset, wake))
        return false;
    ActivateVehicle();
    if (m_pModel)
        m_pModel->DirtyUpdateFlag(kDirtyPlacement);
    return true;
}

const eAirVehicleControllerConfig* eAirVehicleController::CurrentAirConfig() const
{
    const ePhysicsControllerConfig* config = m_pTemplate ? m_pTemplate->GetConfig(m_nCurrentShape) : nullptr;
    return config && config->IsA(eAirVehicleControllerConfig::Type())
               ? static_cast<const eAirVehicleControllerConfig*>(config)
               : nullptr;
}

void eAirVehicleController::ActivateVehicle()
{
    m_pBody = nullptr;
    const eAirVehicleControllerConfig* config = CurrentAirConfig();
    if (!config || !m_pModel)
        return;
    m_pModel->GetCollisionInfoFromName(config->m_bodyName, &m_pBody);
    if (!m_pBody)
        return;

    // The collider's frame in model space: its frame on its node carried up
    // the node chain; the root node is not applied.
    mOCS frame = m_pBody->m_pShape ? m_pBody->m_pShape->m_localFrame : mOCS::Identity();
    const eDynamicMesh* mesh = m_pModel->GetDynamicMesh();
    const int nodes = mesh ? mesh->m_nodes.GetSize() : 0;
    int node = m_pBody->m_pShape ? m_pBody->m_pShape->m_nodeIndex : 0;
    // A chain longer than the node list loops: it stops there.
    for (int steps = 0; node > 0 && node < nodes && steps <= nodes; ++steps)
    {
        mOCS up;
        up.Xform(frame, mesh->m_nodes[node].m_restTransform);
        frame = up;
        node = mesh->m_nodes[node].m_parent;
    }
    m_modelInBody.Inverse(frame);
}

bool eAirVehicleController::CanDrive() const
{
    return m_pRootBody && m_pRootBody->GetsPhysicsIntegration() && m_pBody;
}

void eAirVehicleController::UpdatePreSolve(float dt)
{
    const eAirVehicleControllerConfig* config = CurrentAirConfig();
    if (!IsPowerEnabled() || !config || !CanDrive() || IsSleeping())
        return;
    eRigidBodyState& body = *m_pBody;

    // The linear velocity.
    if (m_setVelocityDirectly)
    {
        body.m_linearVelocity = m_desiredVelocity;
    }
    else
    {
        mVec3 v = body.m_linearVelocity;
        if (config->m_alignVelocity && m_desiredVelocity != mVec3::Zero())
        {
            mVec3 u = m_desiredVelocity;
            u.Normalize();
            v.Scale(u, u.Dot(v));
        }
        mVec3 d;
        d.Sub(m_desiredVelocity, v);
        const float length = d.Length();
        mVec3 direction = d;
        if (length > 0.0f)
            direction.Scale(1.0f / length);
        // Against the current motion the deceleration limits the change,
        // otherwise the acceleration; a time of 0 or less is an instant
        // change.
        float rate = 0.0f;
        if (v.Dot(direction) <= 0.0f)
        {
            if (config->m_decelTime > 0.0f)
                rate = config->m_maxSpeed / config->m_decelTime;
        }
        else if (config->m_accelTime > 0.0f)
        {
            rate = config->m_maxSpeed / config->m_accelTime;
        }
        float step = length;
        if (rate > 0.0f)
            step = rate * dt;
        step = mMin(step, length);
        v.AddScaled(direction, step);
        body.m_linearVelocity = v;
    }

    if (m_setOrientationDirectly)
        return;

    // The model root's basis in the world, and its heading, pitch and roll.
    mBasis w;
    w.Xform(m_modelInBody.basis, body.GetOrientation());
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    w.GetHPR(&heading, &pitch, &roll);

    const mVec3 spin = body.m_angularVelocity;
    mVec3 angular = mVec3::Zero();
    const float turnAccel = config->m_turnAccelTime;
    const float turnDecel = config->m_turnDecelTime;
    const float maxRate = config->m_maxTurnRate;
    float newPosition = 0.0f, newSpeed = 0.0f;

    // Turn the forward axis toward the desired one, about their common
    // normal (the right axis when they are parallel).
    const float h = m_desiredHPR.x * kRadiansPerDegree;
    const float p = m_desiredHPR.y * kRadiansPerDegree;
    const mVec3 target(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
    mVec3 axis;
    axis.MakeNormal(mVec3::Zero(), target, w.forward);
    if (axis == mVec3::Zero())
        axis = w.right;
    const float theta = std::acos(mClamp(target.Dot(w.forward), -1.0f, 1.0f)) * kDegreesPerRadian;
    mFilter::OptimumAccelDecel(turnAccel, turnDecel, maxRate, 0.0f, spin.Dot(axis) * kDegreesPerRadian, -theta, 0.0f,
                               dt, &newPosition, &newSpeed);
    angular.AddScaled(axis, newSpeed * kRadiansPerDegree);

    // Damp the rate across that turn, four times as hard.
    mVec3 across;
    across.Cross(w.forward, axis);
    mFilter::OptimumAccelDecel(turnAccel * 0.25f, turnDecel * 0.25f, maxRate, 0.0f,
                               spin.Dot(across) * kDegreesPerRadian, 0.0f, 0.0f, dt, &newPosition, &newSpeed);
    angular.AddScaled(across, newSpeed * kRadiansPerDegree);

    // Roll about the forward axis, unless the nose points almost straight
    // up.
    if (w.forward.z <= kRollLimit)
    {
        mFilter::OptimumAccelDecel(turnAccel, turnDecel, maxRate, roll, spin.Dot(w.forward) * kDegreesPerRadian,
                                   m_desiredHPR.z, 0.0f, dt, &newPosition, &newSpeed);
        angular.AddScaled(w.forward, newSpeed * kRadiansPerDegree);
    }
    body.m_angularVelocity = angular;
}

void eAirVehicleController::IntegrateLocalToWorld(float dt)
{
    if (m_setOrientationDirectly && CanDrive())
    {
        mBasis hpr;
        hpr.SetHPR(m_desiredHPR);
        const mBasis& local = m_pBody->m_pShape ? m_pBody->m_pShape->m_localFrame.basis : mBasis::Identity();
        m_pBody->m_frame.basis.Xform(local, hpr);
        m_pBody->Update(false);
        m_pBody->m_angularVelocity = mVec3::Zero();
    }
    eSimulatedController::IntegrateLocalToWorld(dt);
}
