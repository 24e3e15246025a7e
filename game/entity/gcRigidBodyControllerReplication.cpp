// The rigid-body controller's replication: its group of physics settings and
// the movement records of the network game and of save data.
//
// Every reader parses its whole record first, from the bits alone, so that
// SkipMovement passes over exactly what ReadMovement reads and a record cut
// short (or holding a value that is not a finite number) changes nothing.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcRigidBodyController.h"
#include "math/mBasis.h"

#include <algorithm>
#include <cmath>

using namespace gcControllerAngles;

namespace
{
// Field forms of the network record (no short form for 0 and 1).
constexpr int kShapeBits = 4;
constexpr int kPositionInt = 14, kPositionFrac = 11;
constexpr int kAngleInt = 9, kAngleFrac = 2;
constexpr int kVelocityInt = 12, kVelocityFrac = 10;
constexpr int kMaskBits = 32;
constexpr int kMaxSavedBodies = gcRigidBodyController::kMaxSavedBodies;

bool IsFinite(const mVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A vector "as in memory" is the big-endian image of its three floats, so a
// save holds the same bytes on every host.
void WriteBodyRawVector(cOutStream& out, const mVec3& v)
{
    uint8_t bytes[12];
    cStoreBEFloat(bytes, v.x);
    cStoreBEFloat(bytes + 4, v.y);
    cStoreBEFloat(bytes + 8, v.z);
    out.WriteRaw(12, bytes);
}

// The i-th vector of a block of raw vectors read at once.
mVec3 RawVectorAt(const uint8_t* block, int i)
{
    const uint8_t* at = block + 12 * i;
    return mVec3(cLoadBEFloat(at), cLoadBEFloat(at + 4), cLoadBEFloat(at + 8));
}

void WriteFixed(cOutStream& out, const mVec3& v, int intBits, int fracBits)
{
    out.Write(v.x, intBits, fracBits, false);
    out.Write(v.y, intBits, fracBits, false);
    out.Write(v.z, intBits, fracBits, false);
}

mVec3 ReadFixed(cInStream& in, int intBits, int fracBits)
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    in.Read(v.x, intBits, fracBits, false);
    in.Read(v.y, intBits, fracBits, false);
    in.Read(v.z, intBits, fracBits, false);
    return v;
}

// Marks a stream whose contents cannot have been written by a writer of the
// record as spent, so nothing read from it is applied.
void Corrupt(cInStream& in)
{
    in.bitPos = in.size * 8;
    in.overrun = true;
}

// Whether a shape index read from outside names a per-shape config of the
// controller's template; any other is ignored.
bool NamesShape(const eSimulatedController& simulated, int shape)
{
    const ePhysicsControllerTemplate* physicsTemplate = simulated.m_pTemplate;
    return physicsTemplate && shape >= 0 && shape < physicsTemplate->GetNumConfigs();
}

// Body i's rigid-body state when the controller has a state for it.
eRigidBodyState* BodyOf(const eSimulatedController& simulated, int i)
{
    const eSimulatedState* state = simulated.GetState(i);
    return state ? state->m_pRigidBody : nullptr;
}

// The controller's group as read.
struct GroupRecord
{
    bool hasSimulated = false;
    unsigned collisionMask = 0;
    unsigned ignoreMask = 0;
    bool gravity = false;

    void Read(cInStream& in)
    {
        in.Read(hasSimulated);
        if (!hasSimulated)
            return;
        in.Read(collisionMask, kMaskBits, true);
        bool hasIgnore = false;
        in.Read(hasIgnore);
        if (hasIgnore)
            in.Read(ignoreMask, kMaskBits, true);
        in.Read(gravity);
    }
};

// The network record as read.
struct NetRecord
{
    bool activated = false;
    int shape = 0;
    mVec3 position{0.0f, 0.0f, 0.0f};
    mVec3 hpr{0.0f, 0.0f, 0.0f};
    bool asleep = false;
    mVec3 linear{0.0f, 0.0f, 0.0f};
    mVec3 angular{0.0f, 0.0f, 0.0f};

