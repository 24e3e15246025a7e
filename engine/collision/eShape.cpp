/*
 * Reads and copies the data common to all shapes and supplies the fallback answers for queries a
 * concrete shape does not override. The default Collide overloads pass the pair to eCollision with
 * this shape first, so frames and normals need no turning. TestAABBs compares two bounding boxes
 * in the second shape's frame, and the two contact helpers turn sweep hits into collector entries.
 * The derived radius and minimum axis come from virtual queries, so SetDerivedValues must run
 * after a concrete shape has its dimensions.
 */
#include "engine/collision/eShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eSphereShape.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eContactCollector.h"
#include "engine/world/eStoredFrame.h"
#include "engine/world/eSurfacePropertySet.h"
#include "math/mCollideInfo.h"

// The factory is null because eShape has pure virtual methods and cannot be created itself.
C_REFLECTED_TYPE(eShape, "Shape", 0x227, nullptr, nullptr, nullptr, 0)

namespace
{
// Bytes of the base block's fields after the name, by version.
unsigned FixedFieldBytes(uint32_t version)
{
    // This sum must mirror the reads in eShape::Read: a field added there without its bytes here
    // would escape the length check. Version 4, for example, needs 36 bytes plus one vector more
    // than version 1.
    unsigned bytes = 4 + 4 + eStoredFrame::kSize; // surface, node index, frame
    if (version >= 2)
        bytes += 4 + 4 + eStoredFrame::kVec3Size + 5 * 4;
    if (version >= 3)
        bytes += 4; // mesh state
    if (version >= 4)
        bytes += 4; // base-shape index
    // There is no step for version 5, whose layout equals version 4's.
    if (version >= 6)
        bytes += 1; // sub-shape byte
    if (version >= 7)
        bytes += eStoredFrame::kVec3Size; // centre of mass
    return bytes;
}
} // namespace

bool eShape::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    cName name;
    // The order matters: the version is judged first, then the name is consumed, and only then are
    // the remaining bytes compared, since the fixed size leaves the name out. The name goes to a
    // local so that a failure leaves m_name alone.
    if (!block.IsVersionKnown(kVersion) || !name.Read(block) || block.GetRemaining() < FixedFieldBytes(version))
    {
        block.Skip();
        return false;
    }
    // The fields lie inside the block from here on.
    m_name = name;
    block.Read(m_surface);
    block.Read(m_nodeIndex);
    eStoredFrame::Read(block, m_localFrame);
    // The reads follow the order of the fields in the block. A field the version lacks is not
    // assigned, so it keeps what the object already held, which is the default only in a fresh
    // shape.
    if (version >= 2)
    {
        block.Read(m_mass);
        block.Read(m_invMass);
        eStoredFrame::ReadVec3(block, m_invInertia);
        block.Read(m_linearVelocityScale);
        block.Read(m_angularVelocityScale);
        block.Read(m_fluidLinearVelocityScale);
        block.Read(m_fluidDrag);
        block.Read(m_fluidBuoyancy);
    }
    if (version >= 3)
        block.Read(m_meshState);
    if (version >= 4)
        block.Read(m_baseShapeIndex);
    if (version >= 6)
        block.Read(m_isSubShape);
    if (version >= 7)
        eStoredFrame::ReadVec3(block, m_centerOfMass);
    // m_shapeRadius and m_minAxis are not in the block; the concrete shape's reader fills them
    // through SetDerivedValues.
    return true;
}

