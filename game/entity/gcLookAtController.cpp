/*
 * Turns one look-at joint of the entity's model towards a point or a node, along a node's
 * direction, or to explicit angles. LookAt and AlignTo only store a target, which Update resolves
 * to a world position each time; SetAngle writes to the joint at once and ends the target. Both
 * ways share the joint's m_target, which is a position while kLookAtPoint is set and three angles
 * otherwise, so value and flag must change together. Replication carries the target or the angles,
 * and on memory cards the joint's turning state too.
 */
#include "game/entity/gcLookAtController.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialStreams.h"

#include <cmath>

C_REFLECTED_TYPE(gcLookAtControllerTemplate, "LookAt Controller Template", 0x10D, &gcLookAtControllerTemplate::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcLookAtController, "Look At Controller", 0x10E, &gcLookAtController::New, nullptr, nullptr, 0)

namespace
{
// Two bits give four values, enough for the three kinds of target and the explicit angles.
constexpr int kKindBits = 2;
constexpr int kNodeBits = 8;
// The joint's turning state in saves: 10.8.
constexpr int kStateIntBits = 10;
constexpr int kStateFracBits = 8;
// Explicit angles: heading and roll 9.2, pitch 8.2.
constexpr int kAngleFracBits = 2;
constexpr int kHeadingIntBits = 9;
// Pitch has one integer bit less than heading and roll, so its range is half as wide.
constexpr int kPitchIntBits = 8;
constexpr int kRollIntBits = 9;

// A node index as the controller keeps it (16 bits); -1 when it does not fit.
int16_t ToNode(int node)
{
    // An index of 40000 becomes -1; a plain cast to 16 bits would wrap it to -25536.
    return static_cast<int16_t>(node >= -1 && node <= INT16_MAX ? node : -1);
}
} // namespace

// ---------------------------------------------------------------------------
// Template

bool gcLookAtControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    return ReadIndexedBlock(file, pool, m_lookAtIndex);
}

void gcLookAtControllerTemplate::AssignCopy(const cBase* source)
{
    gcPartialEntityControllerTemplate::AssignCopy(source);
    if (source && source != this && source->IsA(Type()))
        m_lookAtIndex = static_cast<const gcLookAtControllerTemplate*>(source)->m_lookAtIndex;
}

const cType* gcLookAtControllerTemplate::GetInstanceType() const
{
    return gcLookAtController::Type();
}

// Explicit angles live in the model's joint and not in this class, so they are not copied; only
// the target and the replication group go along with the base's members.
void gcLookAtController::AssignCopy(const cBase* source)
{
    gcPartialEntityController::AssignCopy(source);
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcLookAtController*>(source);
    m_point = other->m_point;
    m_entity = other->m_entity;
    m_targetKind = other->m_targetKind;
    m_node = other->m_node;
    m_lookAtReplicationGroup = other->m_lookAtReplicationGroup;
}

// ---------------------------------------------------------------------------
// Controller

eDynamicModel* gcLookAtController::ValidModel(int* index, const eDynamicModelLookAtTemplate** lookAtTemplate) const
{
    const gcLookAtControllerTemplate* t = m_template && m_template->IsA(gcLookAtControllerTemplate::Type())
                                              ? static_cast<const gcLookAtControllerTemplate*>(m_template)
                                              : nullptr;
    const gcEntity* entity = GetEntity();
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    if (!t || !model)
        return nullptr;
    const int i = t->GetLookAtIndex();
    const eDynamicModelTemplate* modelTemplate = model->GetModelTemplate();
    // The index must be valid in the model template's list, which tells the axes the joint uses,
    // and in the model's own list, which holds the joint itself. An index good for only one of
    // them gives null.
    if (i < 0 || !modelTemplate || i >= modelTemplate->GetLookAtTemplates().GetSize() ||
        !modelTemplate->GetLookAtTemplates()[i] || i >= model->GetLookAtControllers().GetSize())
        return nullptr;
    *index = i;
    // Callers that only want the joint leave this output out. When it is asked for and a model is
    // returned, it is not null, so the replication code uses it without a test.
    if (lookAtTemplate)
        *lookAtTemplate = modelTemplate->GetLookAtTemplates()[i];
    return model;
}

