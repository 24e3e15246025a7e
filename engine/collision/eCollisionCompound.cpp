// Shapes against one sub-shape of a compound. The sub-shape is placed in the
// world and run through the ordinary dispatch; its contacts are tagged with
// the sub-object index. When it misses, the axis recorded is one that
// separates the other shape from the compound's whole box, so that it holds
// for every sub-shape while the shapes stay apart.
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eSphereShape.h"

namespace
{
constexpr int kGjkIterations = 100;

// The entry points check their child index here first: one out of range makes the test return
// false with info untouched, holding neither contact nor axis.
bool IsSubShapeIndex(const eCompoundShape& compound, int i)
{
    return i >= 0 && i < compound.GetNumSubShapes();
}

// Appends the contacts of a sub-test, the sub-object field of each replaced
// by the given value when replace, else only its low byte by low.
void AppendTagged(const eCollisionContactInfo& local, eCollisionContactInfo* info, bool replace, uint16_t value)
{
    for (int k = 0; k < local.GetNumContacts(); ++k)
    {
        eCollisionContact c = local.GetContact(k);
        // In the merging case value is OR-ed into a cleared low byte, so it must fit in 8 bits or
        // it would leak into the high byte. A key of 0x0300 with value 5 becomes 0x0305.
        c.feature.subObjects = replace ? value : static_cast<uint16_t>((c.feature.subObjects & 0xFF00u) | value);
        info->AddContact(c);
    }
}

// Records, when GJK proves shape a (placed by fa) apart from the compound's
// box, the direction it found.
void RecordAxisAgainstBox(const eShape& a, const eCompoundShape& compound, const mOCS& fa, const mOCS& fb,
                          eCollisionContactInfo* info)
{
    eBoxShape box;
    mOCS boxFrame;
    compound.GetBoxShape(fb, &box, &boxFrame);
    mVec3 simplex[4];
    mVec3 closest = mVec3::Zero();
    int count = 0;
    // GJK returning false means the shapes are apart. The length check keeps a zero vector out,
    // since SetSeperationAxis would mark even that as set. When a overlaps the box, no axis is
    // recorded although the sub-shape was missed.
    if (!eCollision::GJK(a, box, fa, boxFrame, mVec3(1, 0, 0), kGjkIterations, simplex, &closest, &count, nullptr) &&
        closest.LengthSquared() > 0.0f)
        info->SetSeperationAxis(closest);
}
} // namespace

bool eCollision::ShapeCompound(const eShape& a, const eCompoundShape& b, int child, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info)
{
    if (!IsSubShapeIndex(b, child))
        return false;
    mOCS subFrame;
    b.GetSubShapeFrame(child, fb, &subFrame);
    // The sub-test writes to its own info, so the tag below reaches its contacts alone, and an
    // axis it leaves, which would hold for this one child, is dropped with it.
    eCollisionContactInfo local;
    if (a.Collide(b.GetSubShape(child), 0, 0, fa, subFrame, &local))
    {
        // The sub-shape is B here, so its index goes in the low byte and whatever the sub-test put
        // in the high byte for a survives. Indices wrap at 256: child 260 is tagged 4.
        AppendTagged(local, info, false, static_cast<uint16_t>(child & 0xFF));
        return true;
    }
    RecordAxisAgainstBox(a, b, fa, fb, info);
    return false;
}

bool eCollision::BoxCompound(const eBoxShape& a, const eCompoundShape& b, int child, const mOCS& fa, const mOCS& fb,
                             eCollisionContactInfo* info)
{
    return ShapeCompound(a, b, child, fa, fb, info);
}

bool eCollision::SphereCompound(const eSphereShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                                const mOCS& fb, eCollisionContactInfo* info)
{
    return ShapeCompound(a, b, child, fa, fb, info);
}

bool eCollision::CapsuleCompound(const eCapsuleShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                                 const mOCS& fb, eCollisionContactInfo* info)
{
    return ShapeCompound(a, b, child, fa, fb, info);
}

bool eCollision::ConvexHullCompound(const eConvexHullShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                                    const mOCS& fb, eCollisionContactInfo* info)
{
    return ShapeCompound(a, b, child, fa, fb, info);
}

bool eCollision::MultiSphereCompound(const eMultiSphereShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                                     const mOCS& fb, eCollisionContactInfo* info)
{
    if (!IsSubShapeIndex(b, child))
        return false;
    const eShape& sub = *b.GetSubShape(child);
    mOCS subFrame;
    b.GetSubShapeFrame(child, fb, &subFrame);
    bool any = false;
    const int count = a.m_sphereCount < eMultiSphereShape::kMaxSpheres ? a.m_sphereCount : eMultiSphereShape::kMaxSpheres;
    for (int k = 0; k < count; ++k)
    {
        eSphereShape sphere;
        sphere.m_shapeRadius = a.m_spheres[k].GetRadius();
        mOCS sphereFrame = fa;
        sphereFrame.position.AddScaled(fa.basis.up, a.m_spheres[k].GetCenter().z);
        eCollisionContactInfo local;
        // The sub-shape runs as A and the sphere as B, the reverse of this method's order, so the
        // normals come back pointing toward the sphere and are negated before they are kept.
        if (!sub.Collide(&sphere, 0, 0, subFrame, sphereFrame, &local))
            continue;
        local.NegateNormals();
        // Both bytes are replaced, sphere index high and child low: sphere 2 against child 5 gives
        // 0x0205.
        AppendTagged(local, info, true, eContactFeature::PackPair(static_cast<unsigned>(k), static_cast<unsigned>(child)));
        any = true;
    }
    if (!any)
    {
        // One axis has to serve all the spheres, so a capsule with the multi-sphere's radius and
        // half length is held against the compound's box, and only after each sphere has missed.
        eCapsuleShape capsule;
        capsule.m_radius = a.m_radius;
        capsule.m_halfLength = a.m_halfLength;
        RecordAxisAgainstBox(capsule, b, fa, fb, info);
    }
    return any;
}

bool eCollision::CompoundCompound(const eCompoundShape& a, const eCompoundShape& b, int childA, int childB,
                                  const mOCS& fa, const mOCS& fb, eCollisionContactInfo* info)
{
    if (!IsSubShapeIndex(a, childA) || !IsSubShapeIndex(b, childB))
        return false;
    mOCS frameA, frameB;
    a.GetSubShapeFrame(childA, fa, &frameA);
    b.GetSubShapeFrame(childB, fb, &frameB);
    eCollisionContactInfo local;
    if (a.GetSubShape(childA)->Collide(b.GetSubShape(childB), 0, 0, frameA, frameB, &local))
    {
        // Tagging the local info before the copy matters: SetSubObjectFeature rewrites each
        // contact held, and info may already carry contacts of other child pairs.
        local.SetSubObjectFeature(static_cast<unsigned>(childA), static_cast<unsigned>(childB));
        for (int k = 0; k < local.GetNumContacts(); ++k)
            info->AddContact(local.GetContact(k));
        return true;
    }
    eBoxShape boxA, boxB;
    mOCS boxFrameA, boxFrameB;
    a.GetBoxShape(fa, &boxA, &boxFrameA);
    b.GetBoxShape(fb, &boxB, &boxFrameB);
    mVec3 axis;
    // Both compounds are boxed whole, so an axis found here parts all their child pairs at once.
    // Overlapping boxes leave info without one.
    if (GetSeperationAxis(boxA, boxB, boxFrameA, boxFrameB, &axis))
        info->SetSeperationAxis(axis);
    return false;
}
