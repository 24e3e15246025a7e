/*
 * Casts a ray or sweeps a sphere and turns the first accepted result into a script value, running
 * an event on a hit if one is set. Evaluation is a pipeline: resolve the source frame, resolve the
 * target frame for the two target kinds, combine both with offsets and angles into a start, a
 * direction and a length, then run the query. A failed step ends the evaluation with 0. The member
 * table reads records of several versions, and a conversion step fills in the offset spaces and
 * rotation mode that older ones do not store.
 */
#include "game/action/gcDoEntityCastRay.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/physics/eRayCast.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSphereCast.h"
#include "engine/render/eCamera.h"
#include "engine/world/ePoint.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/action/gcDoFunction.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityHit.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/runtime/gcTrigger.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mVec2.h"

C_REFLECTED_TYPE(gcDoEntityCastRay, "Entity Cast Ray", 0x119, &gcDoEntityCastRay::New, nullptr, nullptr, 0x80)

namespace
{
// Keeps the cast past the target point.
constexpr float kPastTarget = 0.00001f;

float Clamp90(float angle)
{
    return angle < -90.0f ? -90.0f : (angle > 90.0f ? 90.0f : angle);
}

// The entity's own frame: its model's, brought up to date first.
void OwnFrame(const gcEntity& entity, mOCS* frame)
{
    *frame = entity.GetLocalToWorld();
}

// The frame of node index of the entity's model; 0 or less (or no model):
// the entity's own.
void NodeFrame(const gcEntity& entity, int index, mOCS* frame)
{
    const eDynamicModel* model = entity.GetModel();
    // Index 0 is treated as the entity itself, so a failed lookup and the root both take this
    // path.
    if (index <= 0 || !model)
    {
        OwnFrame(entity, frame);
        return;
    }
    // The entity's frame is fetched before the node's, so that the model's transforms are current
    // when the node is looked up and frame already holds a usable value.
    OwnFrame(entity, frame);
    model->GetSubObjectToWorld(index, frame);
}

// A node named by name and index operand, looked up from node 0; a name
// the model lacks gives the entity's own frame.
void NamedNodeFrame(const gcEntity& entity, const cName& name, const gcDesiredValue& index, mOCS* frame)
{
    cName built;
    gcEntityAction::BuildNodeName(&built, name, index);
    const eDynamicModel* model = entity.GetModel();
    // Without a model the index is -1, which NodeFrame turns into the entity's own frame, so this
    // path cannot fail.
    NodeFrame(entity, model ? model->GetSubObjectIndex(built, 0) : -1, frame);
}

// An entity node when the name is empty means the entity's own frame,
// whatever the index (targets, and sources toward a target).
void NodeFrameB(const gcEntity& entity, const cName& name, const gcDesiredValue& index, mOCS* frame)
{
    if (name.IsEmpty())
        OwnFrame(entity, frame);
    else
        NamedNodeFrame(entity, name, index, frame);
}

bool IsZero(const mVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Moves position by offset along the axes of basis.
void MoveAlong(mVec3* position, const mVec3& offset, const mBasis& basis)
{
    position->AddScaled(basis.right, offset.x);
    position->AddScaled(basis.forward, offset.y);
    position->AddScaled(basis.up, offset.z);
}

// Turns basis by heading and pitch offsets in a rotation mode.
void Turn(mBasis* basis, int32_t mode, float heading, float pitch)
{
    // A mode other than the two handled here leaves the basis unchanged.
    if (mode == gcDoEntityCastRay::kAddAngles)
    {
        float h = 0.0f;
        float p = 0.0f;
        float r = 0.0f;
        basis->GetHPR(&h, &p, &r);
        // Heading and pitch are added to the basis's own angles and its roll is kept. The sum is
        // clamped again because two legal pitches can exceed the range: 80 plus 30 gives 90, not
        // 110.
        basis->SetHPR(mAdjustHeading(h + heading), Clamp90(p + pitch), r);
    }
    else if (mode == gcDoEntityCastRay::kTurnInFrame)
    {
        mBasis offset;
        offset.SetHPR(heading, pitch, 0.0f);
        // The basis is both an input and the output of the transform, so the input is copied first
        // to keep it from being overwritten halfway.
        const mBasis resolved = *basis;
        basis->Xform(offset, resolved);
    }
}

mVec3 Operands(const gcDesiredValue (&operands)[3])
{
    return mVec3(operands[0].Evaluate(), operands[1].Evaluate(), operands[2].Evaluate());
}
} // namespace

// Describes one element of an offset array. C++ has no member pointer to an array element, so the
// usual field helper cannot name it and an accessor function is passed instead.
template <void* (*At)(cBase&)>
constexpr gcNodeMember gcDoEntityCastRay::OffsetField()
{
    using tTraits = gcNodeFrame::Traits<gcDesiredValue>;
    return {tTraits::kKind, 0, 31, false, At, &tTraits::kOps, tTraits::kType};
}

// The order of the entries is the order of the data in a record, so an entry must not be moved.
// The numbers are the first and last version that hold a field: the mask added at 24 is not read
// from a version 20 record and keeps its constructor value, while skipped bytes still have to be
// consumed to keep the later fields aligned.
constinit const gcNodeMember gcDoEntityCastRay::s_members[] = {
    gcNodeField<&gcDoEntityCastRay::m_sourceEntity>(),
    gcEntityAction::NameField<&gcDoEntityCastRay::m_sourceNode>(),
    gcNodeField<&gcDoEntityCastRay::m_camera>(),
    gcNodeField<&gcDoEntityCastRay::m_length>(),
    gcNodeField<&gcDoEntityCastRay::m_onCollide>(),
    gcNodeField<&gcDoEntityCastRay::m_nSourceKind>(),
    gcNodeField<&gcDoEntityCastRay::m_heading>(),
    gcNodeField<&gcDoEntityCastRay::m_pitch>(),
    gcNodeField<&gcDoEntityCastRay::m_pTarget>(),
    gcEntityAction::NameField<&gcDoEntityCastRay::m_targetNode>(),
    gcNodeField<&gcDoEntityCastRay::m_pEventParams>(),
    {gcNodeMemberKind::kPlain, 0, 31, false, &gcNodeFrame::MemberOf<&gcDoEntityCastRay::m_ignoreList>::At,
     &gcDoEntityCastRay::kIgnoreListOps, nullptr},
    OffsetField<&gcDoEntityCastRay::StartAt<0>>(),
    OffsetField<&gcDoEntityCastRay::StartAt<1>>(),
    OffsetField<&gcDoEntityCastRay::StartAt<2>>(),
    OffsetField<&gcDoEntityCastRay::EndAt<0>>(),
    OffsetField<&gcDoEntityCastRay::EndAt<1>>(),
    OffsetField<&gcDoEntityCastRay::EndAt<2>>(),
    gcNodeField<&gcDoEntityCastRay::m_mask0>(),
    gcEntityAction::SkippedByte(0, 20),
    gcNodeField<&gcDoEntityCastRay::m_bAnyHit>(),
    {gcNodeMemberKind::kPlain, 0, 20, false, &gcDoEntityCastRay::NodeItself, &gcDoEntityCastRay::kSkippedEntryOps,
     nullptr},
    gcNodeField<&gcDoEntityCastRay::m_sourceNodeIndex>(),
    gcNodeField<&gcDoEntityCastRay::m_targetNodeIndex>(),
    gcNodeField<&gcDoEntityCastRay::m_radius>(18),
    gcNodeField<&gcDoEntityCastRay::m_slideCount>(18),
    gcNodeField<&gcDoEntityCastRay::m_bSurfacePoint>(18),
    gcNodeField<&gcDoEntityCastRay::m_bHitSoft>(19),
    gcNodeField<&gcDoEntityCastRay::m_bCheckBackfaces>(20),
    gcNodeField<&gcDoEntityCastRay::m_surface>(21),
    gcEntityAction::SkippedByte(22, 22),
    gcNodeField<&gcDoEntityCastRay::m_mask1>(24),
    gcNodeField<&gcDoEntityCastRay::m_nRotationMode>(25),
    gcNodeField<&gcDoEntityCastRay::m_nStartOffsetSpace>(25),
    gcNodeField<&gcDoEntityCastRay::m_nEndOffsetSpace>(25),
};
// Accepts versions 16 to 25. Convert relies on m_nSourceKind, so it has to work on a node whose
// members have been read.
constinit const gcNodeDescription gcDoEntityCastRay::s_frame =
    gcNodeDescribe(gcNodeVersions(16, 25), gcDoEntityCastRay::s_members, nullptr, nullptr,
                   &gcDoEntityCastRay::Convert);
GC_NODE_FRAME_DEFINE(gcDoEntityCastRay, gcAction)

gcDoEntityCastRay::gcDoEntityCastRay(cBase* owner)
    : gcAction(owner), m_sourceEntity(this), m_camera(this), m_length(this), m_onCollide(this, "OnCollide"),
      m_heading(this), m_pitch(this), m_pTarget(this), m_pEventParams(this),
      m_startOffset{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)},
      m_endOffset{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)}, m_sourceNodeIndex(this),
      m_targetNodeIndex(this), m_radius(this), m_slideCount(this), m_surface(this)
{
}

