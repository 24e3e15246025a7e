/*
 * Keeps the IK target the setters choose and feeds it to one chain of the entity's model. The
 * setters only fill m_target; Update turns it into a world frame and a mode, hands both to the
 * chain and remembers the target in m_appliedTarget, so that the next pass can tell a new target
 * from an unchanged one. The chain is reached through ValidModel, which checks the template's
 * index against the model. Replicate and ReadIkGroup must keep the same field order, and the
 * targets and times are read into locals before the members change.
 */
#include "game/entity/gcIkController.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialStreams.h"

#include <cmath>

C_REFLECTED_TYPE(gcIkControllerTemplate, "Inverse Kinematic Controller Template", 0x48F2775F,
                 &gcIkControllerTemplate::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcIkController, "Inverse Kinematic Controller", 0xB85311E8, &gcIkController::New, nullptr, nullptr,
                 0)

namespace
{
// Three bits hold eight values, more than the four kinds and four modes there are, which is why
// Read has to check the range of both.
constexpr int kKindBits = 3;
constexpr int kModeBits = 3;
// Eight bits give 256 distinct values, so the nodes of a larger model cannot all come through the
// stream unchanged.
constexpr int kNodeBits = 8;
// Transform targets: the position in 14.11, heading, pitch and roll in 9.2.
constexpr int kPositionIntBits = 14;
constexpr int kPositionFracBits = 11;
constexpr int kAngleIntBits = 9;
// On a stream that packs its floats the angles move in steps of 0.25, the position above in steps
// of 1/2048.
constexpr int kAngleFracBits = 2;

// The seconds of a transition time.
float Seconds(cTimeValue time) { return static_cast<float>(static_cast<int>(time)) / 600.0f; }

// The rate per tick of a blend time.
float Rate(float seconds) { return seconds > 0.0f ? cTimeValue::SECONDS_PER_TICK / seconds : gcIkController::kInstantRate; }
} // namespace

// ---------------------------------------------------------------------------
// Targets

void gcIkTarget::Clear()
{
    m_kind = kKindNone;
    m_mode = kModeNone;
    m_point.Empty();
    m_entity.Empty();
    // The point and transform setters store -1 instead. SameAs compares m_node whatever the kind,
    // so Read has to restore that same -1 or an unchanged target would look new.
    m_node = 0;
    m_transform = mOCS::Identity();
}

