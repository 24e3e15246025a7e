// The character controller's replication: its own group and the movement
// records of the network game and of save data.
//
// Every reader parses its whole record before it changes anything: a record
// cut short (or, in save data, holding a value that is not a finite number)
// changes nothing. What a reader reads never depends on anything but the
// bits before it and, for the network record's wall-walk gravity, on the
// reading side's own character physics controller once it has taken the
// shape the record names, so SkipMovement passes over exactly what
// ReadMovement reads.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"

#include <cmath>

using namespace gcControllerAngles;

namespace
{
// Field forms of the network record.
constexpr int kBipedShapeBits = 4;
// The fraction bits set the finest step: 1/2048 for a position (11 bits), 0.25 degrees for an
// angle (2 bits) and 1/256 for a scale (8 bits). Writer and reader share these constants; a change
// on one side alone would shift the fields after it.
constexpr int kBipedPositionInt = 14, kBipedPositionFrac = 11;
constexpr int kBipedAngleInt = 9, kBipedAngleFrac = 2;
constexpr int kScaleInt = 3, kScaleFrac = 8;
// Save data: the body count's width; a record holds at most this many.
constexpr int kBodyCountBits = 6;
// 63 with 6 bits. It also sizes the body array of the save record, so a count within it cannot
// index past the end.
constexpr int kMaxSavedBodies = (1 << kBodyCountBits) - 1;
// Corrections of a partial network update are worked off over this many
// moves.
constexpr int32_t kCorrectionSteps = 3;

// Undoes the HeadingOf and PitchOf of the writers and gives a unit direction again. Straight down
// is pitch -90: the cosine is 0, so the heading drops out and the result is (0, 0, -1).
mVec3 ReplicatedDirection(float heading, float pitch)
{
    const float h = heading * kRadiansPerDegree;
    const float p = pitch * kRadiansPerDegree;
    return mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
}

// A vector "as in memory" is the big-endian image of its three floats, so a
// save holds the same bytes on every host.
void WriteVector(cOutStream& out, const mVec3& v)
{
    // 1.0 is stored as 3F 80 00 00 whatever the host's own byte order. ReadVector below must keep
    // the same offsets: x at 0, y at 4, z at 8.
    uint8_t bytes[12];
    cStoreBEFloat(bytes, v.x);
    cStoreBEFloat(bytes + 4, v.y);
    cStoreBEFloat(bytes + 8, v.z);
    out.WriteRaw(12, bytes);
}

mVec3 ReadVector(cInStream& in)
{
    // Zeroed first so the floats are defined even if the stream ends early; whether it did is
    // asked later, through HasOverrun, by the code that applies the record.
    uint8_t bytes[12] = {};
    in.ReadRaw(12, bytes);
    return mVec3(cLoadBEFloat(bytes), cLoadBEFloat(bytes + 4), cLoadBEFloat(bytes + 8));
}

bool IsFiniteVector(const mVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The value a reader of out's stream gets for value written as a compact
// fixed-point float of that form.
float AsTransmitted(const cOutStream& out, float value, int intBits, int fracBits)
{
    // The value is written to a scratch buffer and read back, so the rounding is the stream's own
    // and not imitated here. With 8 fraction bits 0.001 comes to 0.256 of a step and reads back as
    // 0. fullFloats is carried over to both scratch streams because it belongs to the form the
    // real stream uses.
    uint8_t bytes[8] = {};
    cOutStream scratch(bytes, sizeof bytes);
    scratch.fullFloats = out.fullFloats;
    scratch.Write(value, intBits, fracBits, true);
    cInStream back(bytes, sizeof bytes);
    back.fullFloats = out.fullFloats;
    float read = 0.0f;
    back.Read(read, intBits, fracBits, true);
    return read;
}

eSimulatedBipedController* AsBiped(ePhysicsController* controller)
{
    return controller && controller->IsA(eSimulatedBipedController::Type())
               ? static_cast<eSimulatedBipedController*>(controller)
               : nullptr;
}

// Whether a physics controller walks on walls once it has been asked to
// change to shape: a shape in its template's range becomes its current one
// whether or not the change succeeds; any other leaves the current one.
bool WallWalksWithShape(const ePhysicsController* controller, int shape)
{
    // The question is answered without changing the controller, since a reader has to know which
    // fields follow before it may alter anything.
    if (!controller || !controller->IsA(eSimulatedBipedController::Type()))
        return false;
    const ePhysicsControllerTemplate* physicsTemplate = controller->m_pTemplate;
    if (!physicsTemplate)
        return false;
    // With 3 configurations the shapes 0 to 2 are taken as asked, while 3 or -1 falls back to the
    // shape the controller has now.
    if (shape < 0 || shape >= physicsTemplate->GetNumConfigs())
        shape = controller->GetCurrentShape();
    const ePhysicsControllerConfig* config = physicsTemplate->GetConfig(shape);
    return config && config->IsA(eSimulatedBipedControllerConfig::Type()) &&
           static_cast<const eSimulatedBipedControllerConfig*>(config)->IsWallWalkEnabled();
}

// The support mask's default: the character template's wall-walk mask.
uint32_t DefaultSupportMask(const eSimulatedBipedController& biped)
{
    // Without a character template the default is 0, so a mask of 0 is then sent as default and
    // another value in full. Writer and reader both call this, which keeps the meaning of the
    // default flag alike.
    const ePhysicsControllerTemplate* physicsTemplate = biped.m_pTemplate;
    return physicsTemplate && physicsTemplate->IsA(eSimulatedBipedControllerTemplate::Type())
               ? static_cast<const eSimulatedBipedControllerTemplate*>(physicsTemplate)->m_wallWalkMask
               : 0;
}

// The controller's group as read.
struct GroupRecord
{
    // When false, nothing else of the group follows. A mask counts just when its default flag is
    // false; the flag is needed because 0 can be a real mask.
    bool hasBiped = false;
    bool collisionDefault = true, ignoreDefault = true, supportDefault = true;
    unsigned collisionMask = 0, ignoreMask = 0, supportMask = 0;
    bool hasGravity = false;
    float gravityHeading = 0.0f, gravityPitch = 0.0f, resetTimer = 0.0f;

    // The order mirrors the write branch of Replicate. The record itself does not tell whether it
    // is save data, so memoryCard must be what it was when the group was written, or the three
    // floats would be missed or read from what comes after.
    void Read(cInStream& in, bool memoryCard)
    {
        in.Read(hasBiped);
        if (!hasBiped)
            return;
        ReadMask(in, collisionDefault, collisionMask);
        ReadMask(in, ignoreDefault, ignoreMask);
        ReadMask(in, supportDefault, supportMask);
        hasGravity = memoryCard;
        if (memoryCard)
        {
            in.Read(gravityHeading, true);
            in.Read(gravityPitch, true);
            in.Read(resetTimer, true);
        }
    }
    static void ReadMask(cInStream& in, bool& isDefault, unsigned& mask)
    {
        in.Read(isDefault);
        if (!isDefault)
            in.Read(mask, 32, true);
    }
    bool IsFinite() const
    {
        return !hasGravity || (std::isfinite(gravityHeading) && std::isfinite(gravityPitch) && std::isfinite(resetTimer));
    }
};

// A mask equal to the template's costs the flag alone: 0x5 against 0x5 sends true, 0x7 against 0x5
// sends false and 32 bits. The reader takes a default from its own template, so both sides need
// the same one to end with the same mask.
void WriteMask(cOutStream& out, unsigned mask, unsigned templateMask)
{
    const bool isDefault = mask == templateMask;
    out.Write(isDefault);
    if (!isDefault)
        out.Write(mask, 32, true);
}

// The network record as read. wallWalks tells whether the reading side's
// physics controller walks on walls once it has the shape read.
struct BipedNetRecord
{
    int shape = 0;
    bool gravity = false, upMotion = false, localHPR = false;
    mVec3 position{0.0f, 0.0f, 0.0f};
    mVec3 hpr{0.0f, 0.0f, 0.0f};
    float speedScaleTarget = 0.0f, verticalSpeedScaleTarget = 0.0f;
    bool hasMoveDirection = false;
    float moveHeading = 0.0f, movePitch = 0.0f;
    bool hasWallGravity = false, resetTimer = false;
    float gravityHeading = 0.0f, gravityPitch = 0.0f;

    // Field order and conditions must match WriteNetMovement step for step, because the stream
    // carries no field marks. reader may be null, which means no wall-walk gravity.
    void Read(cInStream& in, bool full, const ePhysicsController* reader)
    {
        in.Read(shape, kBipedShapeBits, true);
        in.Read(gravity);
        in.Read(upMotion);
        in.Read(position.x, kBipedPositionInt, kBipedPositionFrac, true);
        in.Read(position.y, kBipedPositionInt, kBipedPositionFrac, true);
        in.Read(position.z, kBipedPositionInt, kBipedPositionFrac, true);
        in.Read(localHPR);
        in.Read(hpr.x, kBipedAngleInt, kBipedAngleFrac, true);
        // A full record carries the whole orientation. A partial one carries the heading, and the
        // pitch when the desire is local; roll then stays 0.
        if (full)
        {
            in.Read(hpr.y, kBipedAngleInt, kBipedAngleFrac, true);
            in.Read(hpr.z, kBipedAngleInt, kBipedAngleFrac, true);
        }
        else if (localHPR)
        {
            in.Read(hpr.y, kBipedAngleInt, kBipedAngleFrac, true);
        }
        in.Read(speedScaleTarget, kScaleInt, kScaleFrac, true);
        in.Read(verticalSpeedScaleTarget, kScaleInt, kScaleFrac, true);
        // Tested on the value received, which can be 0 after rounding though the sender's was not;
        // the writer applies the same test through AsTransmitted.
        hasMoveDirection = speedScaleTarget != 0.0f;
        if (hasMoveDirection)
        {
            in.Read(moveHeading, kBipedAngleInt, kBipedAngleFrac, true);
            in.Read(movePitch, kBipedAngleInt, kBipedAngleFrac, true);
        }
        // Needs the shape read above: the controller still has its old shape here, and is asked
        // about the one it is going to have.
        hasWallGravity = WallWalksWithShape(reader, shape);
        if (hasWallGravity)
        {
            in.Read(gravityHeading, kBipedAngleInt, kBipedAngleFrac, true);
            in.Read(gravityPitch, kBipedAngleInt, kBipedAngleFrac, true);
            in.Read(resetTimer);
        }
    }
};

// The save-data record as read.
struct BipedMemCardRecord
{
    // One slot per sub-object index. A slot without a body is still kept, with present false, so
    // slot j in the save stays sub-object j on loading.
    struct Body
    {
        bool present = false;
        mVec3 position, right, forward, up, linear, angular;
    };
    mOCS pose = mOCS::Identity();
    float speedScaleTarget = 0.0f, verticalSpeedScaleTarget = 0.0f;
    float moveHeading = 0.0f, movePitch = 0.0f;
    mVec3 desiredHPR{0.0f, 0.0f, 0.0f};
    bool localHPR = false, gravity = false, upMotion = false, asleep = false;
    int shape = 0;
    unsigned count = 0;
    Body bodies[kMaxSavedBodies];

    void Read(cInStream& in)
    {
        pose.position = ReadVector(in);
        pose.basis.right = ReadVector(in);
        pose.basis.forward = ReadVector(in);
        pose.basis.up = ReadVector(in);
        in.Read(speedScaleTarget, true);
        in.Read(verticalSpeedScaleTarget, true);
        in.Read(moveHeading, true);
        in.Read(movePitch, true);
        in.Read(desiredHPR.x, true);
        in.Read(desiredHPR.y, true);
        in.Read(desiredHPR.z, true);
        in.Read(localHPR);
        in.Read(gravity);
        in.Read(upMotion);
        in.Read(shape, kBipedShapeBits, true);
        in.Read(count, kBodyCountBits, true);
        // The short form of a compact count stands for 0x01000000, which no
        // writer of this field sends: the stream is corrupt.
        if (count > static_cast<unsigned>(kMaxSavedBodies))
        {
            // Forcing the stream to its end with overrun set makes ReadMemCardMovement refuse the
            // whole record, and the count of 0 keeps the body loops from running.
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
            body.position = ReadVector(in);
            body.right = ReadVector(in);
            body.forward = ReadVector(in);
            body.up = ReadVector(in);
            body.linear = ReadVector(in);
            body.angular = ReadVector(in);
        }
    }
    bool IsFinite() const
    {
        if (!::IsFiniteVector(pose.position) || !::IsFiniteVector(pose.basis.right) || !::IsFiniteVector(pose.basis.forward) ||
            !::IsFiniteVector(pose.basis.up) || !::IsFiniteVector(desiredHPR) || !std::isfinite(speedScaleTarget) ||
            !std::isfinite(verticalSpeedScaleTarget) || !std::isfinite(moveHeading) || !std::isfinite(movePitch))
            return false;
        // count is at most 63 here, as Read has seen to. Slots without a body are skipped, since
        // their vectors were not read.
        for (unsigned j = 0; j < count; ++j)
        {
            const Body& b = bodies[j];
            if (b.present && (!::IsFiniteVector(b.position) || !::IsFiniteVector(b.right) || !::IsFiniteVector(b.forward) ||
                              !::IsFiniteVector(b.up) || !::IsFiniteVector(b.linear) || !::IsFiniteVector(b.angular)))
                return false;
        }
        return true;
    }
};

// Body j's rigid-body state when the physics controller has it and the
// state is the controller's own.
eRigidBodyState* OwnBody(ePhysicsController* controller, int j)
{
    // GetState is reached after the type and the index were checked. The last test compares the
    // body's controller with this one, so a body that belongs to another controller is neither
    // saved nor overwritten; writer and reader both go through here.
    if (!controller || !controller->IsA(eSimulatedController::Type()) || j < 0 || j >= controller->GetNumSubObjects())
        return nullptr;
    const eSimulatedState* state = static_cast<eSimulatedController*>(controller)->GetState(j);
    eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
    return body && body->m_pController == controller ? body : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// The controller's group

void gcBipedController::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    // Looked up by type and not as the current controller, so the group is replicated even while
    // another physics controller is in use on the model.
    eSimulatedBipedController* biped =
        model ? AsBiped(model->GetPhysicsControllerByType(eSimulatedBipedController::Type())) : nullptr;
    const bool memoryCard = visitor->IsMemoryCardOp();
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_replicationGroup, 1);
        if (!out)
            return;
        out->Write(biped != nullptr);
        if (biped)
        {
            // When it is null, the complement of the mask is passed as the default: a value never
            // equals its own complement, so the mask goes out in full. The support mask uses
            // DefaultSupportMask instead.
            const ePhysicsControllerTemplate* physicsTemplate = biped->m_pTemplate;
            // Without a template no mask counts as its default.
            WriteMask(*out, biped->GetCollisionMask(),
                      physicsTemplate ? physicsTemplate->m_collisionMask : ~biped->GetCollisionMask());
            WriteMask(*out, biped->GetIgnoreMask(),
                      physicsTemplate ? physicsTemplate->m_ignoreMask : ~biped->GetIgnoreMask());
            WriteMask(*out, biped->m_wallWalkMask, DefaultSupportMask(*biped));
            if (memoryCard)
            {
                // The direction goes out as two angles, and the reader builds it again with
                // ReplicatedDirection. Network data leaves these three values out, and GroupRecord
                // reads them under the same condition.
                mVec3 down;
                biped->GetGravityDirection(&down);
                out->Write(HeadingOf(down), true);
                out->Write(PitchOf(down), true);
                out->Write(biped->m_wallReleaseRamp, true);
            }
        }
        visitor->EndWrite();
        return;
    }
    if (!visitor->IsReadOp())
        return;
    cInStream* in = visitor->BeginRead(&m_replicationGroup);
    if (!in)
        return;
    // The group is parsed in full even when there is no controller to take it, which moves the
    // stream past it. EndRead is reached from here whatever the outcome.
    GroupRecord record;
    record.Read(*in, memoryCard);
    // Values for a side without a character physics controller are dropped.
    if (!in->HasOverrun() && record.hasBiped && biped && record.IsFinite())
    {
        const ePhysicsControllerTemplate* physicsTemplate = biped->m_pTemplate;
        // A mask sent as default is set to this side's template mask, which also replaces a
        // special mask set earlier. Without a template the present mask stays.
        if (!record.collisionDefault)
            biped->SetCollisionMask(record.collisionMask);
        else if (physicsTemplate)
            biped->SetCollisionMask(physicsTemplate->m_collisionMask);
        if (!record.ignoreDefault)
            biped->SetIgnoreMask(record.ignoreMask);
        else if (physicsTemplate)
            biped->SetIgnoreMask(physicsTemplate->m_ignoreMask);
        biped->m_wallWalkMask = record.supportDefault ? DefaultSupportMask(*biped) : record.supportMask;
        if (record.hasGravity)
        {
            biped->SetGravityDirection(ReplicatedDirection(record.gravityHeading, record.gravityPitch));
            biped->m_wallReleaseRamp = record.resetTimer;
        }
    }
    visitor->EndRead();
}