bool gcDoEntityCastRay::ReadIgnoreList(void* member, cReadBlock& block, cMemPool*)
{
    auto& list = *static_cast<cArray<gcDesiredEntityHelper>*>(member);
    uint32_t count = 0;
    // Each entry is a nested block of at least its header and three bytes.
    if (!block.Read(count) || !block.CanHold(count, 8))
        return false;
    list.SetSize(static_cast<int>(count));
    // A list that did not reach the stored count fails the read. Otherwise the loop would consume
    // too few entries and the next member would start in the middle of this one.
    if (list.GetSize() != static_cast<int>(count))
        return false;
    for (int i = 0; i < list.GetSize(); ++i)
        if (!list[i].Read(block))
            return false;
    return true;
}

void gcDoEntityCastRay::CopyIgnoreList(void* member, const void* source)
{
    *static_cast<cArray<gcDesiredEntityHelper>*>(member) = *static_cast<const cArray<gcDesiredEntityHelper>*>(source);
}

void gcDoEntityCastRay::VisitIgnoreList(void* member, unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    const auto& list = *static_cast<const cArray<gcDesiredEntityHelper>*>(member);
    // Only the explicit reference of each selection is reported to the visitor.
    for (int i = 0; i < list.GetSize(); ++i)
        cObject::VisitReference(list[i].m_explicit.Get(), mark, from, callback, user, pass);
}