    void Read(cInStream& in)
    {
        in.Read(activated);
        if (activated)
            in.Read(shape, kShapeBits, true);
        position = ReadFixed(in, kPositionInt, kPositionFrac);
        hpr = ReadFixed(in, kAngleInt, kAngleFrac);
        if (!activated)
            return;
        in.Read(asleep);
        if (asleep)
            return;
        linear = ReadFixed(in, kVelocityInt, kVelocityFrac);
        angular = ReadFixed(in, kVelocityInt, kVelocityFrac);
    }
    bool IsFinite() const
    {
        return ::IsFinite(position) && ::IsFinite(hpr) && ::IsFinite(linear) && ::IsFinite(angular);
    }
};

// The save record as read.
struct MemCardRecord
{
    // Read sets present for each of the first count bodies, and nothing
    // looks past them: the 63 slots are not cleared up front.
    struct Body
    {
        bool present;
        mVec3 position, right, forward, up, linear, angular;
    };
    mOCS pose = mOCS::Identity();
    int shape = 0;
    unsigned count = 0;
    bool jointsLocked = false;
    bool asleep = false;
    Body bodies[kMaxSavedBodies];

    // Raw vectors follow one another byte-aligned, so each run of them is
    // taken in one read (a stream cut short inside a run reads as cut short
    // either way: nothing of the record is applied).
    void Read(cInStream& in)
    {
        uint8_t raw[6 * 12];
        in.ReadRaw(4 * 12, raw);
        pose.position = RawVectorAt(raw, 0);
        pose.basis.right = RawVectorAt(raw, 1);
        pose.basis.forward = RawVectorAt(raw, 2);
        pose.basis.up = RawVectorAt(raw, 3);
        in.Read(shape, kShapeBits, true);
        in.Read(count, gcRigidBodyController::kBodyCountBits, true);
        // The short form of a compact count stands for 0x01000000, which no
        // writer of this field sends: the stream is corrupt.
        if (count > static_cast<unsigned>(kMaxSavedBodies))
        {
            count = 0;
            Corrupt(in);
            return;
        }
        in.Read(jointsLocked);
        in.Read(asleep);
        for (unsigned j = 0; j < count; ++j)
        {
            Body& body = bodies[j];
            body.present = false;
            if (in.HasOverrun())
                continue;
            in.Read(body.present);
            if (!body.present)
                continue;
            in.ReadRaw(6 * 12, raw);
            body.position = RawVectorAt(raw, 0);
            body.right = RawVectorAt(raw, 1);
            body.forward = RawVectorAt(raw, 2);
            body.up = RawVectorAt(raw, 3);
            body.linear = RawVectorAt(raw, 4);
            body.angular = RawVectorAt(raw, 5);
        }
    }
    bool IsFinite() const
    {
        if (!::IsFinite(pose.position) || !::IsFinite(pose.basis.right) || !::IsFinite(pose.basis.forward) ||
            !::IsFinite(pose.basis.up))
            return false;
        for (unsigned j = 0; j < count; ++j)
        {
            const Body& b = bodies[j];
            if (b.present && (!::IsFinite(b.position) || !::IsFinite(b.right) || !::IsFinite(b.forward) ||
                              !::IsFinite(b.up) || !::IsFinite(b.linear) || !::IsFinite(b.angular)))
                return false;
        }
        return true;
    }
};
} // namespace

// ---------------------------------------------------------------------------
// The controller's group

void gcRigidBodyController::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    // The settings are those of the simulated controller this controller
    // installed on the model. While another controller of the entity holds
    // the model, the group carries none (and drops what it reads): the
    // model's simulated controller is not this one's to describe or change.
    eSimulatedController* simulated = HasInstalledPhysics() ? GetSimulatedController() : nullptr;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_replicationGroup, 1);
        if (!out)
            return;
        out->Write(simulated != nullptr);
        if (simulated)
        {
            out->Write(simulated->GetCollisionMask(), kMaskBits, true);
            const unsigned ignoreMask = simulated->GetIgnoreMask();
            out->Write(ignoreMask != 0);
            if (ignoreMask != 0)
                out->Write(ignoreMask, kMaskBits, true);
            out->Write(simulated->m_bGravityEnabled);
        }
        visitor->EndWrite();
        return;
    }
    if (!visitor->IsReadOp())
        return;
    cInStream* in = visitor->BeginRead(&m_replicationGroup);
    if (!in)
        return;
    GroupRecord record;
    record.Read(*in);
    // Values for a side without a simulated controller are dropped.
    if (!in->HasOverrun() && record.hasSimulated && simulated)
    {
        simulated->SetCollisionMask(record.collisionMask);
        simulated->SetIgnoreMask(record.ignoreMask);
        simulated->m_bGravityEnabled = record.gravity;
    }
    visitor->EndRead();
}