eModelLookAtController* gcLookAtController::GetJoint() const
{
    int index = 0;
    eDynamicModel* model = ValidModel(&index);
    return model ? &model->GetLookAtControllers()[index] : nullptr;
}

float gcLookAtController::GetHeading() const
{
    const eModelLookAtController* joint = GetJoint();
    // This is the angle the joint has now, not the one asked for, which is in m_target. Without a
    // joint the result is 0.
    return joint ? joint->m_angles.x : 0.0f;
}

float gcLookAtController::GetPitch() const
{
    const eModelLookAtController* joint = GetJoint();
    return joint ? joint->m_angles.y : 0.0f;
}

float gcLookAtController::GetRoll() const
{
    const eModelLookAtController* joint = GetJoint();
    return joint ? joint->m_angles.z : 0.0f;
}

bool gcLookAtController::IsWorldLAEnabled() const
{
    const eModelLookAtController* joint = GetJoint();
    return joint && joint->IsWorldLAEnabled();
}

void gcLookAtController::SetAngle(int axis, float degrees, bool world)
{
    // The target is ended even when there is no joint. Otherwise a later Update would write its
    // position over the angles.
    m_targetKind = kTargetNone;
    m_point.Empty();
    m_entity.Empty();
    eModelLookAtController* joint = GetJoint();
    if (!joint)
        return;
    // The old m_target may be a position, or angles in the other space, and then its other two
    // axes mean nothing here, so all are zeroed. In the same space they are kept: axis 0 set to 30
    // and then axis 1 to 10 gives (30, 10, 0).
    if (joint->IsLookAtPoint() || joint->IsWorldLAEnabled() != world)
        joint->m_target = mVec3::Zero();
    joint->m_target[axis] = degrees;
    // The flags change only after the test above, which still needs their old state.
    joint->m_flags &= static_cast<uint16_t>(~(eModelLookAtController::kLookAtPoint | eModelLookAtController::kWorldAngles));
    if (world)
        joint->m_flags |= eModelLookAtController::kWorldAngles;
}

// Used when a target no longer resolves: the joint is asked to return to zero angles, not in world
// space, instead of staring at the last known position.
void gcLookAtController::DropTarget()
{
    SetHeading(0.0f, false);
    SetPitch(0.0f, false);
    SetRoll(0.0f, false);
}

void gcLookAtController::LookAt(cHandleT<gcEntity> entity, const cName& node)
{
    m_targetKind = kTargetEntityNode;
    m_entity = entity;
    const gcEntity* resolved = entity.Get();
    const eDynamicModel* model = resolved ? resolved->GetModel() : nullptr;
    // The name is looked up once, on the entity's present model. A missing model gives -1, and
    // Update does not look the name up again.
    m_node = model ? ToNode(model->GetSubObjectIndex(node, 0)) : -1;
    m_point.Empty();
}

void gcLookAtController::LookAt(cHandleT<ePoint> point)
{
    m_targetKind = kTargetPoint;
    // m_node keeps its old value, which is harmless because neither Update nor Replicate uses it
    // for a point.
    m_point = point;
    m_entity.Empty();
}

void gcLookAtController::AlignTo(const cName& node)
{
    m_targetKind = kTargetAlign;
    m_point.Empty();
    m_entity.Empty();
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    // The node belongs to the controller's own entity, so no handle is kept and Update asks
    // GetEntity again.
    m_node = model ? ToNode(model->GetSubObjectIndex(node, 0)) : -1;
}

void gcLookAtController::OnActivated(cTimeValue)
{
    int index = 0;
    eDynamicModel* model = ValidModel(&index);
    if (!model)
        return;
    eModelLookAtController& joint = model->GetLookAtControllers()[index];
    // A joint that is already enabled is left alone, so repeated activation does not mark the
    // model for another update.
    if (joint.IsEnabled())
        return;
    joint.m_flags |= eModelLookAtController::kEnabled | eModelLookAtController::kActive;
    model->DirtyUpdateFlag(eDynamicModel::kUpdatePose | eDynamicModel::kUpdateNodeControllers);
}