// ---------------------------------------------------------------------------
// The movement record

void gcBipedController::WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const
{
    // The network form wins if both flags are set, and with neither nothing is written.
    // ReadMovement and SkipMovement choose in the same order, which keeps the three in step.
    if (network)
        WriteNetMovement(out, full);
    else if (memoryCard)
        WriteMemCardMovement(out);
}

void gcBipedController::ReadMovement(cInStream& in, bool memoryCard, bool network, bool full)
{
    if (network)
        ReadNetMovement(in, full);
    else if (memoryCard)
        ReadMemCardMovement(in);
}

void gcBipedController::SkipMovement(cInStream& in, bool memoryCard, bool network, bool full) const
{
    // The readers return before touching the stream when there is no common state, and the writers
    // write nothing then; skipping has to do the same.
    const gcEntity* entity = GetEntity();
    if (!entity || !entity->GetCommonControllerState())
        return;
    if (network)
    {
        // The record is read after the entity has selected this controller,
        // which installs the character physics controller on a model that
        // has physics controllers.
        const eDynamicModel* model = entity->GetModel();
        const ePhysicsController* reader = GetCurrentPhysicsController();
        // The choice of controller decides whether wall-walk gravity is expected. While this is
        // not the primary controller yet, the physics controller that selection would install is
        // asked in place of the current one.
        if (entity->GetPrimaryController() != this && model && ModelHasPhysicsControllers())
            reader = model->GetPhysicsControllerByType(eSimulatedBipedController::Type());
        // The same record type as in ReadNetMovement parses the bits and is then dropped, so the
        // two cannot drift apart.
        BipedNetRecord record;
        record.Read(in, full, reader);
    }
    else if (memoryCard)
    {
        BipedMemCardRecord record;
        record.Read(in);
    }
}