// ---------------------------------------------------------------------------
// The movement records

void gcRigidBodyController::WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const
{
    if (network)
        WriteNetMovement(out, full);
    else if (memoryCard)
        WriteMemCardMovement(out);
}

void gcRigidBodyController::ReadMovement(cInStream& in, bool memoryCard, bool network, bool full)
{
    if (network)
        ReadNetMovement(in, full);
    else if (memoryCard)
        ReadMemCardMovement(in);
}

void gcRigidBodyController::SkipMovement(cInStream& in, bool memoryCard, bool network, bool) const
{
    if (network)
    {
        NetRecord record;
        record.Read(in);
    }
    else if (memoryCard)
    {
        MemCardRecord record;
        record.Read(in);
    }
}

void gcRigidBodyController::WriteNetMovement(cOutStream& out, bool) const
{
    const gcEntity* entity = GetEntity();
    if (!entity)
        return;
    const eSimulatedController* simulated = GetSimulatedController();
    const bool activated = simulated && simulated->IsActivated();
    out.Write(activated);
    mVec3 hpr;
    if (!activated)
    {
        RefreshLocalToWorld(entity);
        const mOCS& frame = entity->GetLocalToWorld();
        WriteFixed(out, frame.position, kPositionInt, kPositionFrac);
        frame.basis.GetHPR(&hpr);
        WriteFixed(out, hpr, kAngleInt, kAngleFrac);
        return;
    }
    out.Write(simulated->GetCurrentShape(), kShapeBits, true);
    const eRigidBodyState* body = simulated->GetRootBody();
    const mOCS frame = body ? body->GetLocalToWorld() : mOCS::Identity();
    WriteFixed(out, frame.position, kPositionInt, kPositionFrac);
    frame.basis.GetHPR(&hpr);
    WriteFixed(out, hpr, kAngleInt, kAngleFrac);
    const bool asleep = simulated->IsSleeping();
    out.Write(asleep);
    if (asleep)
        return;
    WriteFixed(out, body ? body->m_linearVelocity : mVec3::Zero(), kVelocityInt, kVelocityFrac);
    WriteFixed(out, body ? body->m_angularVelocity : mVec3::Zero(), kVelocityInt, kVelocityFrac);
}

void gcRigidBodyController::ReadNetMovement(cInStream& in, bool full)
{
    gcEntity* entity = GetEntity();
    NetRecord record;
    record.Read(in);
    if (!entity || in.HasOverrun() || !record.IsFinite())
        return;

    if (!record.activated)
    {
        mOCS pose = mOCS::Identity();
        pose.position = record.position;
        pose.basis.SetHPR(record.hpr);
        entity->SnapTo(pose, true, true);
        return;
    }
    eSimulatedController* simulated = GetSimulatedController();
    if (!simulated)
        return;
    if (NamesShape(*simulated, record.shape))
        simulated->ChangeShape(record.shape, mVec3::Zero(), false);
    if (!simulated->IsActivated())
        return;

    eRigidBodyState* main = simulated->GetRootBody();
    mVec3 error(0.0f, 0.0f, 0.0f);
    mVec3 velocityError(0.0f, 0.0f, 0.0f);
    if (main)
    {
        error.Sub(record.position, main->GetPosition());
        velocityError.Sub(record.linear, main->m_linearVelocity);
    }
    const float distance = error.Length();
    mVec3 correction;
    bool corrected = false;
    if (distance > kMoveLimit)
    {
        // The entity goes where the main body lands on the received position
        // with its present orientation.
        mOCS landed = main->GetLocalToWorld();
        landed.position = record.position;
        mOCS pose;
        pose.Xform(simulated->GetRootOffset(), landed);
        entity->SnapTo(pose, full, !full);
        // The bodies go along: left behind, they would pull the entity back
        // after the next physics step and the copy would never catch up.
        if (eDynamicModel* model = entity->GetModel())
            model->HandleSnap();
        corrected = true;
        correction = velocityError;
    }
    else if (distance > kSpringLimit)
    {
        // Every body jumps by the error, with no velocity from the jump.
        int cursor = -1;
        while (eRigidBodyState* body = simulated->GetNextRigidBodyNode(&cursor))
        {
            body->m_frame.position.Add(error);
            body->Update(false);
            body->SetLastLocalToWorld(body->GetLocalToWorld());
        }
        corrected = true;
        correction = velocityError;
    }
    else
        correction.AddScaled(velocityError, error, kSpringGain);

    const float length = correction.Length();
    if (length > kApplyThreshold || corrected)
    {
        if (length > kWakeThreshold)
            simulated->ForceSleepState(false, true);
        for (int i = 0; i < simulated->GetNumSubObjects(); ++i)
            simulated->ApplyPrecomputedImpulse(i, correction, mVec3::Zero());
    }
    if ((corrected || full) && main)
    {
        main->m_frame.basis.SetHPR(record.hpr);
        main->Update(false);
        main->m_angularVelocity = record.angular;
    }
}

