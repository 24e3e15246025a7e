#include "game/entity/gcVehicleController.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/controller/eVehicleController.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcVehicleRecordFields.h"
#include "math/mBasis.h"

#include <algorithm>

C_REFLECTED_TYPE(gcVehicleController, "Vehicle Controller", 0x23C, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcVehicleControllerTemplate, "Vehicle Controller Template", 0x23B, nullptr, nullptr, nullptr, 0)

using namespace gcControllerAngles;

namespace
{
constexpr unsigned kVehicleVersion = 1;
constexpr unsigned kCreatureVersion = 1;
constexpr unsigned kCreatureTemplateVersion = 2;
constexpr int kVehicleMaskBits = 32;

// A block of exactly the version whose contents read; anything else is
// passed over and fails.
template <class Inner>
bool ReadBlock(cFile& file, unsigned version, Inner inner)
{
    cReadBlock block(file, version, true);
    if (block.GetVersion() != version || !inner())
    {
        block.Skip();
        return false;
    }
    return true;
}

// The switch group as read.
struct SwitchRecord
{
    bool present = false;
    bool defaultCollision = false;
    unsigned collisionMask = 0;
    bool defaultIgnore = false;
    unsigned ignoreMask = 0;
    bool gravity = false;
    bool power = false;

    void Read(cInStream& in)
    {
        in.Read(present);
        if (!present)
            return;
        in.Read(defaultCollision);
        if (!defaultCollision)
            in.Read(collisionMask, kVehicleMaskBits, true);
        in.Read(defaultIgnore);
        if (!defaultIgnore)
            in.Read(ignoreMask, kVehicleMaskBits, true);
        in.Read(gravity);
        in.Read(power);
    }
};
} // namespace

// ---------------------------------------------------------------------------
// Stored forms and copies

bool gcVehicleController::Read(cFile& file, cMemPool* pool)
{
    return ReadBlock(file, kVehicleVersion, [&] {
        return ReadBlock(file, kCreatureVersion, [&] { return gcEntityController::Read(file, pool); });
    });
}

bool gcVehicleController::ReadKindBlock(cFile& file, cMemPool* pool)
{
    return ReadBlock(file, kVehicleVersion, [&] { return gcVehicleController::Read(file, pool); });
}

bool gcVehicleControllerTemplate::ReadKindBlock(cFile& file, cMemPool* pool)
{
    return ReadBlock(file, kVehicleVersion, [&] {
        return ReadBlock(file, kVehicleVersion, [&] {
            return ReadBlock(file, kCreatureTemplateVersion,
                             [&] { return gcEntityControllerTemplate::Read(file, pool); });
        });
    });
}

void gcVehicleController::AssignCopy(const cBase* source)
{
    gcEntityController::AssignCopy(source);
    if (!source || source == this || !source->IsA(gcVehicleController::Type()))
        return;
    const auto* other = static_cast<const gcVehicleController*>(source);
    m_throttle = other->m_throttle;
    m_powerEnabled = other->m_powerEnabled;
    m_replicationGroup = other->m_replicationGroup;
}

gcVehicleController::~gcVehicleController()
{
    if (!HasInstalledPhysics())
        return;
    const bool loaded = IsModelLoaded();
    eDynamicModel* model = loaded ? GetEntity()->GetModel() : nullptr;
    if (model)
        model->ActivatePhysicsController(false);
    m_physicsFlags &= static_cast<uint8_t>(~kPhysicsInstalled);
    if (model)
        model->SetPhysicsController(nullptr);
}

// ---------------------------------------------------------------------------
// The model's physics controllers

eVehicleController* gcVehicleController::GetVehicle() const
{
    ePhysicsController* current = GetCurrentPhysicsController();
    const cType* type = GetPhysicsControllerType();
    return current && type && current->IsA(type) ? static_cast<eVehicleController*>(current) : nullptr;
}

eVehicleController* gcVehicleController::FindVehicle() const
{
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    const cType* type = GetPhysicsControllerType();
    ePhysicsController* found = model && type ? model->GetPhysicsControllerByType(type) : nullptr;
    return found && found->IsA(type) ? static_cast<eVehicleController*>(found) : nullptr;
}

bool gcVehicleController::SetShape(int shape, const mVec3& size, bool flag)
{
    ePhysicsController* current = GetCurrentPhysicsController();
    return current && current->ChangeShape(shape, size, flag);
}

// ---------------------------------------------------------------------------
// Selection and activation

void gcVehicleController::OnSelected()
{
    InstallPhysics(GetPhysicsControllerType());
    gcEntity* entity = GetEntity();
    if (!entity)
        return;
    // The vehicle starts by holding its present orientation.
    gcEntityControllerCommonState* state = entity->GetCommonControllerState();
    if (!state)
        return;
    RefreshLocalToWorld(entity);
    entity->GetLocalToWorld().basis.GetHPR(&state->m_desiredWorldHPR);
}

