/*
 * Creates an entity from a template, then places it in one of five ways. Evaluate makes the entity
 * and hands it to a placement method; four of these work out a frame and pass it to SpawnFrom,
 * while SpawnOnEntity attaches the entity and ends there. SpawnFrom settles position, aim, spread
 * and limits before it touches the entity, so its failures leave only an unplaced entity for
 * Evaluate to put on the destroy list. Headings and pitches are in degrees throughout, with
 * heading 0 along +y and positive headings turning towards -x.
 */
#include "game/action/gcDoEntitySpawn.h"

#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcEvent.h"
#include "math/mOCS.h"

#include <cmath>

C_REFLECTED_TYPE(gcDoEntitySpawn, "Entity Spawn", 0xE0, &gcDoEntitySpawn::New, nullptr, nullptr, 0)

namespace
{
// Degrees and radians in single precision, as the launch has always used them.
constexpr float kRadToDeg = 57.2957802f;
constexpr float kDegToRad = 0.0174532924f;
// A random word as a fraction: slightly below 2^-32, so that every word
// gives 0 <= u < 1.
constexpr float kWordToUnit = 2.32830602e-10f;

// A heading difference brought once into [-180, 180].
float WrapOnce(float d)
{
    // One turn at most is removed: 190 becomes -170 and -190 becomes 170, but 725 becomes 365 and
    // stays outside the range.
    if (std::fabs(d) > 180.0f)
        d = d >= 0.0f ? d - 360.0f : d + 360.0f;
    return d;
}

// The heading and pitch of a direction; 0 and 0 for a direction that has
// none (zero, or one that does not normalise to a finite unit vector).
void AnglesOf(const mVec3& direction, float* heading, float* pitch)
{
    *heading = 0.0f;
    *pitch = 0.0f;
    mVec3 unit = direction;
    const float lengthSquared = unit.LengthSquared();
    // Also catches a vector so short that its square underflows to zero, and one so long that it
    // overflows.
    if (lengthSquared == 0.0f || !std::isfinite(lengthSquared))
        return;
    unit.Scale(1.0f / std::sqrt(lengthSquared));
    if (!std::isfinite(unit.x) || !std::isfinite(unit.y) || !std::isfinite(unit.z))
        return;
    // Heading 0 is +y: direction (-1, 0, 0) gives 90 and (1, 0, 0) gives -90. SpawnFrom turns
    // angles back into a velocity by the same convention, so the two must change together.
    float h = std::atan2(-unit.x, unit.y) * kRadToDeg;
    // Straight back can come out as -180 or 180 depending on the sign of a zero x; folding -180 up
    // leaves one value for it.
    if (h <= -180.0f)
        h += 360.0f;
    // Rounding can leave z just beyond 1, where asin would give NaN.
    const float z = unit.z < -1.0f ? -1.0f : (unit.z > 1.0f ? 1.0f : unit.z);
    *heading = h;
    *pitch = std::asin(z) * kRadToDeg;
}

// Keeps an angle within limit of its base: d is the difference, wrapped
// when wrap is set. False when fail is set and the difference lies outside.
bool ApplyLimit(float base, float limit, bool wrap, bool fail, float* angle)
{
    // With base 170, limit 30 and angle -150, the difference -320 wraps to 40. That fails when
    // fail is set; otherwise it is cut to 30 and the angle becomes 200, which is not wrapped
    // again.
    float d = *angle - base;
    if (wrap)
        d = WrapOnce(d);
    // Leaves before the angle is written, so a failed limit does not change it.
    if (fail && std::fabs(d) > limit)
        return false;
    if (d <= -limit)
        d = -limit;
    else if (d >= limit)
        d = limit;
    *angle = base + d;
    return true;
}
} // namespace

template <int I>
constexpr gcNodeMember gcDoEntitySpawn::OffsetField(uint8_t firstVersion)
{
    using tTraits = gcNodeFrame::Traits<gcDesiredValue>;
    // A pointer to member cannot name one element of an array, so the entry is built by hand with
    // OffsetAt as its accessor. The last version, 31, lies beyond the newest record version in the
    // table, which leaves the field open-ended.
    return {tTraits::kKind, firstVersion, 31, false, &OffsetAt<I>, &tTraits::kOps, tTraits::kType};
}