void gcBipedController::WriteNetMovement(cOutStream& out, bool full) const
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    // Shape and gravity belong to a physics controller of whatever type; up motion and wall-walk
    // gravity need a character one. A missing controller is sent as 0 or false, so these first
    // fields keep their layout.
    const ePhysicsController* current = GetCurrentPhysicsController();
    const eSimulatedBipedController* biped = GetBipedPhysicsController();
    out.Write(current ? current->GetCurrentShape() : 0, kBipedShapeBits, true);
    out.Write(current && current->m_bGravityEnabled);
    out.Write(biped && biped->IsUpMotionEnabled());
    const mOCS& frame = entity->GetLocalToWorld();
    out.Write(frame.position.x, kBipedPositionInt, kBipedPositionFrac, true);
    out.Write(frame.position.y, kBipedPositionInt, kBipedPositionFrac, true);
    out.Write(frame.position.z, kBipedPositionInt, kBipedPositionFrac, true);
    const bool localHPR = state->IsUsingDesiredLocalHPR();
    out.Write(localHPR);
    if (full)
    {
        // A full record sends the orientation the entity has, for the snap on the other side; a
        // partial one sends the desired world angles, which become the receiver's desire.
        mVec3 hpr;
        frame.basis.GetHPR(&hpr);
        out.Write(hpr.x, kBipedAngleInt, kBipedAngleFrac, true);
        out.Write(hpr.y, kBipedAngleInt, kBipedAngleFrac, true);
        out.Write(hpr.z, kBipedAngleInt, kBipedAngleFrac, true);
    }
    else
    {
        out.Write(state->m_desiredWorldHPR.x, kBipedAngleInt, kBipedAngleFrac, true);
        if (localHPR)
            out.Write(state->m_desiredWorldHPR.y, kBipedAngleInt, kBipedAngleFrac, true);
    }
    out.Write(state->m_speedScaleTarget, kScaleInt, kScaleFrac, true);
    out.Write(state->m_verticalSpeedScaleTarget, kScaleInt, kScaleFrac, true);
    // The reader tests the value it receives.
    if (AsTransmitted(out, state->m_speedScaleTarget, kScaleInt, kScaleFrac) != 0.0f)
    {
        // Left out when the speed target arrives as 0: a target of 0.001 is received as 0, and a
        // direction written after it would be taken for the fields that follow.
        out.Write(state->m_desiredMoveHeading, kBipedAngleInt, kBipedAngleFrac, true);
        out.Write(state->m_desiredMovePitch, kBipedAngleInt, kBipedAngleFrac, true);
    }
    if (biped && biped->IsWallWalkEnabled())
    {
        mVec3 down;
        biped->GetGravityDirection(&down);
        out.Write(HeadingOf(down), kBipedAngleInt, kBipedAngleFrac, true);
        out.Write(PitchOf(down), kBipedAngleInt, kBipedAngleFrac, true);
        // Just the fact that the ramp is zero is sent. On true the reader zeroes its own; on false
        // it leaves its own as it is.
        out.Write(biped->m_wallReleaseRamp == 0.0f);
    }
}