void gcVehicleController::OnDeselected()
{
    RemovePhysics();
}

void gcVehicleController::OnActivated()
{
    ActivateInstalledPhysics(true);
}

void gcVehicleController::OnDeactivated()
{
    ActivateInstalledPhysics(false);
}

// ---------------------------------------------------------------------------
// Steps

void gcVehicleController::PostPhysicsMove(cTimeValue step)
{
    ApplyPhysicsPose(step);
}

void gcVehicleController::ApplyNetCorrection(cTimeValue step, ePhysicsController* physics, eRigidBodyState* body)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state || entity->IsLocallyControlled() || state->m_correctionSteps <= 0)
        return;
    if (state->m_positionCorrection.LengthSquared() > kSnapDistanceSquared)
    {
        RefreshLocalToWorld(entity);
        mOCS pose = entity->GetLocalToWorld();
        pose.position.Add(state->m_positionCorrection);
        pose.basis.SetHPR(state->m_desiredWorldHPR);
        entity->SnapTo(pose, true, true);
        state->m_correctionSteps = 0;
        state->m_positionCorrection = mVec3::Zero();
        state->m_rotationCorrection = mVec3::Zero();
        return;
    }
    if (!physics || !body)
        return;
    const float share = 1.0f / static_cast<float>(state->m_correctionSteps);
    mVec3 p, r;
    p.Scale(state->m_positionCorrection, share);
    r.Scale(state->m_rotationCorrection, share);
    state->m_positionCorrection.Sub(p);
    state->m_rotationCorrection.Sub(r);
    --state->m_correctionSteps;
    // The physics step takes the frame in sub-steps and moves and turns the
    // body by its correction velocities in the first of them only (then
    // clears them): the velocities that carry the whole parts are the parts
    // over one sub-step's time.
    const ePhysics* world = ePhysics::Get();
    const int subSteps = world && world->GetTicksPerFrame() > 0 ? world->GetTicksPerFrame() : 1;
    const float perSecond = static_cast<float>(subSteps) / step.GetSeconds();
    body->m_errcLinearVelocity.AddScaled(p, perSecond);
    body->m_errcAngularVelocity.AddScaled(r, perSecond);
    physics->ForceSleepState(false, true);
}

void gcVehicleController::TakeNetPose(const mVec3& position, const mVec3& hpr, bool full)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    RefreshLocalToWorld(entity);
    const mOCS& current = entity->GetLocalToWorld();
    mOCS received = mOCS::Identity();
    received.position = position;
    received.basis.SetHPR(hpr);
    if (full)
    {
        // The snap leaves nothing to work off: a leftover step count would
        // apply a stale correction afterwards.
        entity->SnapTo(received, true, false);
        state->m_positionCorrection = mVec3::Zero();
        state->m_rotationCorrection = mVec3::Zero();
        state->m_correctionSteps = 0;
        return;
    }
    state->m_positionCorrection.Sub(position, current.position);
    mVec3 axis(0.0f, 0.0f, 0.0f);
    float degrees = 0.0f;
    current.basis.GetAxisAngleTo(received.basis, &axis, &degrees);
    state->m_rotationCorrection.Scale(axis, degrees * kRadiansPerDegree);
    state->m_correctionSteps = kCorrectionSteps;
}

// ---------------------------------------------------------------------------
// The engine controller's switches

void gcVehicleController::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    eVehicleController* vehicle = FindVehicle();
    const ePhysicsControllerTemplate* engineTemplate = vehicle ? vehicle->m_pTemplate : nullptr;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_replicationGroup, 1);
        if (!out)
            return;
        out->Write(vehicle != nullptr);
        if (vehicle)
        {
            const unsigned collision = vehicle->GetCollisionMask();
            const bool defaultCollision = engineTemplate && collision == engineTemplate->m_collisionMask;
            out->Write(defaultCollision);
            if (!defaultCollision)
                out->Write(collision, kVehicleMaskBits, true);
            const unsigned ignore = vehicle->GetIgnoreMask();
            const bool defaultIgnore = engineTemplate && ignore == engineTemplate->m_ignoreMask;
            out->Write(defaultIgnore);
            if (!defaultIgnore)
                out->Write(ignore, kVehicleMaskBits, true);
            out->Write(vehicle->m_bGravityEnabled);
            out->Write(vehicle->IsPowerEnabled());
        }
        visitor->EndWrite();
        return;
    }
    if (!visitor->IsReadOp())
        return;
    cInStream* in = visitor->BeginRead(&m_replicationGroup);
    if (!in)
        return;
    SwitchRecord record;
    record.Read(*in);
    // A record cut short changes nothing; one for a side without the engine
    // controller is read and dropped.
    if (!in->HasOverrun() && record.present && vehicle)
    {
        if (!record.defaultCollision)
            vehicle->SetCollisionMask(record.collisionMask);
        else if (engineTemplate)
            vehicle->SetCollisionMask(engineTemplate->m_collisionMask);
        if (!record.defaultIgnore)
            vehicle->SetIgnoreMask(record.ignoreMask);
        else if (engineTemplate)
            vehicle->SetIgnoreMask(engineTemplate->m_ignoreMask);
        vehicle->m_bGravityEnabled = record.gravity;
        vehicle->EnablePower(record.power);
    }
    visitor->EndRead();
}

