/*
 * Computes an angle (heading, pitch or roll) from a source entity's node toward a target, or the
 * angle of gravity at the source. Evaluate builds a world vector to the target, then offsets it,
 * reverses it, bends it for a lobbed shot and finally turns it into the source's or target's frame
 * before taking the angle. That order matters, because the lob needs world positions and the full
 * distance. Roll leaves early, as it depends on the frames alone. The block readers turn the
 * single flag bytes of versions 9 to 11 into bits of m_nFlags, which version 12 stores whole.
 */
#include "game/value/gcValEntityDirection.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/render/eCamera.h"
#include "engine/world/ePoint.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/value/gcValEntityDistance.h"
#include "math/mMath.h"
#include "math/mOCS.h"

C_REFLECTED_TYPE(gcValEntityDirection, "Entity Direction", 0xF0, &gcValEntityDirection::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcValEntityDirection::s_members[] = {
    gcNodeField<&gcValEntityDirection::m_nResult>(),
    gcNodeField<&gcValEntityDirection::m_sourceEntity>(),
    gcNodeField<&gcValEntityDirection::m_targetEntity>(),
    gcEntityAction::NameField<&gcValEntityDirection::m_sourceNodeName>(),
    gcEntityAction::NameField<&gcValEntityDirection::m_targetNodeName>(),
    gcNodeField<&gcValEntityDirection::m_targetNodeNumber>(),
    gcNodeField<&gcValEntityDirection::m_nLead>(),
    gcNodeField<&gcValEntityDirection::m_projectileSpeed>(),
    gcNodeField<&gcValEntityDirection::m_gravityScale>(),
    gcNodeField<&gcValEntityDirection::m_nTargetKind>(),
    gcNodeField<&gcValEntityDirection::m_targetPoint>(),
    {gcNodeMemberKind::kPlain, 9, 11, false, &gcValEntityDirection::NodeItself,
     &gcValEntityDirection::kOldSourceFrameOps, nullptr},
    gcNodeField<&gcValEntityDirection::m_offsetAmount>(),
    {gcNodeMemberKind::kPlain, 9, 11, false, &gcValEntityDirection::NodeItself, &gcValEntityDirection::kOldHighArcOps,
     nullptr},
    {gcNodeMemberKind::kPlain, 9, 11, false, &gcValEntityDirection::NodeItself,
     &gcValEntityDirection::kOldFixedTimeOps, nullptr},
    gcNodeField<&gcValEntityDirection::m_nOffsetMode>(),
    gcNodeField<&gcValEntityDirection::m_offsetAngle>(),
    gcNodeField<&gcValEntityDirection::m_targetCamera>(10),
    gcNodeField<&gcValEntityDirection::m_sourceNodeNumber>(11),
    gcNodeField<&gcValEntityDirection::m_nFlags>(12),
};
namespace
{
// The walk: the references first, then the value operands.
constinit const uint8_t kDirectionWalk[] = {1, 2, 10, 17, 5, 7, 8, 12, 16, 18, 0, 3, 4, 6, 9, 11, 13, 14, 15, 19};
} // namespace
// Only the counts are compared. A new member needs its index added to the walk exactly once, and
// inserting one in the middle of the table shifts the indexes after it.
static_assert(sizeof kDirectionWalk ==
              sizeof gcValEntityDirection::s_members / sizeof gcValEntityDirection::s_members[0]);
constinit const gcNodeDescription gcValEntityDirection::s_frame =
    gcNodeDescribe(gcNodeVersions(9, 12), s_members, kDirectionWalk);
GC_NODE_FRAME_DEFINE(gcValEntityDirection, gcValue)

gcValEntityDirection::gcValEntityDirection(cBase* owner)
    : gcValue(owner), m_sourceEntity(this), m_targetEntity(this), m_targetNodeNumber(this), m_projectileSpeed(this),
      m_gravityScale(this), m_targetPoint(this), m_offsetAmount(this), m_offsetAngle(this), m_targetCamera(this),
      m_sourceNodeNumber(this)
{
}

namespace
{
constexpr uint32_t Bit(int bit)
{
    return 1u << bit;
}

// A flag byte of an old block that only counts when an operand is present:
// set and present sets the bit, set and absent keeps it, clear clears it.
bool ReadOperandFlag(gcValEntityDirection& self, cReadBlock& block, int bit, uint32_t* flags)
{
    // The test below looks at the gravity scale operand, so that must be loaded first; its row
    // stands ahead of both flag rows in the table.
    uint8_t value = 0;
    if (!block.Read(value))
        return false;
    if (!value)
        *flags &= ~Bit(bit);
    else if (gcEntityAction::IsSet(self.GetGravityScale()))
        *flags |= Bit(bit);
    return true;
}

bool IsZero(const mVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Heading and pitch of a unit direction; a zero one has both 0.
float Heading(const mVec3& v)
{
    // The zero test is exact, so it catches a missing direction and not merely a short one.
    return IsZero(v) ? 0.0f : v.GetH();
}
float Pitch(const mVec3& v)
{
    if (IsZero(v))
        return 0.0f;
    // Normalizing can leave z a little beyond 1 in size, outside the domain of the arc sine.
    return mASin(v.z < -1.0f ? -1.0f : (v.z > 1.0f ? 1.0f : v.z));
}
} // namespace

// The source and target frames exclude each other here: a set byte also clears the target-frame
// bit. For a roll result a set byte changes nothing, because Evaluate does not use the
// source-frame bit for roll. This needs m_nResult to be loaded already, which is the first row of
// the table.
bool gcValEntityDirection::ReadOldSourceFrame(void* node, cReadBlock& block, cMemPool*)
{
    auto& self = *static_cast<gcValEntityDirection*>(node);
    uint8_t value = 0;
    if (!block.Read(value))
        return false;
    if (!value)
        self.m_nFlags &= ~Bit(kBitSourceFrame);
    else if (self.m_nResult != kRoll)
        self.m_nFlags = (self.m_nFlags & ~Bit(kBitTargetFrame)) | Bit(kBitSourceFrame);
    return true;
}

bool gcValEntityDirection::ReadOldHighArc(void* node, cReadBlock& block, cMemPool*)
{
    auto& self = *static_cast<gcValEntityDirection*>(node);
    return ReadOperandFlag(self, block, kBitHighArc, &self.m_nFlags);
}

bool gcValEntityDirection::ReadOldFixedTime(void* node, cReadBlock& block, cMemPool*)
{
    auto& self = *static_cast<gcValEntityDirection*>(node);
    return ReadOperandFlag(self, block, kBitFixedTime, &self.m_nFlags);
}

void gcValEntityDirection::SetSourceNodeName(const char* name)
{
    // The text goes in first, because the case change works on the stored name.
    m_sourceNodeName.SetText(name);
    gcEntityAction::LowerCaseName(m_sourceNodeName);
}

void gcValEntityDirection::SetTargetNodeName(const char* name)
{
    m_targetNodeName.SetText(name);
    gcEntityAction::LowerCaseName(m_targetNodeName);
}

void gcValEntityDirection::GetNodeName(const cName& name, const gcDesiredValue& number, cName* out) const
{
    gcValEntityDistance::BuildNodeName(name, number, out);
}

float gcValEntityDirection::Evaluate() const
{
    const gcEntity* source = m_sourceEntity.Get(true);
    if (!source)
        return 0.0f;
    const int sourceNode = gcValEntityDistance::FindNode(*source, m_sourceNodeName, m_sourceNodeNumber);
    mOCS sourceFrame;
    gcValEntityDistance::NodeFrame(*source, sourceNode, &sourceFrame);

    mVec3 v(0.0f, 0.0f, 0.0f);
    // Evaluated once for two uses: leading a moving target and computing the lob.
    const float speed = m_projectileSpeed.Evaluate();
    // The target frame, where the target has one.
    mOCS targetFrame = mOCS::Identity();
    bool hasTargetFrame = false;
    switch (m_nTargetKind)
    {
    case kTargetFacing:
        // Facing is a plain direction with no target behind it, so no target frame is set and the
        // target-frame flag has no effect.
        v = sourceFrame.basis.forward;
        break;
    case kTargetEntity:
    {
        const gcEntity* target = m_targetEntity.Get(true);
        if (!target)
            return 0.0f;
        const int targetNode = gcValEntityDistance::FindNode(*target, m_targetNodeName, m_targetNodeNumber);
        if (m_nLead)
            source->GetLeadingVecToEntity(sourceNode, target, targetNode, speed, &v);
        else
            source->GetVecToEntityHelper(sourceNode, target, targetNode, &v);
        // The node's frame is fetched only when the flag asks for it. hasTargetFrame is set either
        // way, which is harmless because inTargetFrame requires the flag too.
        if (GetDirectionFlag(kBitTargetFrame))
            gcValEntityDistance::NodeFrame(*target, targetNode, &targetFrame);
        hasTargetFrame = true;
        break;
    }
    case kTargetPoint:
    {
        const ePoint* point = m_targetPoint.Get(true);
        if (!point)
            return 0.0f;
        targetFrame = point->m_frame;
        hasTargetFrame = true;
        source->GetVecToPoint(sourceNode, targetFrame.position, &v);
        break;
    }
    case kTargetEventFrame:
    {
        // A transform is available only while an event that carries one is current; at other times
        // the answer is 0.0.
        const gcEventParams* params = gcEvent::GetCurParams();
        if (!params || !params->m_pTransform)
            return 0.0f;
        targetFrame = *params->m_pTransform;
        hasTargetFrame = true;
        source->GetVecToPoint(sourceNode, targetFrame.position, &v);
        break;
    }
    case kTargetCamera:
    {
        const gcCamera* camera = m_targetCamera.Get(true);
        if (!camera)
            return 0.0f;
        targetFrame = camera->GetCamera().GetCameraToWorld();
        hasTargetFrame = true;
        source->GetVecToPoint(sourceNode, camera->GetPosition(), &v);
        break;
    }
    default:
        // An unknown kind leaves v at zero without a target frame; roll can still be answered from
        // the source alone.
        break;
    }
    const bool inTargetFrame = GetDirectionFlag(kBitTargetFrame) && hasTargetFrame;

    // Returns before the offsets, the reversal and the lob, none of which affect roll. With a
    // target frame, the source's basis is expressed relative to the target's and the roll of that
    // is taken.
    if (m_nResult == kRoll)
    {
        if (!inTargetFrame)
            return sourceFrame.basis.GetR();
        mBasis relative;
        relative.XformInv(sourceFrame.basis, targetFrame.basis);
        return relative.GetR();
    }

    if (m_nOffsetMode == kOffsetHeight)
    {
        // Raises the aim along world z, whatever way the source or target is tilted.
        v.z += m_offsetAmount.Evaluate();
    }
    else if (m_nOffsetMode == kOffsetAround)
    {
        // This mode needs the target entity even if the vector came from another target kind, and
        // even if an offset amount is given.
        const gcEntity* target = m_targetEntity.Get(true);
        if (!target)
            return 0.0f;
        float radius = 0.0f;
        // An operand that is set wins, even when it evaluates to 0 and so disables the offset; the
        // model's visual radius only stands in for an absent one.
        if (gcEntityAction::IsSet(m_offsetAmount))
            radius = m_offsetAmount.Evaluate();
        else if (const eDynamicModel* model = target->GetModel())
            radius = model->GetVisRadius();
        if (radius > 0.0f)
        {
            // Builds two axes perpendicular to the line of sight and moves the aim around a circle
            // in that plane. With v along +y, up is +z, so angle 0 shifts the aim up by the radius
            // and a quarter turn shifts it sideways by the same amount.
            mVec3 d = v;
            d.Normalize();
            mVec3 side;
            side.Cross(d, mVec3(0.0f, 0.0f, 1.0f));
            side.Normalize();
            mVec3 up;
            up.Cross(side, d);
            float s = 0.0f;
            float c = 0.0f;
            mSinCos(m_offsetAngle.Evaluate(), &s, &c);
            v.AddScaled(v, up, radius * c);
            v.AddScaled(v, side, -radius * s);
        }
    }

    // Comes after the offsets, so they are reversed too, and before the lob, which then aims at
    // the mirrored point.
    if (GetDirectionFlag(kBitReversed))
        v.Negate();
    // Keeps the full length, since the lob needs the distance to the target, while v becomes a
    // unit direction.
    const mVec3 u = v;
    v.Normalize();

    const float gravityScale = m_gravityScale.Evaluate();
    // A gravity scale of 0 means a straight shot, and v stays as it is. Otherwise only the pitch
    // is replaced and the heading toward the target is kept.
    if (gravityScale != 0.0f)
    {
        mVec3 aim;
        aim.Add(sourceFrame.position, u);
        float shotSpeed = speed;
        const float pitch = gcEntity::CalcLobAngle(sourceFrame.position, aim, shotSpeed, gravityScale,
                                                   GetDirectionFlag(kBitHighArc), GetDirectionFlag(kBitFixedTime));
        v.SetHP(Heading(v), pitch);
    }

    // The source frame wins if both flags are set. With neither, the angles are world angles.
    if (GetDirectionFlag(kBitSourceFrame))
        v.XformInv(v, sourceFrame.basis);
    else if (inTargetFrame)
        v.XformInv(v, targetFrame.basis);

    switch (m_nResult)
    {
    case kHeading:
        return Heading(v);
    case kPitch:
        return Pitch(v);
    case kGravityHeading:
    case kGravityPitch:
    {
        // Gravity is read from the source's physics and not from v, yet a target that could not be
        // resolved has already answered 0.0 above.
        const eDynamicModel* model = source->GetModel();
        const ePhysicsController* controller = model ? model->GetCurrentPhysicsController() : nullptr;
        // The type test has to precede the cast, as only a simulated controller provides a gravity
        // direction.
        if (!controller || !controller->IsA(eSimulatedController::Type()))
            return 0.0f;
        mVec3 gravity;
        static_cast<const eSimulatedController*>(controller)->GetGravityDirection(&gravity);
        // Gravity is fetched in world space after v was converted, so it needs its own turn into
        // the source frame.
        if (GetDirectionFlag(kBitSourceFrame))
            gravity.XformInv(gravity, sourceFrame.basis);
        gravity.Normalize();
        return m_nResult == kGravityHeading ? Heading(gravity) : Pitch(gravity);
    }
    default:
        return 0.0f;
    }
}