bool gcIkTarget::SameAs(const gcIkTarget& other) const
{
    // Fields the kind does not use are compared as well. That works because each setter calls
    // Clear first, which brings the unused fields to fixed values.
    if (m_kind != other.m_kind || m_mode != other.m_mode || m_point != other.m_point ||
        m_entity != other.m_entity || m_node != other.m_node)
        return false;
    // The comparison is exact, without a tolerance: a transform target set again with the smallest
    // change counts as a new target.
    const mBasis& a = m_transform.basis;
    const mBasis& b = other.m_transform.basis;
    for (int row = 0; row < 3; ++row)
        if (a[row].x != b[row].x || a[row].y != b[row].y || a[row].z != b[row].z)
            return false;
    const mVec3& p = m_transform.position;
    const mVec3& q = other.m_transform.position;
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

void gcIkTarget::Write(cOutStream& stream) const
{
    // Kind and mode go first, because Read needs the kind to know which fields follow.
    stream.Write(static_cast<int>(m_kind), kKindBits, true);
    stream.Write(static_cast<int>(m_mode), kModeBits, true);
    switch (m_kind)
    {
    case kKindEntityNode:
        stream.Write(static_cast<int>(m_node), kNodeBits, true);
        m_entity.Write(stream);
        break;
    case kKindPoint:
        m_point.Write(stream);
        break;
    case kKindTransform:
    {
        const mVec3& p = m_transform.position;
        for (float v : {p.x, p.y, p.z})
            stream.Write(v, kPositionIntBits, kPositionFracBits, false);
        float h = 0.0f, pitch = 0.0f, r = 0.0f;
        // The basis travels as three angles instead of nine values, so only what GetHPR can
        // express comes back through SetHPR.
        m_transform.basis.GetHPR(&h, &pitch, &r);
        for (float v : {h, pitch, r})
            stream.Write(v, kAngleIntBits, kAngleFracBits, true);
        break;
    }
    default:
        break;
    }
}

bool gcIkTarget::Read(cInStream& stream)
{
    // Starting from the cleared state keeps a field the stream does not carry, such as the entity
    // of a point target, from holding an earlier value.
    Clear();
    int kind = 0;
    int mode = 0;
    stream.Read(kind, kKindBits, true);
    stream.Read(mode, kModeBits, true);
    // The kinds are 0 to 3; a target takes modes 1 to 3, the empty target
    // carries the mode it was cleared with.
    const int lowestMode = kind == kKindNone ? kModeNone : kModePosition;
    // Kind 1 with mode 0 fails, since lowestMode is then 1; kind 0 with mode 0 passes. The check
    // comes before the members are set, so a refused pair leaves the target cleared.
    if (stream.HasOverrun() || kind < kKindNone || kind > kKindTransform || mode < lowestMode || mode > kModeAim)
        return false;
    m_kind = kind;
    m_mode = static_cast<gcIkMode>(mode);
    switch (kind)
    {
    case kKindEntityNode:
        stream.Read(m_node, kNodeBits, true);
        m_entity.Read(stream);
        break;
    case kKindPoint:
        m_node = -1;
        m_point.Read(stream);
        break;
    case kKindTransform:
    {
        m_node = -1;
        mVec3 p;
        stream.Read(p.x, kPositionIntBits, kPositionFracBits, false);
        stream.Read(p.y, kPositionIntBits, kPositionFracBits, false);
        stream.Read(p.z, kPositionIntBits, kPositionFracBits, false);
        float h = 0.0f, pitch = 0.0f, r = 0.0f;
        stream.Read(h, kAngleIntBits, kAngleFracBits, true);
        stream.Read(pitch, kAngleIntBits, kAngleFracBits, true);
        stream.Read(r, kAngleIntBits, kAngleFracBits, true);
        // A stream of raw floats can carry any bits.
        for (float v : {p.x, p.y, p.z, h, pitch, r})
            if (!std::isfinite(v))
                return false;
        m_transform.basis.SetHPR(h, pitch, r);
        m_transform.position = p;
        break;
    }
    default:
        break;
    }
    // The node and the handles are read above without a check of their own, so a stream that ran
    // out there is caught here.
    return !stream.HasOverrun();
}

// ---------------------------------------------------------------------------
// Template

bool gcIkControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    return ReadIndexedBlock(file, pool, m_ikIndex);
}

void gcIkControllerTemplate::AssignCopy(const cBase* source)
{
    gcPartialEntityControllerTemplate::AssignCopy(source);
    // The index is taken only from another template of this type; with a different source it keeps
    // its value.
    if (source && source != this && source->IsA(Type()))
        m_ikIndex = static_cast<const gcIkControllerTemplate*>(source)->m_ikIndex;
}

const cType* gcIkControllerTemplate::GetInstanceType() const
{
    return gcIkController::Type();
}

// ---------------------------------------------------------------------------
// Controller

gcIkController::gcIkController(cBase* owner) : gcPartialEntityController(owner)
{
    m_target.Clear();
    m_appliedTarget.Clear();
}

void gcIkController::AssignCopy(const cBase* source)
{
    gcPartialEntityController::AssignCopy(source);
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcIkController*>(source);
    m_target = other->m_target;
    // The applied target goes along, so the copy's next update does not take a target that was
    // already handed over for a new one.
    m_appliedTarget = other->m_appliedTarget;
    m_blendInTime = other->m_blendInTime;
    m_blendOutTime = other->m_blendOutTime;
    m_targetBlendTime = other->m_targetBlendTime;
    m_ikReplicationGroup = other->m_ikReplicationGroup;
}

const gcIkControllerTemplate* gcIkController::GetIkTemplate() const
{
    // A template of another type counts as none, which makes ValidModel fail and leaves the
    // controller without a chain.
    return m_template && m_template->IsA(gcIkControllerTemplate::Type())
               ? static_cast<const gcIkControllerTemplate*>(m_template)
               : nullptr;
}

