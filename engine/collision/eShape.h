#pragma once
// The base of every collision shape. A shape describes geometry in its own
// frame only: every query gets the frame (an mOCS) that places it, so one
// shape serves many bodies. Shapes are read from blocks inside the objects
// that own them and are read-only afterwards.
//
// Conventions of every shape:
// - A frame maps a local point p to position + p.x*right + p.y*forward +
//   p.z*up; directions use the rows only.
// - A shape is centred on its local origin.
// - Directions given to supports and projections are unit vectors.
// - The point support is the point furthest along a direction; the feature
//   support is the feature furthest along the negated direction.
// - Casts take the ray or moving sphere in the shape's frame and answer in
//   it.
//
// Narrow phase by double dispatch: the first shape's Collide(const eShape*)
// calls the second shape's Collide overload for the first shape's class with
// the roles exchanged (indices and frames swapped) and negates every normal
// it gets back, so normals always reach the caller pointing from the first
// shape toward the second. The typed overloads end in a pair function of
// eCollision.
#include "core/cBase.h"
#include "core/cName.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "math/mBox.h"
#include "math/mTriangle.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

class eBoxShape;
class eCapsuleShape;
class eCollisionMaskSet;
class eCollisionSupport;
class eCompoundShape;
class eContactCollector;
class eConvexHullShape;
class eCylinderShape;
class eDragAreaUtil;
class eMeshShape;
class eMultiSphereShape;
class eSphereShape;
class eSurfacePropertySet;
class eSweptVolumeCollisionHandler;
struct eCollisionInfo;
struct mCollideHit;
struct mCollideInfo;
struct mPlane;
struct mRay;
struct mSphere;

class eShape : public cBase
{
    C_REFLECTED_CLASS(eShape, cBase)
public:
    static constexpr unsigned kVersion = 7;

    explicit eShape(cBase* owner = nullptr) : cBase(owner) {}
    ~eShape() override = default;

    // The base block, inside the concrete shape's block: versions 1 to 7.
    //   1: name, surface, node index, the local frame (position first, then
    //      the right, forward and up rows)
    //   2: mass, inverse mass, inverse inertia, the linear and angular
    //      velocity scales, the fluid linear velocity scale, fluid drag and
    //      buoyancy
    //   3: mesh state; 4: base-shape index; 5: nothing more; 6: the
    //      sub-shape byte (any non-zero value is true); 7: centre of mass
    // Fields a version lacks keep their defaults. Another version, or a
    // block too short for its version's fields, is skipped and the read
    // fails with the shape unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eShape part of a shape.
    void AssignCopy(const cBase* source) override;

    // Sub-shapes a pair may address (a compound's children).
    virtual int GetNumSubShapes() const { return 1; }
    virtual const eShape* GetSubShape(int) const { return this; }
    virtual bool IsSubShape() const { return m_isSubShape; }
    virtual int GetSurface() const { return m_surface; }
    virtual bool HasSubShapes() const { return false; }
    // The collision-mask bits of the shape's surfaces under a set: those of
    // its surface index; 0 when the index lies outside the set or the entry
    // names no mask.
    virtual uint32_t GetAllCollisionMasks(const eCollisionMaskSet* set) const;
    // False when the surface property of the shape's surface index is soft;
    // true when the index lies outside the set or names no property.
    virtual bool HasHardSurface(const eSurfacePropertySet* set) const;
    // A body of this shape can be moved by a swept-volume handler.
    virtual bool CanSweep() const { return false; }