constexpr gcNodeMember gcDoEntitySpawn::LeadWordField()
{
    // Covers versions 15 to 19 and writes the same flag as the byte entry that starts at 20, so
    // exactly one of the two applies to a given record.
    return {gcNodeMemberKind::kPlain,
            15,
            19,
            false,
            &gcNodeFrame::MemberOf<&gcDoEntitySpawn::m_bLeadTarget>::At,
            &kLeadWordOps,
            nullptr};
}

// Record order; the lead flag is stored twice over the versions (a word
// before 20, a byte from 20), and the forward offset comes long before the
// right and up ones.
constinit const gcNodeMember gcDoEntitySpawn::s_members[] = {
    gcNodeField<&gcDoEntitySpawn::m_template>(),
    gcNodeField<&gcDoEntitySpawn::m_startStateMachine>(18),
    gcNodeField<&gcDoEntitySpawn::m_startState>(18),
    gcNodeField<&gcDoEntitySpawn::m_nPlacement>(),
    gcNodeField<&gcDoEntitySpawn::m_point>(),
    gcNodeField<&gcDoEntitySpawn::m_sourceEntity>(),
    gcEntityAction::NameField<&gcDoEntitySpawn::m_sourceNode>(),
    gcNodeField<&gcDoEntitySpawn::m_sourceNodeIndex>(),
    gcNodeField<&gcDoEntitySpawn::m_speed>(),
    gcNodeField<&gcDoEntitySpawn::m_aimEntity>(),
    gcEntityAction::NameField<&gcDoEntitySpawn::m_aimNode>(),
    gcNodeField<&gcDoEntitySpawn::m_aimNodeIndex>(),
    gcNodeField<&gcDoEntitySpawn::m_headingLimit>(),
    gcNodeField<&gcDoEntitySpawn::m_pitchLimit>(),
    gcNodeField<&gcDoEntitySpawn::m_bFailOutsideLimits>(),
    gcNodeField<&gcDoEntitySpawn::m_bActivate>(),
    gcNodeField<&gcDoEntitySpawn::m_bStoreInSlot>(),
    gcNodeField<&gcDoEntitySpawn::m_nSlot>(),
    gcNodeField<&gcDoEntitySpawn::m_headingSpread>(),
    gcNodeField<&gcDoEntitySpawn::m_pitchSpread>(),
    LeadWordField(),
    gcNodeField<&gcDoEntitySpawn::m_lobGravityScale>(),
    gcNodeField<&gcDoEntitySpawn::m_headingOffset>(),
    gcNodeField<&gcDoEntitySpawn::m_pitchOffset>(),
    gcNodeField<&gcDoEntitySpawn::m_rollOffset>(),
    gcNodeField<&gcDoEntitySpawn::m_nAimMode>(),
    gcNodeField<&gcDoEntitySpawn::m_aimPoint>(),
    gcNodeField<&gcDoEntitySpawn::m_bLobHighArc>(),
    gcNodeField<&gcDoEntitySpawn::m_bLobFixedTime>(),
    gcEntityAction::SkippedOperand(15, 17),
    gcNodeField<&gcDoEntitySpawn::m_heading>(),
    gcNodeField<&gcDoEntitySpawn::m_pitch>(),
    gcNodeField<&gcDoEntitySpawn::m_roll>(17),
    gcNodeField<&gcDoEntitySpawn::m_frameHeading>(17),
    gcNodeField<&gcDoEntitySpawn::m_framePitch>(17),
    gcNodeField<&gcDoEntitySpawn::m_fadeInTime>(),
    OffsetField<1>(15),
    gcNodeField<&gcDoEntitySpawn::m_bAddSnapHeight>(16),
    gcEntityAction::SkippedByte(19, 20),
    gcNodeField<&gcDoEntitySpawn::m_nSpawnOrientation>(20),
    OffsetField<0>(20),
    OffsetField<2>(20),
    gcNodeField<&gcDoEntitySpawn::m_frameRoll>(20),
    gcNodeField<&gcDoEntitySpawn::m_bLeadTarget>(20),
    gcNodeField<&gcDoEntitySpawn::m_camera>(20),
    gcNodeField<&gcDoEntitySpawn::m_inheritVelocity>(22),
};
// The walk follows the members' declaration order.
constinit const uint8_t kSpawnWalkOrder[] = {0,  1,  2,  3,  4,  44, 5,  6,  8,  45, 9,  10, 11, 12, 13, 7,
                                             14, 15, 16, 27, 28, 37, 17, 18, 19, 21, 22, 23, 24, 25, 26, 30,
                                             31, 32, 33, 34, 42, 35, 40, 36, 41, 43, 39, 20, 29, 38};