void gcLookAtController::OnDeactivated(cTimeValue)
{
    // Only kEnabled is cleared. kActive stays set, and OnActivated sets both again.
    if (eModelLookAtController* joint = GetJoint(); joint && joint->IsEnabled())
        joint->m_flags &= static_cast<uint16_t>(~eModelLookAtController::kEnabled);
}

void gcLookAtController::Update(cTimeValue step)
{
    gcPartialEntityController::Update(step);
    mVec3 aim;
    // The kinds of target all end up as one world position in aim. With explicit angles the
    // default case returns, so what SetAngle wrote into the joint stays.
    switch (m_targetKind)
    {
    case kTargetPoint:
    {
        const ePoint* point = m_point.Get();
        if (!point)
        {
            // A vanished point gives up the target and does not leave the joint aimed at an old
            // position; an entity without a model is treated the same way below.
            DropTarget();
            return;
        }
        aim = point->m_frame.position;
        break;
    }
    case kTargetEntityNode:
    {
        const gcEntity* entity = m_entity.Get();
        const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
        if (!model)
        {
            DropTarget();
            return;
        }
        mOCS frame;
        model->GetSubObjectToWorld(m_node, &frame);
        aim = frame.position;
        break;
    }
    case kTargetAlign:
    {
        const gcEntity* entity = GetEntity();
        const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
        // Without its own model there is no joint to reset, so the target is kept and tried again
        // at the next update.
        if (!model)
            return;
        mOCS frame;
        model->GetSubObjectToWorld(m_node, &frame);
        // A direction is turned into a point on the node's forward axis: a node at (1, 2, 3) with
        // forward (0, 1, 0) gives (1, 2 + kAlignDistance, 3).
        aim.AddScaled(frame.position, frame.basis.forward, kAlignDistance);
        break;
    }
    default:
        return;
    }
    if (eModelLookAtController* joint = GetJoint())
    {
        joint->m_target = aim;
        // Without this flag the position just stored would be taken for angles.
        joint->m_flags |= eModelLookAtController::kLookAtPoint;
    }
}

// Reads the fields into locals, checks them and only then stores them, so that a group cut short
// does not leave a half-changed target. The active bit is the exception: with apply it takes
// effect at once.
bool gcLookAtController::ReadLookAtGroup(cInStream& in, bool full, bool memoryCard, bool apply)
{
    bool active = false;
    in.Read(active);
    if (in.HasOverrun())
        return false;
    if (apply)
        Activate(active, cTimeValue(-1));
    if (!active && !full)
        return true;
    int index = 0;
    const eDynamicModelLookAtTemplate* lookAtTemplate = nullptr;
    eDynamicModel* model = ValidModel(&index, &lookAtTemplate);
    // Without the joint's template there is no telling which angles follow in the stream, so the
    // group fails.
    if (!model)
        return false;
    unsigned int kind = 0;
    in.Read(kind, kKindBits, false);
    // Outside memory card reads these stay 0 and pass the finite check below; they are not applied
    // either.
    float state[6] = {};
    if (memoryCard)
        for (float& v : state)
            in.Read(v, kStateIntBits, kStateFracBits, true);
    int node = m_node;
    cHandleT<gcEntity> entity;
    cHandleT<ePoint> point;
    bool world = false;
    float angles[3] = {};
    switch (kind)
    {
    case kTargetEntityNode:
        in.Read(node, kNodeBits, true);
        entity.Read(in);
        break;
    case kTargetPoint:
        point.Read(in);
        break;
    case kTargetAlign:
        in.Read(node, kNodeBits, true);
        break;
    default:
        in.Read(world);
        // The writer makes the same three tests, so only the axes the joint uses are in the
        // stream. A joint with heading alone carries one angle and the other two stay 0.
        if (lookAtTemplate->UsesHeading())
            in.Read(angles[0], kHeadingIntBits, kAngleFracBits, true);
        if (lookAtTemplate->UsesPitch())
            in.Read(angles[1], kPitchIntBits, kAngleFracBits, true);
        if (lookAtTemplate->UsesRoll())
            in.Read(angles[2], kRollIntBits, kAngleFracBits, true);
        break;
    }
    if (in.HasOverrun())
        return false;
    // A stream of raw floats can carry any bits.
    for (float v : state)
        if (!std::isfinite(v))
            return false;
    for (float v : angles)
        if (!std::isfinite(v))
            return false;
    // A trial read ends here, with the target and the joint untouched.
    if (!apply)
        return true;
    eModelLookAtController& joint = model->GetLookAtControllers()[index];
    if (memoryCard)
    {
        // The first three values are the angles and the last three the speeds, in the order
        // Replicate writes them.
        joint.m_angles = mVec3(state[0], state[1], state[2]);
        joint.m_angularSpeeds = mVec3(state[3], state[4], state[5]);
    }
    m_targetKind = static_cast<int16_t>(kind);
    switch (kind)
    {
    case kTargetEntityNode:
        m_node = ToNode(node);
        m_entity = entity;
        m_point.Empty();
        break;
    case kTargetPoint:
        m_point = point;
        m_entity.Empty();
        break;
    case kTargetAlign:
        m_node = ToNode(node);
        m_point.Empty();
        m_entity.Empty();
        break;
    default:
        // Explicit angles are kept in the joint, so they are applied through the setters. Axes the
        // stream did not carry are set to 0.
        SetHeading(angles[0], world);
        SetPitch(angles[1], world);
        SetRoll(angles[2], world);
        break;
    }
    return true;
}

