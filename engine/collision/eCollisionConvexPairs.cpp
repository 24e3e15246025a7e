// The dedicated convex pair tests. Not built yet: each answers false and
// leaves the info untouched.
#include "engine/collision/eCollision.h"

bool eCollision::BoxBox(const eBoxShape&, const eBoxShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::BoxSphere(const eBoxShape&, const eSphereShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::BoxMultiSphere(const eBoxShape&, const eMultiSphereShape&, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}

bool eCollision::BoxCapsule(const eBoxShape&, const eCapsuleShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::BoxConvexHull(const eBoxShape&, const eConvexHullShape&, const mOCS&, const mOCS&,
                               eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereSphere(const eSphereShape&, const eSphereShape&, const mOCS&, const mOCS&,
                              eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereMultiSphere(const eSphereShape&, const eMultiSphereShape&, const mOCS&, const mOCS&,
                                   eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereCapsule(const eSphereShape&, const eCapsuleShape&, const mOCS&, const mOCS&,
                               eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereConvexHull(const eSphereShape&, const eConvexHullShape&, const mOCS&, const mOCS&,
                                  eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereMultiSphere(const eMultiSphereShape&, const eMultiSphereShape&, const mOCS&, const mOCS&,
                                        eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereCapsule(const eMultiSphereShape&, const eCapsuleShape&, const mOCS&, const mOCS&,
                                    eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereConvexHull(const eMultiSphereShape&, const eConvexHullShape&, const mOCS&, const mOCS&,
                                       eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CapsuleCapsule(const eCapsuleShape&, const eCapsuleShape&, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CapsuleConvexHull(const eCapsuleShape&, const eConvexHullShape&, const mOCS&, const mOCS&,
                                   eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ConvexHullConvexHull(const eConvexHullShape&, const eConvexHullShape&, const mOCS&, const mOCS&,
                                      eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ShapeMultiSphere(const eShape&, const eMultiSphereShape&, const mOCS&, const mOCS&,
                                  eCollisionContactInfo*)
{
    return false;
}