eDynamicModel* gcIkController::ValidModel(int* index) const
{
    const gcIkControllerTemplate* t = GetIkTemplate();
    const gcEntity* entity = GetEntity();
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    if (!t || !model)
        return nullptr;
    const int i = t->GetIkIndex();
    const eDynamicModelTemplate* modelTemplate = model->GetModelTemplate();
    // The index must exist in the model template's list and in the model's own list: index 2 with
    // three templates but two live controllers gives null. The output index is written only on
    // success, so callers test the model before they use it.
    if (i < 0 || !modelTemplate || i >= modelTemplate->GetIkTemplates().GetSize() ||
        !modelTemplate->GetIkTemplates()[i] || i >= model->GetIkControllers().GetSize())
        return nullptr;
    *index = i;
    return model;
}

eModelIkController* gcIkController::GetModelIkController() const
{
    int index = 0;
    eDynamicModel* model = ValidModel(&index);
    return model ? &model->GetIkControllers()[index] : nullptr;
}

void gcIkController::TargetEntityNode(cHandleT<gcEntity> entity, const cName& node, gcIkTarget::gcIkMode mode)
{
    m_target.Clear();
    m_target.m_kind = gcIkTarget::kKindEntityNode;
    m_target.m_mode = mode;
    m_target.m_entity = entity;
    const gcEntity* resolved = entity.Get();
    const eDynamicModel* model = resolved ? resolved->GetModel() : nullptr;
    // The name becomes an index once, on the model the entity has at this moment. Later updates do
    // not repeat the lookup, so an entity that gets its model afterwards keeps -1 here.
    m_target.m_node = model ? model->GetSubObjectIndex(node, 0) : -1;
}

void gcIkController::TargetPoint(cHandleT<ePoint> point, gcIkTarget::gcIkMode mode)
{
    m_target.Clear();
    m_target.m_kind = gcIkTarget::kKindPoint;
    m_target.m_mode = mode;
    m_target.m_point = point;
    m_target.m_node = -1;
}

void gcIkController::TargetOCS(const mOCS& frame, gcIkTarget::gcIkMode mode)
{
    m_target.Clear();
    m_target.m_kind = gcIkTarget::kKindTransform;
    m_target.m_mode = mode;
    m_target.m_node = -1;
    m_target.m_transform = frame;
}

// Resolves m_target and passes it to the chain. The early returns leave the chain and
// m_appliedTarget as they were, so a target that fails to resolve for a while and then comes back
// is not treated as new.
void gcIkController::UpdateModelIkState()
{
    int index = 0;
    eDynamicModel* own = ValidModel(&index);
    if (!own)
        return;
    mOCS frame;
    int node = -1;
    switch (m_target.m_kind)
    {
    case gcIkTarget::kKindEntityNode:
    {
        const gcEntity* entity = m_target.m_entity.Get();
        const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
        if (!model)
            return;
        model->GetSubObjectToWorld(m_target.m_node, &frame);
        // The chain follows a node of its own model only; a node the mesh
        // does not have (a replicated one, say) is not followed.
        if (entity == GetEntity())
        {
            const eDynamicMesh* mesh = own->GetDynamicMesh();
            // With 20 nodes in the mesh, index 19 is followed and index 20 leaves node at -1. The
            // world frame is handed over in either case.
            if (mesh && m_target.m_node >= 0 && m_target.m_node < mesh->m_nodes.GetSize())
                node = m_target.m_node;
        }
        break;
    }
    case gcIkTarget::kKindPoint:
    {
        const ePoint* point = m_target.m_point.Get();
        if (!point)
            return;
        frame = point->m_frame;
        break;
    }
    case gcIkTarget::kKindTransform:
        frame = m_target.m_transform;
        break;
    default:
        return;
    }
    // The model has a mode type of its own, so the modes are mapped one by one; kModeNone returns
    // without touching the chain.
    eModelIkState::eModelIkMode mode;
    switch (m_target.m_mode)
    {
    case gcIkTarget::kModePosition:
        mode = eModelIkState::kPosition;
        break;
    case gcIkTarget::kModePositionOrientation:
        mode = eModelIkState::kPositionOrientation;
        break;
    case gcIkTarget::kModeAim:
        mode = eModelIkState::kAim;
        break;
    default:
        return;
    }
    // This has to come before the copy on the next line, or the target would be compared with
    // itself and a change would go unnoticed.
    const bool newTarget = !m_target.SameAs(m_appliedTarget);
    m_appliedTarget = m_target;
    eModelIkController& chain = own->GetIkControllers()[index];
    // Rates are per tick: a blend time of 0.5 gives twice SECONDS_PER_TICK. A time of 0 gives
    // kInstantRate, which also avoids dividing by zero.
    chain.SetBlendRates(Rate(m_blendInTime), Rate(m_blendOutTime));
    // The frame is passed on even for an unchanged target, since a point or node can move while
    // its handle stays the same.
    chain.SetTarget(frame, nullptr, -1, eSurfacePropertyRef(), node, mode, Rate(m_targetBlendTime), newTarget, false);
}