// Checks the length only, not that each index occurs once. The numbers are positions in s_members:
// 44, the camera, comes right after 4, the point. Inserting a member in the middle of the table
// shifts every later index here.
static_assert(sizeof kSpawnWalkOrder == sizeof gcDoEntitySpawn::s_members / sizeof gcDoEntitySpawn::s_members[0]);
constinit const gcNodeDescription gcDoEntitySpawn::s_frame =
    gcNodeDescribe(gcNodeVersions(15, 22), gcDoEntitySpawn::s_members, kSpawnWalkOrder);
GC_NODE_FRAME_DEFINE(gcDoEntitySpawn, gcAction)

gcDoEntitySpawn::gcDoEntitySpawn(cBase* owner)
    : gcAction(owner), m_template(this), m_point(this), m_camera(this), m_sourceEntity(this), m_speed(this),
      m_inheritVelocity(this), m_aimEntity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kNone)),
      m_aimNodeIndex(this), m_headingLimit(this), m_pitchLimit(this), m_sourceNodeIndex(this), m_headingSpread(this),
      m_pitchSpread(this), m_lobGravityScale(this), m_headingOffset(this), m_pitchOffset(this), m_rollOffset(this),
      m_aimPoint(this), m_heading(this), m_pitch(this), m_roll(this), m_frameHeading(this), m_framePitch(this),
      m_frameRoll(this), m_fadeInTime(this), m_offset{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)}
{
}

bool gcDoEntitySpawn::ReadLeadWord(void* member, cReadBlock& block, cMemPool*)
{
    uint32_t word = 0;
    // Any non-zero word counts as true. The flag is written even when the read fails; the result
    // alone reports the failure.
    const bool ok = block.Read(word);
    *static_cast<bool*>(member) = word != 0;
    return ok;
}

void gcDoEntitySpawn::CopyFlag(void* member, const void* source)
{
    *static_cast<bool*>(member) = *static_cast<const bool*>(source);
}

gcStatePair gcDoEntitySpawn::GetStartState() const
{
    gcStatePair state;
    state.GetOwnerHandle() = m_startStateMachine;
    state.SetSubHandle(m_startState);
    return state;
}

bool gcDoEntitySpawn::GetNode(cName* out, const cName& name, const gcDesiredValue& index) const
{
    return gcEntityAction::BuildNodeName(out, name, index);
}

void gcDoEntitySpawn::StoreInSlot(gcEntity* entity) const
{
    // Evaluate calls this on every way out, so a failed spawn overwrites the slot with null and a
    // script does not find the entity of an earlier spawn there.
    if (m_bStoreInSlot)
        gcEntityAction::SetSlot(gcEvent::GetCurStackData(), m_nSlot, entity);
}

float gcDoEntitySpawn::Evaluate() const
{
    const gcEntityTemplate* entityTemplate = m_template.Get(true);
    if (!entityTemplate)
    {
        StoreInSlot(nullptr);
        return 0.0f;
    }
    // A missing source does not stop the creation; only the two modes that place the entity
    // relative to it, kOnEntity and kFromEntity, resolve it again and fail without it.
    gcEntity* source = m_sourceEntity.Get(true);
    gcEntity* entity =
        entityTemplate->CreateDynamicInstance(cGUID(), GetStartState(), -1, cHandleT<gcEntity>(source));
    if (!entity)
    {
        StoreInSlot(nullptr);
        return 0.0f;
    }
    entity->FadeIn(gcEntityAction::GetTicks(m_fadeInTime), true);

    // Stays false for a mode not listed, so the new entity is then discarded like any other failed
    // placement.
    bool placed = false;
    switch (m_nPlacement)
    {
    case kAtEventLocation:
        placed = SpawnAtEventLocation(entity);
        break;
    case kAtPoint:
        placed = SpawnAtPoint(entity);
        break;
    case kOnEntity:
        placed = SpawnOnEntity(entity);
        break;
    case kFromEntity:
        placed = SpawnFromEntity(entity);
        break;
    case kAtCamera:
        placed = SpawnAtCamera(entity);
        break;
    default:
        break;
    }
    if (!placed)
    {
        // Freed between frames: a list running on it keeps valid memory.
        gcEntity::AddToDestroyList(entity);
        StoreInSlot(nullptr);
        return 0.0f;
    }
    StoreInSlot(entity);
    return 1.0f;
}