bool gcDoEntityCastRay::SkipEntryReference(void*, cReadBlock& block, cMemPool* pool)
{
    cBase* entry = gcDesiredEnumerationEntry::New(pool, nullptr);
    if (!entry)
        return false;
    // The entry is read through the block's file so that the position moves past it and the next
    // member starts at the right place. Nothing keeps the object, so it is deleted at once.
    entry->Read(block.GetFile(), pool);
    delete entry;
    return true;
}

void gcDoEntityCastRay::Convert(cBase& node, uint32_t version)
{
    // From version 25 on the three settings come from the record itself and must not be
    // overwritten.
    if (version >= 25)
        return;
    auto& action = static_cast<gcDoEntityCastRay&>(node);
    action.m_nRotationMode = kAddAngles;
    action.m_nStartOffsetSpace = kWorldAxes;
    action.m_nEndOffsetSpace = kWorldAxes;
    // The spaces follow from the source kind. A version 20 record with kCameraToTarget gets source
    // axes for the start and target axes for the end, while one with kCamera stays on world axes
    // for both.
    switch (action.m_nSourceKind)
    {
    case kEntityNode:
    case kEventTransform:
        action.m_nStartOffsetSpace = kTurnedSourceAxes;
        break;
    case kEntityNodeToTarget:
    case kCameraToTarget:
        action.m_nStartOffsetSpace = kSourceAxes;
        action.m_nEndOffsetSpace = kTargetAxes;
        break;
    default:
        break;
    }
}

float gcDoEntityCastRay::Evaluate() const
{
    // Both frames are set in full by their Get functions.
    mOCS source;
    bool hasStartOffset = true;
    gcEntity* sourceEntity = nullptr;
    // The source entity is carried along only to be handed to the collide event; it stays null for
    // the camera and event kinds.
    if (!GetSourceOCS(&source, &hasStartOffset, &sourceEntity))
        return 0.0f;
    mOCS target;
    bool hasTarget = false;
    if (!GetTargetOCS(&target, &hasTarget))
        return 0.0f;
    mVec3 start;
    mVec3 direction;
    float length = 0.0f;
    ApplyOffsets(source, target, hasStartOffset, hasTarget, &start, &direction, &length);
    float result = 0.0f;
    // A miss and a hit whose event returns 0 give the same value, so a caller cannot tell them
    // apart by the result.
    return ApplyRayCast(start, direction, length, sourceEntity, &result) ? result : 0.0f;
}