// ---------------------------------------------------------------------------
// Saved bodies

bool gcVehicleController::NamesShape(const ePhysicsController& physics, int shape)
{
    const ePhysicsControllerTemplate* physicsTemplate = physics.m_pTemplate;
    return physicsTemplate && shape >= 0 && shape < physicsTemplate->GetNumConfigs();
}

namespace
{
eRigidBodyState* VehicleBodyOf(const eSimulatedController& physics, int i)
{
    const eSimulatedState* state = physics.GetState(i);
    return state ? state->m_pRigidBody : nullptr;
}
} // namespace

void gcVehicleController::SavedBodies::Read(cInStream& in)
{
    using namespace gcVehicleRecordFields;
    in.Read(count, kBodyCountBits, true);
    // The short form of a compact count stands for 0x01000000, which no
    // writer of this field sends: the stream is corrupt.
    if (count > static_cast<unsigned>(kMaxSavedBodies))
    {
        count = 0;
        in.bitPos = in.size * 8;
        in.overrun = true;
        return;
    }
    in.Read(asleep);
    for (unsigned j = 0; j < count && !in.HasOverrun(); ++j)
    {
        Body& body = bodies[j];
        in.Read(body.present);
        if (!body.present)
            continue;
        body.position = ReadRawVector(in);
        body.right = ReadRawVector(in);
        body.forward = ReadRawVector(in);
        body.up = ReadRawVector(in);
        body.linear = ReadRawVector(in);
        body.angular = ReadRawVector(in);
    }
}

bool gcVehicleController::SavedBodies::IsFinite() const
{
    using gcVehicleRecordFields::IsFinite;
    for (unsigned j = 0; j < count; ++j)
    {
        const Body& b = bodies[j];
        if (b.present && (!IsFinite(b.position) || !IsFinite(b.right) || !IsFinite(b.forward) || !IsFinite(b.up) ||
                          !IsFinite(b.linear) || !IsFinite(b.angular)))
            return false;
    }
    return true;
}

void gcVehicleController::SavedBodies::Write(cOutStream& out, const eSimulatedController* physics)
{
    using namespace gcVehicleRecordFields;
    // The count has 6 bits: a controller of more bodies saves its first 63,
    // and exactly that many presence bits follow.
    const int count = physics ? std::min(physics->GetNumSubObjects() & 0xFF, kMaxSavedBodies) : 0;
    out.Write(static_cast<unsigned>(count), kBodyCountBits, true);
    out.Write(physics && physics->IsSleeping());
    for (int i = 0; i < count; ++i)
    {
        const eRigidBodyState* body = VehicleBodyOf(*physics, i);
        const bool own = body && body->m_pController == physics;
        out.Write(own);
        if (!own)
            continue;
        const mOCS& frame = body->GetLocalToWorld();
        WriteRawVector(out, frame.position);
        WriteRawVector(out, frame.basis.right);
        WriteRawVector(out, frame.basis.forward);
        WriteRawVector(out, frame.basis.up);
        WriteRawVector(out, body->m_linearVelocity);
        WriteRawVector(out, body->m_angularVelocity);
    }
}

void gcVehicleController::SavedBodies::Apply(eSimulatedController& physics) const
{
    // Bodies past the controller's states are read and dropped.
    for (unsigned j = 0; j < count; ++j)
    {
        const Body& saved = bodies[j];
        eRigidBodyState* body = saved.present ? VehicleBodyOf(physics, static_cast<int>(j)) : nullptr;
        if (!body)
            continue;
        body->m_frame.position = saved.position;
        body->m_frame.basis = mBasis(saved.right, saved.forward, saved.up);
        body->m_linearVelocity = saved.linear;
        body->m_angularVelocity = saved.angular;
        body->Update(false);
        body->SetFlagsOnOff(0, eRigidBodyState::kFlagForcedWakeOnly);
    }
}