void gcBipedController::ReadNetMovement(cInStream& in, bool full)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    ePhysicsController* current = GetCurrentPhysicsController();
    BipedNetRecord record;
    record.Read(in, full, current);
    if (in.HasOverrun())
        return;

    if (current)
    {
        current->ChangeShape(record.shape, mVec3(0.0f, 0.0f, 0.0f), false);
        current->m_bGravityEnabled = record.gravity;
    }
    if (eSimulatedBipedController* biped = GetBipedPhysicsController())
        biped->EnableUpMotion(record.upMotion);
    // Sent position minus present one: 10.5 against 10 leaves 0.5 for Move to work off over 3
    // moves. On a remote character an error longer than 3 is snapped there instead.
    state->m_positionCorrection.Sub(record.position, entity->GetLocalToWorld().position);
    state->m_flags = record.localHPR ? (state->m_flags | gcEntityControllerCommonState::kDesiredHPRLocal)
                                     : (state->m_flags & ~gcEntityControllerCommonState::kDesiredHPRLocal);
    if (full)
    {
        mOCS pose = mOCS::Identity();
        pose.position = record.position;
        pose.basis.SetHPR(record.hpr);
        entity->SnapTo(pose, true, false);
    }
    else
    {
        // A partial update does not move the entity itself: it sets the desire and restarts the
        // correction steps, so the error just computed replaces what was left of the last one.
        state->m_desiredWorldHPR = mVec3(record.hpr.x, record.hpr.y, 0.0f);
        state->m_correctionSteps = kCorrectionSteps;
    }
    state->m_speedScaleTarget = record.speedScaleTarget;
    state->m_verticalSpeedScaleTarget = record.verticalSpeedScaleTarget;
    if (record.hasMoveDirection)
    {
        state->m_desiredMoveHeading = record.moveHeading;
        state->m_desiredMovePitch = record.movePitch;
    }
    if (record.hasWallGravity)
    {
        // The shape read is in place: the same physics controller walks on
        // walls now.
        if (eSimulatedBipedController* biped = GetBipedPhysicsController())
        {
            biped->SetGravityDirection(ReplicatedDirection(record.gravityHeading, record.gravityPitch));
            if (record.resetTimer)
                biped->m_wallReleaseRamp = 0.0f;
        }
    }
}