bool gcDoEntityCastRay::GetSourceOCS(mOCS* source, bool* hasStartOffset, gcEntity** sourceEntity) const
{
    *source = mOCS::Identity();
    *hasStartOffset = true;
    *sourceEntity = nullptr;
    switch (m_nSourceKind)
    {
    case kEntityNode:
    case kEntityNodeToTarget:
    {
        gcEntity* entity = m_sourceEntity.Get(true);
        if (!entity)
            return false;
        *sourceEntity = entity;
        // Toward a target, an empty node name makes the index irrelevant, so this case returns
        // before the index rules below are reached.
        if (m_nSourceKind == kEntityNodeToTarget)
        {
            NodeFrameB(*entity, m_sourceNode, m_sourceNodeIndex, source);
            return true;
        }
        if (!m_sourceNode.IsEmpty())
        {
            NamedNodeFrame(*entity, m_sourceNode, m_sourceNodeIndex, source);
            return true;
        }
        if (!gcEntityAction::IsSet(m_sourceNodeIndex))
        {
            OwnFrame(*entity, source);
            return true;
        }
        // An empty name with an index: the index names the node itself.
        const int32_t index = gcEntityAction::GetInt(m_sourceNodeIndex);
        // With an empty name, a negative index fails the whole cast, whereas 0 is accepted and
        // gives the entity's own frame.
        if (index < 0)
            return false;
        NodeFrame(*entity, index, source);
        return true;
    }
    case kCamera:
    case kCameraToTarget:
    case kScreenPoint:
    {
        const gcCamera* camera = m_camera.Get(true);
        if (!camera)
            return false;
        // The plain camera kind builds its frame from the game camera's position and angles,
        // whereas the target kind takes the render camera's matrix as it is.
        if (m_nSourceKind == kCamera)
        {
            const mVec3 rotation = camera->GetRotation();
            source->position = camera->GetPosition();
            source->basis.SetHPR(rotation.x, rotation.y, rotation.z);
        }
        else if (m_nSourceKind == kCameraToTarget)
        {
            *source = camera->GetCamera().GetCameraToWorld();
        }
        else
        {
            // The first two start offset operands serve as the screen position here. Clearing
            // hasStartOffset afterwards keeps ApplyOffsets from adding them a second time as a
            // world displacement.
            const mVec2 screen(m_startOffset[0].Evaluate(), m_startOffset[1].Evaluate());
            camera->GetCamera().XformScreenToWorld(screen, &source->position);
            *hasStartOffset = false;
            mVec3 forward;
            // In an orthographic view all sight lines are parallel, so the camera's forward axis
            // is the direction. In a perspective view the line runs from the camera position
            // through the unprojected point.
            if (camera->IsOrtho())
            {
                forward = camera->GetCamera().GetCameraToWorld().basis.forward;
            }
            else
            {
                forward.Sub(source->position, camera->GetPosition());
                forward.Normalize();
            }
            // A zero direction leaves the basis as it is.
            if (!IsZero(forward))
                source->basis.SetDir(forward);
        }
        return true;
    }
    case kEventTransform:
    {
        // There may be no current event, or one that carries no transform; both fail the cast.
        const gcEventParams* params = gcEvent::GetCurParams();
        if (!params || !params->m_pTransform)
            return false;
        *source = *params->m_pTransform;
        return true;
    }
    default:
        // An unknown source kind still succeeds and casts from the identity frame.
        return true;
    }
}

bool gcDoEntityCastRay::GetTargetOCS(mOCS* target, bool* hasTarget) const
{
    *target = mOCS::Identity();
    *hasTarget = false;
    // Kinds without a target succeed with hasTarget false, which tells ApplyOffsets to skip the
    // aiming.
    if (m_nSourceKind != kEntityNodeToTarget && m_nSourceKind != kCameraToTarget)
        return true;
    // Both the reference and the object it resolves to may be null, and either one fails the cast.
    const gcDesiredObject* reference = m_pTarget.Get();
    cBase* object = reference ? reference->GetObject(true) : nullptr;
    if (!object)
        return false;
    // The exact type decides, not a derived one.
    const cType* type = object->GetType();
    if (type == gcEntity::Type())
        NodeFrameB(*static_cast<const gcEntity*>(object), m_targetNode, m_targetNodeIndex, target);
    else if (type == ePoint::Type())
        *target = static_cast<const ePoint*>(object)->m_frame;
    else if (type == gcTrigger::Type())
        *target = static_cast<const gcTrigger*>(object)->GetVolume().m_frame;
    else
        return false;
    *hasTarget = true;
    return true;
}