    // The ray against the shape; on a hit writes the point, the surface
    // normal and the distance along the ray.
    virtual bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                         float* distance) const = 0;
    // A sphere moving along the sweep against the shape; on a hit writes the
    // sphere's centre at contact, the normal and the distance travelled.
    virtual bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                            mVec3* point, mVec3* normal, float* distance) const = 0;
    // Each of count spheres moving along its own sweep against the shape:
    // one contact per hit filed in the collector; true when any hit.
    virtual bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                  const eCollisionInfo& info, eContactCollector* collector) const = 0;
    // The handler that moves a body of this shape along the sweep.
    virtual eSweptVolumeCollisionHandler* GetCollisionHandler(const mCollideInfo&) const { return nullptr; }
    // The radius about the shape's origin that bounds it.
    virtual float GetShapeRadius() const = 0;
    // The axis-aligned box of the shape placed by the frame.
    virtual void GetAABB(mBox* box, const mOCS& frame) const = 0;

    // The narrow phase against another shape. fa places this shape, fb the
    // other, in one common space; a and b are the sub-shape indices (this
    // shape's first). True when contacts were added to info.
    virtual bool Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const = 0;
    // The second step: this shape against an operand of a known class. The
    // defaults run, with this shape first, the generic convex test for
    // convex operands, ShapeMultiSphere, ShapeCompound and ShapeMesh.
    virtual bool Collide(const eBoxShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;
    virtual bool Collide(const eSphereShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;
    virtual bool Collide(const eMultiSphereShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;
    virtual bool Collide(const eCapsuleShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;
    virtual bool Collide(const eCylinderShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;
    virtual bool Collide(const eConvexHullShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;
    virtual bool Collide(const eCompoundShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;
    virtual bool Collide(const eMeshShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const;

    // The diagonal of the inertia tensor of a solid of this shape with the
    // mass, in the shape's frame.
    virtual void GetInertialTensor(float mass, mVec3* out) const = 0;
    virtual float GetVolume() const = 0;
    // The part of the placed shape under the plane (n . p < d): its volume,
    // its world centre, and its submerged surface added to the drag
    // collector. The default: volume 0, the centre untouched.
    virtual void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                     mVec3* centre) const;
    // The interval of the placed shape along the axis, as far as colliders
    // reach below a model; the default is GetProjectedMinMax.
    virtual void GetColliderSnapHeight(const mVec3& axis, const mOCS& frame, float* min, float* max) const;
    // The interval of the placed shape projected on the axis; the default is
    // 0 to 0.
    virtual void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const;
    // The point furthest along the direction; the default is the origin.
    virtual void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const;
    // The feature furthest along the negated direction; the default leaves
    // the support untouched.
    virtual void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const;
    // The shape rolls: the solver adds rolling friction with the radius
    // written. The default: false, radius 0.
    virtual bool NeedsRollingFriction(float* radius) const;

    // Sets m_minAxis from the shape's box at the identity frame: 0.49 times
    // its smallest extent, or 0 when the box is inverted on all three axes.
    // Code that builds or changes a shape calls it.
    void ComputeMinAxis();
    // Whether the boxes of two (sub-)shapes overlap, touching included,
    // taken in the frame of the second. A negative index means the whole
    // shape. otherIsMesh: the other shape is a mesh whose tri-list boxes are
    // used (its root box for a negative index).
    bool TestAABBs(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb, bool otherIsMesh) const;

    // Placement in the parent compound's frame (used when m_isSubShape).
    mOCS m_localFrame = mOCS::Identity();
    // Offset of the centre of mass in the shape's frame.
    mVec3 m_centerOfMass = mVec3::Zero();
    bool m_isSubShape = false;
    cName m_name;
    // Entry in the owner's collision-mask and surface sets; negative: none.
    int32_t m_surface = 0;
    // Skeleton node of the owning model that carries the shape; -1: none.
    int32_t m_nodeIndex = 0;
    float m_shapeRadius = -1.0f;
    // 0.49 times the smallest extent of the shape's own box: the radius of a
    // sphere that fits inside; continuous collision sweeps it.
    float m_minAxis = 0.0f;
    float m_mass = 5.0f;
    float m_invMass = 0.2f; // stored, never derived from the mass
    mVec3 m_invInertia = mVec3::Zero();
    float m_linearVelocityScale = 1.0f;
    float m_angularVelocityScale = 1.0f;
    float m_fluidLinearVelocityScale = 0.98f;
    float m_fluidAngularVelocityScale = 0.96f; // never stored
    float m_fluidDrag = 0.25f;
    float m_fluidBuoyancy = 1.3f;
    // Mesh state the shape belongs to; -1: every state.
    int32_t m_meshState = -1;
    // Index, in the owning mesh's shape list, of the shape this one stands
    // for; -1 ends the chain.
    int32_t m_baseShapeIndex = -1;

protected:
    // The first step of the double dispatch for a shape of class Self: the
    // other shape's overload for Self with the roles exchanged, then every
    // normal negated when it collided.
    template <class Self>
    static bool CollideReversed(const Self* self, const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info);
    // A pair function that takes the other shape first, run for this shape
    // (placed by fa) and the other (fb), its normals then turned to point
    // from this shape toward the other.
    template <class Other, class Self>
    static bool CollideAsSecond(bool (*pair)(const Other&, const Self&, const mOCS&, const mOCS&,
                                             eCollisionContactInfo*),
                                const Other* other, const Self* self, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info)
    {
        if (!pair(*other, *self, fb, fa, info))
            return false;
        info->NegateNormals();
        return true;
    }
    // The same for a pair function that also takes a sub-shape or tri-list
    // index of this shape (a compound or a mesh).
    template <class Other, class Self>
    static bool CollideAsSecond(bool (*pair)(const Other&, const Self&, int, const mOCS&, const mOCS&,
                                             eCollisionContactInfo*),
                                std::type_identity_t<const Other*> other, std::type_identity_t<const Self*> self,
                                int index, const mOCS& fa, const mOCS& fb, eCollisionContactInfo* info)
    {
        if (!pair(*other, *self, index, fb, fa, info))
            return false;
        info->NegateNormals();
        return true;
    }
    // Files the contact of a swept-sphere hit taken in this shape's frame
    // (normal, point and distance), carried into the collector's frame, with
    // the geom, indices and surface of the collision info: in the soft list
    // when the surface is soft, else as blocking.
    static void AddSweptContact(const mCollideHit& hit, const eCollisionInfo& info, eContactCollector* collector);
    // The same for a hit on a triangle, given in the collector's frame with
    // the feature touched: filed with the triangle, so that the collector can
    // tell shared edges and corners apart.
    static void AddSweptTriangleContact(const mCollideHit& hit, mTriangle::mTriColPos feature, const mTriangle& tri,
                                        const eCollisionInfo& info, eContactCollector* collector);
    // The derived values of a shape just read: the radius from
    // GetShapeRadius (unless the shape keeps it as read) and the minimum
    // axis.
    void SetDerivedValues(bool radiusFromShape);
};

// The Collide rows a concrete shape overrides, declared in one place: the
// first step and the typed rows of every class but the cylinder (whose row
// shapes override only where they have a pair function of their own).
#define E_SHAPE_COLLIDE_ROWS                                                                                     \
    using eShape::Collide;                                                                                      \
    bool Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                            \
                 eCollisionContactInfo* info) const override;                                                  \
    bool Collide(const eBoxShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                         \
                 eCollisionContactInfo* info) const override;                                                  \
    bool Collide(const eSphereShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                      \
                 eCollisionContactInfo* info) const override;                                                  \
    bool Collide(const eMultiSphereShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                 \
                 eCollisionContactInfo* info) const override;                                                  \
    bool Collide(const eCapsuleShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                     \
                 eCollisionContactInfo* info) const override;                                                  \
    bool Collide(const eConvexHullShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                  \
                 eCollisionContactInfo* info) const override;                                                  \
    bool Collide(const eCompoundShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                    \
                 eCollisionContactInfo* info) const override;                                                  \
    bool Collide(const eMeshShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                        \
                 eCollisionContactInfo* info) const override;
#define E_SHAPE_COLLIDE_CYLINDER_ROW                                                                             \
    bool Collide(const eCylinderShape* other, int a, int b, const mOCS& fa, const mOCS& fb,                    \
                 eCollisionContactInfo* info) const override;

// Defined here so that every concrete shape's dispatch is the same code.
template <class Self>
bool eShape::CollideReversed(const Self* self, const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                             eCollisionContactInfo* info)
{
    if (!other->Collide(self, b, a, fb, fa, info))
        return false;
    info->NegateNormals();
    return true;
}