void eShape::AssignCopy(const cBase* source)
{
    // Any eShape passes this test, so the source may be of a different concrete class; only the
    // base part is taken.
    if (!source || !source->IsA(Type()))
        return;
    const eShape& other = *static_cast<const eShape*>(source);
    m_localFrame = other.m_localFrame;
    m_centerOfMass = other.m_centerOfMass;
    m_isSubShape = other.m_isSubShape;
    m_name = other.m_name;
    m_surface = other.m_surface;
    m_nodeIndex = other.m_nodeIndex;
    // The derived values are copied as they stand, not recomputed, so they fit only if the
    // concrete class copies its dimensions as well.
    m_shapeRadius = other.m_shapeRadius;
    m_minAxis = other.m_minAxis;
    m_mass = other.m_mass;
    m_invMass = other.m_invMass;
    m_invInertia = other.m_invInertia;
    m_linearVelocityScale = other.m_linearVelocityScale;
    m_angularVelocityScale = other.m_angularVelocityScale;
    m_fluidLinearVelocityScale = other.m_fluidLinearVelocityScale;
    m_fluidAngularVelocityScale = other.m_fluidAngularVelocityScale;
    m_fluidDrag = other.m_fluidDrag;
    m_fluidBuoyancy = other.m_fluidBuoyancy;
    m_meshState = other.m_meshState;
    m_baseShapeIndex = other.m_baseShapeIndex;
}

uint32_t eShape::GetAllCollisionMasks(const eCollisionMaskSet* set) const
{
    return set ? set->GetBits(m_surface) : 0u;
}

bool eShape::HasHardSurface(const eSurfacePropertySet* set) const
{
    const eSurfaceProperty* property = set ? set->Get(m_surface).GetSubObject(0) : nullptr;
    // Written as a negation so that a missing set or property counts as hard; only a property
    // flagged soft gives false.
    return !(property && property->GetSurfaceFlag(eSurfaceProperty::kFlagSoft));
}

// The second step's defaults: this shape first.
bool eShape::Collide(const eBoxShape* other, int, int, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    return eCollision::GenericConvexCollide(*this, *other, fa, fb, info);
}

bool eShape::Collide(const eSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    return eCollision::GenericConvexCollide(*this, *other, fa, fb, info);
}

bool eShape::Collide(const eMultiSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    return eCollision::ShapeMultiSphere(*this, *other, fa, fb, info);
}

bool eShape::Collide(const eCapsuleShape* other, int, int, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    return eCollision::GenericConvexCollide(*this, *other, fa, fb, info);
}

bool eShape::Collide(const eCylinderShape* other, int, int, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    return eCollision::GenericConvexCollide(*this, *other, fa, fb, info);
}

bool eShape::Collide(const eConvexHullShape* other, int, int, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    return eCollision::GenericConvexCollide(*this, *other, fa, fb, info);
}

bool eShape::Collide(const eCompoundShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    // Of the two indices only b goes on, naming the compound's child to test.
    return eCollision::ShapeCompound(*this, *other, b, fa, fb, info);
}

bool eShape::Collide(const eMeshShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                     eCollisionContactInfo* info) const
{
    // Here b names the mesh's tri-list.
    return eCollision::ShapeMesh(*this, *other, b, fa, fb, info);
}

void eShape::GetVolumeUnderPlane(eDragAreaUtil*, const mPlane&, const mOCS&, float* volume, mVec3*) const
{
    *volume = 0.0f;
}

void eShape::GetColliderSnapHeight(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    // The call is virtual, so a shape that overrides only its projection gets a matching snap
    // height.
    GetProjectedMinMax(axis, frame, min, max);
}

void eShape::GetProjectedMinMax(const mVec3&, const mOCS&, float* min, float* max) const
{
    *min = 0.0f;
    *max = 0.0f;
}

void eShape::GetSupport(const mVec3&, const mOCS&, mVec3* out) const
{
    *out = mVec3::Zero();
}

// Writes nothing, so a caller that may reach this default must set up the support beforehand.
void eShape::GetSupport(const mVec3&, const mOCS&, eCollisionSupport*) const {}

bool eShape::NeedsRollingFriction(float* radius) const
{
    *radius = 0.0f;
    return false;
}