void gcIkController::OnActivated(cTimeValue time)
{
    int index = 0;
    eDynamicModel* model = ValidModel(&index);
    if (!model)
        return;
    // A time of 300 ticks becomes 0.5 seconds. ReadIkGroup activates with -1, and a negative time
    // like that is stored as 0, meaning no blend.
    m_blendInTime = static_cast<int>(time) < 0 ? 0.0f : Seconds(time);
    eModelIkController& chain = model->GetIkControllers()[index];
    chain.Enable(true);
    chain.Activate(true);
    model->DirtyUpdateFlag(eDynamicModel::kUpdatePose | eDynamicModel::kUpdateNodeControllers);
}

void gcIkController::OnDeactivated(cTimeValue time)
{
    // The blend-out time is set before the last update because that call carries the rate to the
    // chain. If the target were cleared first, UpdateModelIkState would return at its default case
    // and the rate would not arrive.
    m_blendOutTime = Seconds(time);
    UpdateModelIkState();
    m_blendInTime = 0.0f;
    m_blendOutTime = 0.0f;
    m_targetBlendTime = 0.0f;
    m_target.Clear();
    // With the applied target forgotten too, the next target counts as new even when it equals the
    // one just dropped.
    m_appliedTarget.Clear();
    if (eModelIkController* chain = GetModelIkController())
        chain->Enable(false);
}

void gcIkController::Update(cTimeValue step)
{
    gcPartialEntityController::Update(step);
    UpdateModelIkState();
}

bool gcIkController::ReadIkGroup(cInStream& in, bool full, bool apply)
{
    bool active = false;
    in.Read(active);
    if (in.HasOverrun())
        return false;
    // Activation comes before the other fields are stored, because OnActivated and OnDeactivated
    // overwrite the blend times and OnDeactivated clears the targets. The values read below must
    // have the last word.
    if (apply)
        Activate(active, cTimeValue(-1));
    // The writer stops after the active bit in this case, so nothing further may be read.
    if (!active && !full)
        return true;
    int index = 0;
    eDynamicModel* model = ValidModel(&index);
    if (!model || !model->ReadIkState(index, in, full, apply))
        return false;
    float times[3] = {};
    for (float& t : times)
        in.Read(t, true);
    // Both targets go into locals, so a faulty second one does not leave m_target replaced and
    // m_appliedTarget old.
    gcIkTarget target;
    gcIkTarget applied;
    if (!target.Read(in) || !applied.Read(in) || in.HasOverrun())
        return false;
    if (apply)
    {
        m_blendInTime = times[0];
        m_blendOutTime = times[1];
        m_targetBlendTime = times[2];
        m_target = target;
        m_appliedTarget = applied;
    }
    return true;
}

void gcIkController::Replicate(gcReplicationVisitor* visitor)
{
    const bool full = visitor->IsFullReplication();
    if (full)
        gcPartialEntityController::Replicate(visitor);
    int index = 0;
    const eDynamicModel* model = ValidModel(&index);
    // Without a valid chain the IK group is not begun at all, neither for writing nor for reading.
    if (!model)
        return;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_ikReplicationGroup, 1);
        if (!out)
            return;
        const bool active = IsActive();
        out->Write(active);
        if (active || full)
        {
            model->WriteIkState(index, *out, full);
            out->Write(m_blendInTime, true);
            out->Write(m_blendOutTime, true);
            out->Write(m_targetBlendTime, true);
            m_target.Write(*out);
            m_appliedTarget.Write(*out);
        }
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->BeginRead(&m_ikReplicationGroup);
        if (!in)
            return;
        // With apply false ReadIkGroup stores nothing in the controller and only reports whether
        // the fields read well, so a group can be tried before it takes effect.
        gcReadPartialGroup(*in, [&](cInStream& stream, bool apply) { return ReadIkGroup(stream, full, apply); });
        visitor->EndRead();
    }
}