void gcRigidBodyController::WriteMemCardMovement(cOutStream& out) const
{
    const gcEntity* entity = GetEntity();
    if (!entity)
        return;
    RefreshLocalToWorld(entity);
    const mOCS& frame = entity->GetLocalToWorld();
    WriteBodyRawVector(out, frame.position);
    WriteBodyRawVector(out, frame.basis.right);
    WriteBodyRawVector(out, frame.basis.forward);
    WriteBodyRawVector(out, frame.basis.up);
    const eSimulatedController* simulated = GetSimulatedController();
    if (!simulated)
    {
        // Shape 0, no bodies, joints unlocked, awake.
        out.Write(0, kShapeBits, true);
        out.Write(0u, kBodyCountBits, true);
        out.Write(false);
        out.Write(false);
        return;
    }
    out.Write(simulated->GetCurrentShape(), kShapeBits, true);
    // The count has 6 bits: a controller of more bodies saves its first 63,
    // and exactly that many presence bits follow.
    const int count = std::min(simulated->GetNumSubObjects() & 0xFF, kMaxSavedBodies);
    out.Write(static_cast<unsigned>(count), kBodyCountBits, true);
    out.Write(simulated->AreJointsLocked());
    out.Write(simulated->IsSleeping());
    for (int i = 0; i < count; ++i)
    {
        const eRigidBodyState* body = BodyOf(*simulated, i);
        const bool own = body && body->m_pController == simulated;
        out.Write(own);
        if (!own)
            continue;
        const mOCS& bodyFrame = body->GetLocalToWorld();
        WriteBodyRawVector(out, bodyFrame.position);
        WriteBodyRawVector(out, bodyFrame.basis.right);
        WriteBodyRawVector(out, bodyFrame.basis.forward);
        WriteBodyRawVector(out, bodyFrame.basis.up);
        WriteBodyRawVector(out, body->m_linearVelocity);
        WriteBodyRawVector(out, body->m_angularVelocity);
    }
}

void gcRigidBodyController::ReadMemCardMovement(cInStream& in)
{
    gcEntity* entity = GetEntity();
    MemCardRecord record;
    record.Read(in);
    if (!entity || in.HasOverrun() || !record.IsFinite())
        return;

    entity->SnapTo(record.pose, true, false);
    eSimulatedController* simulated = GetSimulatedController();
    if (!simulated)
        return;
    if (NamesShape(*simulated, record.shape))
        simulated->ChangeShape(record.shape, mVec3::Zero(), false);
    simulated->LockJoints(record.jointsLocked, true);
    simulated->ForceSleepState(record.asleep, false);
    // Bodies past the controller's states are read and dropped.
    for (unsigned j = 0; j < record.count; ++j)
    {
        const MemCardRecord::Body& saved = record.bodies[j];
        eRigidBodyState* body = saved.present ? BodyOf(*simulated, static_cast<int>(j)) : nullptr;
        if (!body)
            continue;
        body->m_linearVelocity = saved.linear;
        body->m_angularVelocity = saved.angular;
        body->m_frame.position = saved.position;
        body->m_frame.basis = mBasis(saved.right, saved.forward, saved.up);
        body->Update(false);
        body->SetFlagsOnOff(0, eRigidBodyState::kFlagForcedWakeOnly);
    }
}