bool gcDoEntitySpawn::SpawnAtEventLocation(gcEntity* entity) const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    if (!params || !params->m_pTransform)
        return false;
    const mOCS frame = *params->m_pTransform;
    // The zero velocity leaves nothing to inherit. A non-zero m_inheritVelocity still makes
    // SpawnFrom aim through the leading calculation.
    return SpawnFrom(entity, frame, mVec3::Zero());
}

bool gcDoEntitySpawn::SpawnAtPoint(gcEntity* entity) const
{
    const ePoint* point = m_point.Get(true);
    if (!point)
        return false;
    return SpawnFrom(entity, point->m_frame, mVec3::Zero());
}

bool gcDoEntitySpawn::SpawnAtCamera(gcEntity* entity) const
{
    const gcCamera* camera = m_camera.Get(true);
    if (!camera)
        return false;
    mOCS frame;
    // The camera's rotation and position together make the spawn frame, so an unaimed launch goes
    // where the camera looks.
    frame.basis.SetHPR(camera->GetRotation());
    frame.position = camera->GetPosition();
    return SpawnFrom(entity, frame, mVec3::Zero());
}

bool gcDoEntitySpawn::SpawnOnEntity(gcEntity* entity) const
{
    // This mode bypasses SpawnFrom, so speed, offsets, aim, spread, limits and angle overrides
    // have no effect here. Unlike SpawnFromEntity, it also accepts a source that is inactive or
    // has no model.
    gcEntity* source = m_sourceEntity.Get(true);
    if (!source)
        return false;
    // Attached whether or not the parent has the node; no launch.
    if (m_sourceNode.IsEmpty() && gcEntityAction::IsSet(m_sourceNodeIndex))
    {
        // The index is passed on as it is, even when negative; the identity transform adds no
        // offset from the parent's node.
        entity->AttachToParent(source, gcEntityAction::GetInt(m_sourceNodeIndex), mOCS::Identity(), m_bActivate);
        return true;
    }
    cName node;
    // A name and index too long for a name name no node (not the template's).
    if (GetNode(&node, m_sourceNode, m_sourceNodeIndex))
        entity->AttachToParent(source, node, mOCS::Identity(), m_bActivate);
    else
        entity->AttachToParent(source, -1, mOCS::Identity(), m_bActivate);
    return true;
}

bool gcDoEntitySpawn::FindNode(const gcEntity& entity, const cName& name, const gcDesiredValue& index,
                               const cName* fallback, bool missingFails, int* node)
{
    if (name.IsEmpty() && gcEntityAction::IsSet(index))
    {
        *node = gcEntityAction::GetInt(index);
        // The index is stored even when it is negative and the call fails.
        return *node >= 0;
    }
    cName built;
    if (!gcEntityAction::BuildNodeName(&built, name, index))
    {
        // Too long for a name: a node that is missing.
        *node = -1;
        return !missingFails;
    }
    // The fallback is used only when name and index together give nothing, so a name set on the
    // action wins over the template's.
    if (built.IsEmpty() && fallback)
        built = *fallback;
    const eDynamicModel* model = entity.GetModel();
    *node = built.IsEmpty() || !model ? -1 : model->GetSubObjectIndex(built, 0);
    // An empty name is no failure, even with missingFails: the node stays -1 and the call
    // succeeds. Only a name that was given and not found can fail here.
    return !(missingFails && !built.IsEmpty() && *node < 0);
}

bool gcDoEntitySpawn::SpawnFromEntity(gcEntity* entity) const
{
    gcEntity* source = m_sourceEntity.Get(true);
    if (!source || !source->IsActive() || !source->GetModel())
        return false;
    // The template resolved just before the entity was made from it.
    const gcEntityTemplate* entityTemplate = entity->GetTemplate().Get();
    // The node name kept by the template stands in when the action names none.
    const cName* spawnNode = entityTemplate ? &entityTemplate->GetSourceNodeName() : nullptr;
    int node = -1;
    if (!FindNode(*source, m_sourceNode, m_sourceNodeIndex, spawnNode, true, &node))
        return false;
    mOCS frame;
    source->GetModel()->GetSubObjectToWorld(node, &frame);
    // A node's axes may be scaled or skewed. Unit axes at right angles are needed for SpawnFrom to
    // read clean angles from them and to measure its offsets in world lengths.
    frame.basis.Orthonormalize();
    mVec3 velocity;
    source->GetVelocity(&velocity);
    return SpawnFrom(entity, frame, velocity);
}