void gcBipedController::WriteMemCardMovement(cOutStream& out) const
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    const mOCS& frame = entity->GetLocalToWorld();
    WriteVector(out, frame.position);
    WriteVector(out, frame.basis.right);
    WriteVector(out, frame.basis.forward);
    WriteVector(out, frame.basis.up);
    out.Write(state->m_speedScaleTarget, true);
    out.Write(state->m_verticalSpeedScaleTarget, true);
    out.Write(state->m_desiredMoveHeading, true);
    out.Write(state->m_desiredMovePitch, true);
    out.Write(state->m_desiredWorldHPR.x, true);
    out.Write(state->m_desiredWorldHPR.y, true);
    out.Write(state->m_desiredWorldHPR.z, true);
    ePhysicsController* current = GetCurrentPhysicsController();
    const eSimulatedBipedController* biped = GetBipedPhysicsController();
    out.Write(state->IsUsingDesiredLocalHPR());
    out.Write(current && current->m_bGravityEnabled);
    out.Write(biped && biped->IsUpMotionEnabled());
    out.Write(current ? current->GetCurrentShape() : 0, kBipedShapeBits, true);
    // Clamped to what 6 bits hold: a controller with 70 sub-objects saves the first 63. Without a
    // controller the count is 0 and no body follows.
    int count = current ? current->GetNumSubObjects() : 0;
    count = count < 0 ? 0 : (count > kMaxSavedBodies ? kMaxSavedBodies : count);
    out.Write(static_cast<unsigned>(count), kBodyCountBits, true);
    const bool simulated = current && current->IsA(eSimulatedController::Type());
    out.Write(simulated && static_cast<const eSimulatedController*>(current)->IsSleeping());
    for (int j = 0; j < count; ++j)
    {
        // A slot that holds no body of this controller's own costs its flag alone; a present one
        // adds six vectors, 72 bytes.
        const eRigidBodyState* body = OwnBody(current, j);
        out.Write(body != nullptr);
        if (!body)
            continue;
        const mOCS& bodyFrame = body->GetLocalToWorld();
        WriteVector(out, bodyFrame.position);
        WriteVector(out, bodyFrame.basis.right);
        WriteVector(out, bodyFrame.basis.forward);
        WriteVector(out, bodyFrame.basis.up);
        WriteVector(out, body->m_linearVelocity);
        WriteVector(out, body->m_angularVelocity);
    }
}

