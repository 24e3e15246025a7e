/*
 * Measures from a source entity's node to one of five target kinds and reduces the vector to a
 * single float. Evaluate resolves the source and its node first, then the target, which supplies
 * the vector and a frame for the target's axes; reversal, the change of axes and the measure
 * follow in that order. FindNode and NodeFrame turn a name and number into an index and a world
 * frame, and keep no state. The two old-byte readers fold version-7 data into m_nFlags, so
 * Evaluate knows only the flags word.
 */
#include "game/value/gcValEntityDistance.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/render/eCamera.h"
#include "engine/world/ePoint.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "math/mOCS.h"

#include <cstdio>

C_REFLECTED_TYPE(gcValEntityDistance, "Entity Distance To", 0xE5, &gcValEntityDistance::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcValEntityDistance::s_members[] = {
    gcNodeField<&gcValEntityDistance::m_sourceEntity>(),
    gcNodeField<&gcValEntityDistance::m_targetEntity>(),
    gcNodeField<&gcValEntityDistance::m_targetPoint>(),
    gcNodeField<&gcValEntityDistance::m_nTargetKind>(),
    gcEntityAction::NameField<&gcValEntityDistance::m_sourceNodeName>(),
    gcEntityAction::NameField<&gcValEntityDistance::m_targetNodeName>(),
    {gcNodeMemberKind::kPlain, 7, 7, false, &gcValEntityDistance::NodeItself, &gcValEntityDistance::kOldSquaredOps,
     nullptr},
    gcNodeField<&gcValEntityDistance::m_nMeasure>(),
    {gcNodeMemberKind::kPlain, 7, 7, false, &gcValEntityDistance::NodeItself, &gcValEntityDistance::kOldLocalOps,
     nullptr},
    gcNodeField<&gcValEntityDistance::m_sourceNodeNumber>(),
    gcNodeField<&gcValEntityDistance::m_targetNodeNumber>(),
    gcNodeField<&gcValEntityDistance::m_targetCamera>(8),
    gcNodeField<&gcValEntityDistance::m_nFlags>(8),
};
namespace
{
// The walk: the references first, then the value operands.
constinit const uint8_t kDistanceWalk[] = {0, 1, 2, 11, 9, 10, 3, 4, 5, 6, 7, 8, 12};
} // namespace
// Walk entries are indices into s_members (11 is the camera, 9 and 10 the node numbers), so
// inserting a member shifts the ones after it. This check compares counts only; a repeated index
// would pass.
static_assert(sizeof kDistanceWalk == sizeof gcValEntityDistance::s_members / sizeof gcValEntityDistance::s_members[0]);
constinit const gcNodeDescription gcValEntityDistance::s_frame =
    gcNodeDescribe(gcNodeVersions(7, 8), s_members, kDistanceWalk);
GC_NODE_FRAME_DEFINE(gcValEntityDistance, gcValue)

gcValEntityDistance::gcValEntityDistance(cBase* owner)
    : gcValue(owner), m_sourceEntity(this), m_targetEntity(this), m_targetPoint(this), m_sourceNodeNumber(this),
      m_targetNodeNumber(this), m_targetCamera(this)
{
}

// Receives the whole node through NodeItself, because the old byte has no field of its own. A
// failed read leaves the flags untouched.
bool gcValEntityDistance::ReadOldSquared(void* node, cReadBlock& block, cMemPool*)
{
    auto& self = *static_cast<gcValEntityDistance*>(node);
    uint8_t squared = 0;
    if (!block.Read(squared))
        return false;
    self.m_nFlags = squared ? self.m_nFlags | kFlagSquared : self.m_nFlags & ~kFlagSquared;
    return true;
}

bool gcValEntityDistance::ReadOldLocal(void* node, cReadBlock& block, cMemPool*)
{
    auto& self = *static_cast<gcValEntityDistance*>(node);
    uint8_t local = 0;
    if (!block.Read(local))
        return false;
    // Needs the block's measure already in m_nMeasure; s_members lists that field ahead of this
    // entry.
    const bool component = self.m_nMeasure >= kMeasureX && self.m_nMeasure <= kMeasureZ;
    // A set byte with a length measure changes nothing. With kMeasureY, flags 0x01 and a set byte,
    // the source-frame bit gives 0x03 and the signed bit below makes it 0x13.
    if (!local)
        self.m_nFlags &= ~kFlagSourceFrame;
    else if (component)
        self.m_nFlags = (self.m_nFlags & ~kFlagTargetFrame) | kFlagSourceFrame;
    // Applies whether or not the local byte was set, so coordinates from version-7 blocks keep
    // their sign in Evaluate.
    if (component)
        self.m_nFlags |= kFlagSigned;
    return true;
}

void gcValEntityDistance::SetSourceNodeName(const char* name)
{
    m_sourceNodeName.SetText(name);
    gcEntityAction::LowerCaseName(m_sourceNodeName);
}

void gcValEntityDistance::SetTargetNodeName(const char* name)
{
    m_targetNodeName.SetText(name);
    gcEntityAction::LowerCaseName(m_targetNodeName);
}

void gcValEntityDistance::BuildNodeName(const cName& name, const gcDesiredValue& number, cName* out)
{
    // A name and a number that do not fit a name together name no node.
    gcEntityAction::BuildNodeName(out, name, number);
}

void gcValEntityDistance::GetNodeName(cName* out, bool target) const
{
    if (target)
        BuildNodeName(m_targetNodeName, m_targetNodeNumber, out);
    else
        BuildNodeName(m_sourceNodeName, m_sourceNodeNumber, out);
}

int gcValEntityDistance::FindNode(const gcEntity& entity, const cName& name, const gcDesiredValue& number)
{
    // A bare number is returned unchecked, before the model is looked at: number 3 gives 3 even on
    // an entity without a model. NodeFrame copes with an index that names no node.
    if (name.IsEmpty() && gcEntityAction::IsSet(number))
        return gcEntityAction::GetInt(number);
    const eDynamicModel* model = entity.GetModel();
    if (!model)
        return -1;
    if (!gcEntityAction::IsSet(number))
        return name.IsEmpty() ? -1 : model->GetSubObjectIndex(name, 0);
    // Name "arm" with number 2 is looked up as "arm2". An empty result means the two did not fit,
    // and must not reach the lookup.
    cName built;
    BuildNodeName(name, number, &built);
    return built.IsEmpty() ? -1 : model->GetSubObjectIndex(built, 0);
}

void gcValEntityDistance::NodeFrame(const gcEntity& entity, int node, mOCS* frame)
{
    // The model answers its own frame for an index that names none of its
    // nodes (0 or less, or at or past its node count).
    if (const eDynamicModel* model = entity.GetModel())
        model->GetSubObjectToWorld(node, frame);
    else
        *frame = entity.GetLocalToWorld();
}

float gcValEntityDistance::Evaluate() const
{
    const gcEntity* source = m_sourceEntity.Get(true);
    if (!source)
        return 0.0f;
    const int sourceNode = FindNode(*source, m_sourceNodeName, m_sourceNodeNumber);
    const bool inTargetFrame = (m_nFlags & kFlagTargetFrame) != 0;
    // Stays identity for the world origin, so the target-frame flag leaves that vector in world
    // axes.
    mOCS targetFrame = mOCS::Identity();
    mVec3 v;
    switch (m_nTargetKind)
    {
    case kTargetEntity:
    {
        const gcEntity* target = m_targetEntity.Get(true);
        if (!target)
            return 0.0f;
        const int targetNode = FindNode(*target, m_targetNodeName, m_targetNodeNumber);
        source->GetVecToEntityHelper(sourceNode, target, targetNode, &v);
        // An entity target's frame is fetched only when its axes are wanted; nothing reads
        // targetFrame otherwise.
        if (inTargetFrame)
            NodeFrame(*target, targetNode, &targetFrame);
        break;
    }
    case kTargetPoint:
    {
        const ePoint* point = m_targetPoint.Get(true);
        if (!point)
            return 0.0f;
        targetFrame = point->m_frame;
        source->GetVecToPoint(sourceNode, targetFrame.position, &v);
        break;
    }
    case kTargetEventFrame:
    {
        // Either the parameters or their transform may be null, and both cases give 0.0.
        const gcEventParams* params = gcEvent::GetCurParams();
        if (!params || !params->m_pTransform)
            return 0.0f;
        targetFrame = *params->m_pTransform;
        source->GetVecToPoint(sourceNode, targetFrame.position, &v);
        break;
    }
    case kTargetCamera:
    {
        const gcCamera* camera = m_targetCamera.Get(true);
        if (!camera)
            return 0.0f;
        // Past this switch only the basis of targetFrame is used; the camera's position comes from
        // GetPosition.
        targetFrame = camera->GetCamera().GetCameraToWorld();
        source->GetVecToPoint(sourceNode, camera->GetPosition(), &v);
        break;
    }
    case kTargetOrigin:
        source->GetVecToPoint(sourceNode, mVec3(0.0f, 0.0f, 0.0f), &v);
        break;
    // Must return here, since v has not been given a value for an unknown kind.
    default:
        return 0.0f;
    }
    // Shows only in a signed coordinate; lengths and unsigned coordinates come out the same either
    // way.
    if (m_nFlags & kFlagReversed)
        v.Negate();
    // The source's axes win when both frame flags are set. Only the basis is applied, so the
    // vector is turned but not moved.
    if (m_nFlags & kFlagSourceFrame)
    {
        mOCS sourceFrame;
        NodeFrame(*source, sourceNode, &sourceFrame);
        v.XformInv(v, sourceFrame.basis);
    }
    else if (inTargetFrame)
    {
        v.XformInv(v, targetFrame.basis);
    }

    const bool squared = (m_nFlags & kFlagSquared) != 0;
    switch (m_nMeasure)
    {
    // Height is dropped after the change of axes, so horizontal means the x-y plane of the chosen
    // frame. For (3, 4, 12) this gives 5, or 25 squared, where the full length gives 13 or 169.
    case kMeasureHorizontal:
        v.z = 0.0f;
        [[fallthrough]];
    case kMeasureLength:
        return squared ? v.LengthSquared() : v.Length();
    case kMeasureX:
    case kMeasureY:
    case kMeasureZ:
    {
        // The coordinate measures are 0 to 2 and index the vector directly, so their values must
        // not change.
        const float c = v[m_nMeasure];
        if (!(m_nFlags & kFlagSigned))
            return squared ? c * c : (c < 0.0f ? -c : c);
        if (!squared)
            return c;
        // Squaring would lose the sign, so it is put back: -3 gives -9 here, but 9 when the signed
        // flag is off.
        return c < 0.0f ? -(c * c) : c * c;
    }
    default:
        return 0.0f;
    }
}