bool gcDoEntityCastRay::ApplyOffsets(const mOCS& source, const mOCS& target, bool hasStartOffset, bool hasTarget,
                                     mVec3* start, mVec3* direction, float* length) const
{
    float castLength = m_length.Evaluate();
    const float heading = mAdjustHeading(m_heading.Evaluate());
    const float pitch = Clamp90(m_pitch.Evaluate());
    // Tested on the adjusted and clamped angles, so that a cast without a turn leaves the basis
    // untouched.
    const bool turned = heading != 0.0f || pitch != 0.0f;

    mOCS s = source;
    // Without a target the turn comes before the start offset, so kTurnedSourceAxes means the
    // turned basis. With a target the turn waits until after aiming, which would overwrite it; the
    // offset then sees an unturned basis and kTurnedSourceAxes equals kSourceAxes.
    if (!hasTarget && turned)
        Turn(&s.basis, m_nRotationMode, heading, pitch);

    // The axes an offset space names; null: the offset is not applied.
    const auto axes = [&](int32_t space) -> const mBasis* {
        switch (space)
        {
        case kSourceAxes:
            return &source.basis;
        case kTurnedSourceAxes:
            return &s.basis;
        case kTargetAxes:
            // Target axes exist only with a target. Without one, an offset in this space is
            // dropped.
            return hasTarget ? &target.basis : nullptr;
        default:
            return nullptr;
        }
    };
    const auto move = [&](mVec3* position, const mVec3& offset, int32_t space) {
        // World axes need no basis and are handled first, since axes returns null for them and the
        // offset would be lost.
        if (space == kWorldAxes)
            position->Add(offset);
        else if (const mBasis* basis = axes(space))
            MoveAlong(position, offset, *basis);
    };

    const mVec3 startOffset = Operands(m_startOffset);
    if (hasStartOffset && !IsZero(startOffset))
        move(&s.position, startOffset, m_nStartOffsetSpace);

    if (hasTarget)
    {
        mOCS t = target;
        const mVec3 endOffset = Operands(m_endOffset);
        if (!IsZero(endOffset))
            move(&t.position, endOffset, m_nEndOffsetSpace);
        mVec3 toTarget;
        // Measured between the two moved positions, so both offsets must be applied before this
        // point.
        toTarget.Sub(t.position, s.position);
        const float distance = toTarget.Normalize();
        // The length operand acts as a minimum when there is a target. With a length of 5 and a
        // target 12 away the cast is 12.00001 long; with a length of 20 it stays 20 and runs on
        // beyond the target.
        if (distance + kPastTarget > castLength)
            castLength = distance + kPastTarget;
        // A target on the start point gives no direction: the source's
        // basis stays as it was resolved.
        if (distance > 0.0f && !IsZero(toTarget))
            s.basis.SetDir(toTarget);
        // Turns away from the aimed direction, so with a nonzero angle the cast no longer points
        // straight at the target, though its length still comes from the distance to it.
        if (turned)
            Turn(&s.basis, m_nRotationMode, heading, pitch);
    }

    *start = s.position;
    *direction = s.basis.forward;
    *length = castLength;
    return true;
}

namespace
{
// The options both queries share.
void Prepare(eSweptTest& query, const cArray<gcDesiredEntityHelper>& ignoreList, bool hitSoft, bool backfaces)
{
    query.SetIgnoreSoft(!hitSoft);
    query.SetCheckBackfaces(backfaces);
    // The query holds a fixed number of ignored geometries. Entries are taken in list order until
    // it is full, and those that resolve to no entity or no model use up no place. The source
    // entity is not added on its own; it has to be in the list to be ignored.
    for (int i = 0; i < ignoreList.GetSize() && query.GetNumIgnoreGeoms() < eSweptTest::kMaxIgnoreGeoms; ++i)
    {
        const gcEntity* entity = ignoreList[i].Get(false);
        const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
        if (model)
            query.AddIgnoreGeom(model->GetRoot());
    }
}
} // namespace