void gcBipedController::ReadMemCardMovement(cInStream& in)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    BipedMemCardRecord record;
    record.Read(in);
    // Both tests come before the first change. A NaN let through would spread from the pose into
    // the physics state.
    if (in.HasOverrun() || !record.IsFinite())
        return;

    entity->SnapTo(record.pose, true, false);
    state->m_speedScaleTarget = record.speedScaleTarget;
    state->m_verticalSpeedScaleTarget = record.verticalSpeedScaleTarget;
    state->m_desiredMoveHeading = record.moveHeading;
    state->m_desiredMovePitch = record.movePitch;
    state->m_desiredWorldHPR = record.desiredHPR;
    state->m_flags = record.localHPR ? (state->m_flags | gcEntityControllerCommonState::kDesiredHPRLocal)
                                     : (state->m_flags & ~gcEntityControllerCommonState::kDesiredHPRLocal);
    ePhysicsController* current = GetCurrentPhysicsController();
    if (!current)
        return;
    current->m_bGravityEnabled = record.gravity;
    if (eSimulatedBipedController* biped = GetBipedPhysicsController())
        biped->EnableUpMotion(record.upMotion);
    // Shape and sleep state come before the bodies, so that the saved frames and velocities are
    // written last and stand.
    current->ChangeShape(record.shape, mVec3(0.0f, 0.0f, 0.0f), false);
    current->ForceSleepState(record.asleep, true);
    // The save may come from a controller of more bodies: those past this
    // controller's, and any state that is not its own, are not written.
    for (unsigned j = 0; j < record.count; ++j)
    {
        const BipedMemCardRecord::Body& saved = record.bodies[j];
        eRigidBodyState* body = saved.present ? OwnBody(current, static_cast<int>(j)) : nullptr;
        if (!body)
            continue;
        body->m_frame.position = saved.position;
        body->m_frame.basis = mBasis(saved.right, saved.forward, saved.up);
        body->m_linearVelocity = saved.linear;
        body->m_angularVelocity = saved.angular;
        // Comes after the four assignments, so it works from the restored frame and velocities.
        body->Update(false);
        body->SetFlagsOnOff(0, eRigidBodyState::kFlagForcedWakeOnly);
    }
}