void gcLookAtController::Replicate(gcReplicationVisitor* visitor)
{
    const bool full = visitor->IsFullReplication();
    if (full)
        gcPartialEntityController::Replicate(visitor);
    int index = 0;
    const eDynamicModelLookAtTemplate* lookAtTemplate = nullptr;
    const eDynamicModel* model = ValidModel(&index, &lookAtTemplate);
    if (!model)
        return;
    // A memory card also keeps where the joint stands and how fast it turns, so a loaded game can
    // go on in the middle of a turn. Other replication sends only what the joint is asked to do.
    const bool memoryCard = visitor->IsMemoryCardOp();
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_lookAtReplicationGroup, 1);
        if (!out)
            return;
        const bool active = IsActive();
        out->Write(active);
        if (active || full)
        {
            const eModelLookAtController& joint = model->GetLookAtControllers()[index];
            out->Write(static_cast<unsigned int>(m_targetKind), kKindBits, false);
            if (memoryCard)
            {
                for (int i = 0; i < 3; ++i)
                    out->Write(joint.m_angles[i], kStateIntBits, kStateFracBits, true);
                for (int i = 0; i < 3; ++i)
                    out->Write(joint.m_angularSpeeds[i], kStateIntBits, kStateFracBits, true);
            }
            switch (m_targetKind)
            {
            case kTargetEntityNode:
                out->Write(static_cast<int>(m_node), kNodeBits, true);
                m_entity.Write(*out);
                break;
            case kTargetPoint:
                m_point.Write(*out);
                break;
            case kTargetAlign:
                out->Write(static_cast<int>(m_node), kNodeBits, true);
                break;
            default:
                // In this case m_target is written as angles. The flag goes ahead of them because
                // the reader needs their space when it sets them.
                out->Write(joint.IsWorldLAEnabled());
                if (lookAtTemplate->UsesHeading())
                    out->Write(joint.m_target.x, kHeadingIntBits, kAngleFracBits, true);
                if (lookAtTemplate->UsesPitch())
                    out->Write(joint.m_target.y, kPitchIntBits, kAngleFracBits, true);
                if (lookAtTemplate->UsesRoll())
                    out->Write(joint.m_target.z, kRollIntBits, kAngleFracBits, true);
                break;
            }
        }
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->BeginRead(&m_lookAtReplicationGroup);
        if (!in)
            return;
        gcReadPartialGroup(*in, [&](cInStream& stream, bool apply) {
            // full and memoryCard decide which fields are present, so the reader must run with the
            // values the writer had.
            return ReadLookAtGroup(stream, full, memoryCard, apply);
        });
        visitor->EndRead();
    }
}