void eShape::ComputeMinAxis()
{
    mBox box;
    // The identity frame keeps the result independent of where a body places the shape.
    GetAABB(&box, mOCS::Identity());
    if (box.IsEmpty())
    {
        m_minAxis = 0.0f;
        return;
    }
    const mVec3 extent(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
    // Half the smallest extent would just touch the box's sides; 0.49 stays slightly inside. A box
    // of 2 by 4 by 1 gives 0.49.
    m_minAxis = 0.49f * mMin(mMin(extent.x, extent.y), extent.z);
}

void eShape::SetDerivedValues(bool radiusFromShape)
{
    // When false, m_shapeRadius keeps its present value; the minimum axis is recomputed either
    // way.
    if (radiusFromShape)
        m_shapeRadius = GetShapeRadius();
    ComputeMinAxis();
}

bool eShape::TestAABBs(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb, bool otherIsMesh) const
{
    // The second shape's box and the frame every box is taken in.
    mOCS reference = fb;
    mBox boxB;
    // The flag alone decides the cast below, so it must be true only when other really is a mesh.
    if (otherIsMesh)
    {
        const eMeshShape* mesh = static_cast<const eMeshShape*>(other);
        const mBox* box = b >= 0 ? mesh->GetTriListBox(b) : mesh->GetRootBox();
        // An index without a box counts as no overlap.
        if (!box)
            return false;
        boxB = *box;
    }
    else if (other->HasSubShapes() && b >= 0)
    {
        const eShape* sub = other->GetSubShape(b);
        // The child's placement is combined with the compound's, so the child's own frame becomes
        // the reference and its box can be taken at identity.
        reference.Xform(sub->m_localFrame, fb);
        sub->GetAABB(&boxB, mOCS::Identity());
    }
    else
    {
        other->GetAABB(&boxB, mOCS::Identity());
    }

    // The first shape's box in that frame.
    const eShape* first = this;
    mOCS world = fa;
    if (HasSubShapes() && a >= 0)
    {
        first = GetSubShape(a);
        world.Xform(first->m_localFrame, fa);
    }
    mOCS relative;
    // Expresses the first shape's placement in the reference frame. Without rotation, a first
    // shape at x = 5 and a second at x = 3 give x = 2; with half extents of 1 the boxes span 1 to
    // 3 and -1 to 1 on that axis and just touch, which counts.
    relative.XformInv(world, reference);
    mBox boxA;
    // The box encloses the shape as rotated into that frame, and only the reference axes are
    // compared, so true does not prove that the shapes themselves meet.
    first->GetAABB(&boxA, relative);
    return boxB.Contains(boxA) != 0;
}

void eShape::AddSweptContact(const mCollideHit& hit, const eCollisionInfo& info, eContactCollector* collector)
{
    const mOCS& frame = collector->GetLocalToWorld();
    eContact contact{};
    // The normal is a direction and takes only the basis; the point below takes the whole frame,
    // position included. The distance is filed as measured.
    contact.normal.Xform(hit.normal, frame.basis);
    contact.normal.Normalize();
    contact.point.Xform(hit.point, frame);
    contact.distance = hit.distance;
    // Without a geom the surface stays as value-initialised above.
    if (info.geom)
        contact.surface = info.geom->GetSurfaceProperty(info.surfaceIndex);
    contact.geom = info.geom;
    contact.colliderIndex = info.colliderIndex;
    contact.subShapeIndex = static_cast<int32_t>(info.subShapeIndex);
    contact.feature = static_cast<mTriangle::mTriColPos>(0);
    const eSurfaceProperty* property = contact.surface.GetSubObject(0);
    // A surface that yields no property object is filed as blocking.
    const bool soft = property && property->GetSurfaceFlag(eSurfaceProperty::kFlagSoft);
    collector->AddContactPoint(soft ? eContactCollector::kSoft : eContactCollector::kBlocking, contact, false);
}

void eShape::AddSweptTriangleContact(const mCollideHit& hit, mTriangle::mTriColPos feature, const mTriangle& tri,
                                     const eCollisionInfo& info, eContactCollector* collector)
{
    const eSurfacePropertyRef surface = info.geom ? info.geom->GetSurfaceProperty(info.surfaceIndex)
                                                  : eSurfacePropertyRef();
    // Point and normal go in unchanged, being in the collector's frame already. The surface is
    // recorded but its soft flag is not consulted: each hit is filed as blocking.
    collector->AddContactPoint(eContactCollector::kBlocking, hit.point, hit.normal, hit.distance, info.geom,
                               info.colliderIndex, static_cast<int>(info.subShapeIndex), surface, feature, tri, false);
}