bool gcDoEntitySpawn::SpawnFrom(gcEntity* entity, const mOCS& frame, const mVec3& sourceVelocity) const
{
    // Not final yet: a lob with a fixed time replaces it further down.
    float speed = m_speed.Evaluate();

    // The spawn frame, with its own angle overrides.
    mOCS spawn = frame;
    float h0 = 0.0f;
    float p0 = 0.0f;
    float r0 = 0.0f;
    spawn.basis.GetHPR(&h0, &p0, &r0);
    // Each override replaces one angle by itself; the angles left unset keep the value read from
    // the frame.
    if (gcEntityAction::IsSet(m_frameHeading))
        h0 = m_frameHeading.Evaluate();
    if (gcEntityAction::IsSet(m_framePitch))
        p0 = m_framePitch.Evaluate();
    if (gcEntityAction::IsSet(m_frameRoll))
        r0 = m_frameRoll.Evaluate();
    // The basis is rebuilt before the offsets are applied, so the overrides also swing the offsets
    // round. h0 and p0 stay in use below as the centre of the limits.
    spawn.basis.SetHPR(h0, p0, r0);

    mVec3 position;
    position.AddScaled(spawn.position, spawn.basis.right, m_offset[0].Evaluate());
    position.AddScaled(spawn.basis.forward, m_offset[1].Evaluate());
    position.AddScaled(spawn.basis.up, m_offset[2].Evaluate());
    // Raises the entity along world z, not along the up axis of a tilted spawn frame.
    if (m_bAddSnapHeight && entity->GetModel())
        position.z += entity->GetModel()->GetColliderSnapHeight();

    mVec3 inherited = mVec3::Zero();
    // A factor, not a switch: 0.5 passes on half of the source's velocity.
    const float inherit = m_inheritVelocity.Evaluate();
    if (inherit != 0.0f)
        inherited.Scale(sourceVelocity, inherit);

    // The aim.
    float h = h0;
    // Without an aim, the launch follows the spawn frame's own heading and pitch.
    float p = p0;
    if (m_nAimMode != kAimNone)
    {
        // A mode not listed keeps this target. Aimed at directly, it gives a zero direction, and
        // so heading and pitch 0 rather than those of the spawn frame.
        mVec3 target = position;
        mVec3 targetVelocity = mVec3::Zero();
        switch (m_nAimMode)
        {
        case kAimEntityNode: {
            const gcEntity* aimed = m_aimEntity.Get(true);
            if (!aimed || !aimed->IsActive() || !aimed->GetModel())
                return false;
            int node = -1;
            // With missingFails off, a node name that is not found does not stop the launch; only
            // a negative index given without a name does.
            if (!FindNode(*aimed, m_aimNode, m_aimNodeIndex, nullptr, false, &node))
                return false;
            mOCS nodeFrame;
            aimed->GetModel()->GetSubObjectToWorld(node, &nodeFrame);
            target = nodeFrame.position;
            // When only the inherited velocity calls for the leading calculation, the target is
            // taken as standing still.
            if (m_bLeadTarget)
                aimed->GetVelocity(&targetVelocity);
            break;
        }
        case kAimPoint: {
            const ePoint* point = m_aimPoint.Get(true);
            if (!point)
                return false;
            target = point->m_frame.position;
            break;
        }
        case kAimEventLocation: {
            const gcEventParams* params = gcEvent::GetCurParams();
            if (!params || !params->m_pTransform)
                return false;
            target = params->m_pTransform->position;
            break;
        }
        default:
            break;
        }

        mVec3 direction = mVec3::Zero();
        if (m_bLeadTarget || inherit != 0.0f)
        {
            // Fired relative to the inherited velocity: where the shot must
            // go in the moving frame to meet the target.
            mVec3 intercept;
            const float t =
                gcEntity::CalcLeadingPosition(position, inherited, target, targetVelocity, speed, &intercept);
            // Without a positive meeting time the direction stays zero, and AnglesOf then answers
            // heading 0 and pitch 0.
            if (t > 0.0f)
            {
                direction.Sub(intercept, position);
                // The inherited velocity is added back at the end, so its drift is taken out here.
                // For a meeting point 10 ahead along y after t = 2 and an inherited (1, 0, 0), the
                // direction is (-2, 10, 0). Fired at about 5.1 that is (-1, 5, 0), which becomes
                // (0, 5, 0) with the inherited part and arrives on time.
                direction.AddScaled(inherited, -t);
            }
        }
        else
        {
            direction.Sub(target, position);
        }
        AnglesOf(direction, &h, &p);

        const float lob = m_lobGravityScale.Evaluate();
        if (lob != 0.0f)
        {
            float lobSpeed = speed;
            // Only the pitch is replaced; the heading from AnglesOf stands. The direction still
            // has its full length, because AnglesOf normalises a copy, and so it serves as the
            // target relative to a start at zero.
            p = gcEntity::CalcLobAngle(mVec3::Zero(), direction, lobSpeed, lob, m_bLobHighArc, m_bLobFixedTime);
            // The speed handed to the lob calculation is taken back only for a fixed time;
            // otherwise the launch keeps the speed of the operand.
            if (m_bLobFixedTime)
                speed = lobSpeed;
        }
    }

    // Spread and offsets: two draws on every launch that gets here.
    const float u = static_cast<float>(cIRand()) * kWordToUnit;
    // The first draw spreads the heading and the second the pitch, even when both spreads are 0,
    // so the number of draws does not depend on the settings.
    const float v = static_cast<float>(cIRand()) * kWordToUnit;
    // 1 - 2u runs from 1 down to just above -1: with u = 0.25 and a spread of 10 the heading moves
    // by 5. The change is wrapped, not the sum, so an offset of 270 turns by -90, while heading
    // 170 plus 20 stays 190.
    h += WrapOnce(h + m_headingOffset.Evaluate() + (1.0f - 2.0f * u) * m_headingSpread.Evaluate() - h);
    p = p + m_pitchOffset.Evaluate() + (1.0f - 2.0f * v) * m_pitchSpread.Evaluate();

    // Limits about the spawn frame.
    if (gcEntityAction::IsSet(m_headingLimit) &&
        !ApplyLimit(h0, m_headingLimit.Evaluate(), true, m_bFailOutsideLimits, &h))
        return false;
    // Tested after spread and offsets, so the limits bound the final direction. Pitch differences
    // are not wrapped, unlike those of the heading. An unset limit operand leaves its angle free.
    if (gcEntityAction::IsSet(m_pitchLimit) &&
        !ApplyLimit(p0, m_pitchLimit.Evaluate(), false, m_bFailOutsideLimits, &p))
        return false;

    // Orientation.
    float H = h0;
    float P = p0;
    float R = r0;
    // Orientation 0 turns the entity along its aim with no roll. Any other value keeps the spawn
    // frame's angles, while the velocity below still follows the aim.
    if (m_nSpawnOrientation == 0)
    {
        H = h;
        P = p;
        R = 0.0f;
    }
    // The overrides are absolute angles and replace whatever was chosen above, including the
    // spread and offsets in it.
    if (gcEntityAction::IsSet(m_heading))
        H = m_heading.Evaluate();
    if (gcEntityAction::IsSet(m_pitch))
        P = m_pitch.Evaluate();
    if (gcEntityAction::IsSet(m_roll))
        R = m_roll.Evaluate();
    // Added after the override, so it applies to an overridden roll too; the heading and pitch
    // offsets went into the aim instead.
    R = R + m_rollOffset.Evaluate();

    mOCS pose;
    pose.basis.SetHPR(H, P, R);
    pose.position = position;
    // The first change to the entity in this method; every failing return comes before it. The
    // pose is set before activation, so the entity does not become active at its old place.
    entity->SnapTo(pose, false, true);
    entity->Activate(m_bActivate);

    // Velocity along the aim (the overrides turn the entity only).
    mVec3 velocity = mVec3::Zero();
    if (speed != 0.0f)
    {
        const float hr = h * kDegToRad;
        const float pr = p * kDegToRad;
        // The inverse of AnglesOf: at speed 10, heading 90 and pitch 0 give (-10, 0, 0), and
        // heading 0 with pitch 30 gives about (0, 8.66, 5).
        velocity.Set(-std::cos(pr) * std::sin(hr) * speed, std::cos(pr) * std::cos(hr) * speed, std::sin(pr) * speed);
    }
    // Added outside the speed test, so an entity with launch speed 0 still drifts along with its
    // source.
    velocity.Add(inherited);
    // A zero result makes no SetVelocity call at all.
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f)
        entity->SetVelocity(velocity);
    return true;
}