bool gcDoEntityCastRay::ApplyRayCast(const mVec3& start, const mVec3& direction, float length,
                                     gcEntity* sourceEntity, float* result) const
{
    *result = 0.0f;
    // Whether the radius operand is set, not its value, chooses between sphere and ray.
    const bool sphere = gcEntityAction::IsSet(m_radius);
    float radius = 0.0f;
    if (sphere)
    {
        radius = m_radius.Evaluate();
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // values. Such a radius gives no hit; it does not fall back to a ray.
        if (!(radius > 0.0f))
            return false;
    }
    mVec3 end;
    end.AddScaled(start, direction, length);

    eRayHit hit;
    if (sphere)
    {
        eSphereCast query(start, end, radius, m_mask0, m_mask1);
        // The slide count applies to the sphere only, just as m_bAnyHit is passed only to the ray.
        query.SetSlideCount(gcEntityAction::GetInt(m_slideCount));
        Prepare(query, m_ignoreList, m_bHitSoft, m_bCheckBackfaces);
        if (!query.Intersect())
            return false;
        hit = query.GetHit();
    }
    else
    {
        eRayCast query(start, end, m_mask0, m_mask1, m_bAnyHit);
        Prepare(query, m_ignoreList, m_bHitSoft, m_bCheckBackfaces);
        if (!query.Intersect())
            return false;
        hit = query.GetHit();
    }

    mVec3 point = hit.m_point;
    const mVec3 normal = hit.m_normal;
    float distance = hit.m_distance;
    if (sphere && m_bSurfacePoint)
    {
        // Moves the point by one radius against the normal and measures the distance again in a
        // straight line from the start. With start (0,0,0), point (0,4,0), normal (0,-1,0) and
        // radius 0.5, the point becomes (0,4.5,0) and the distance 4.5.
        point.AddScaled(normal, -radius);
        mVec3 d;
        d.Sub(point, start);
        distance = d.Length();
    }
    // Without a collide function the distance is the whole answer.
    if (m_onCollide.IsEmpty())
    {
        *result = distance;
        return true;
    }
    // Both vectors are unit length, so a head-on hit gives -1 and a grazing one is near 0.
    const float facing = direction.Dot(normal);

    mOCS hitFrame;
    hitFrame.position = point;
    SetBasisFromDir(normal, &hitFrame.basis);

    // A hit can come without a geometry, in which case the event gets a null hit object.
    cBase* hitObject = hit.m_pGeom ? hit.m_pGeom->GetOwner() : nullptr;
    const gcEntityHitIndices indices = gcGetEntityHitIndices(hit);

    gcEventStackData data(distance, facing, static_cast<float>(indices.collider), static_cast<float>(indices.node));
    // The parameters hold the address of hitFrame, a local, so the transform is valid only while
    // the event runs.
    gcEventParams params(sourceEntity, hitObject, &hitFrame);
    eSurfacePropertyRef own;
    m_surface.GetSubObject(&own);
    eSurfacePropertyTable::GetPairProperties(own, hit.m_surface, &data.m_enumerations[0], &data.m_enumerations[1]);
    char16_t text[gcDoFunction::kTextCapacity];
    // The builder runs once the hit's own values are in place and before the event, so whatever it
    // writes to the parameters or data is what the event sees.
    if (const gcDesiredEventParams* builder = m_pEventParams.Get())
        builder->Get(&params, &data, text, gcDoFunction::kTextCapacity);
    *result = m_onCollide.Apply(params, data);
    return true;
}

void gcDoEntityCastRay::SetBasisFromDir(const mVec3& direction, mBasis* basis) const
{
    // The right axis is a cross product with this reference, which vanishes when the direction is
    // parallel to it. A direction along y therefore switches to a z reference: y = 0.9995 differs
    // from 1 by 0.0005, within the 0.001 tolerance, and takes the first branch.
    mVec3 reference(0.0f, -1.0f, 0.0f);
    if (mAbs(direction.y - 1.0f) <= 0.001f)
        reference.Set(0.0f, 0.0f, -1.0f);
    else if (mAbs(direction.y + 1.0f) <= 0.001f)
        reference.Set(0.0f, 0.0f, 1.0f);
    basis->forward = direction;
    basis->right.Cross(direction, reference);
    basis->right.Normalize();
    // Right and forward are perpendicular unit vectors, so up needs no normalizing.
    basis->up.Cross(basis->right, basis->forward);
}
