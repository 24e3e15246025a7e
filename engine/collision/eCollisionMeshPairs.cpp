// Shapes against mesh tri-lists. Not built yet: each answers false and
// leaves the info untouched.
#include "engine/collision/eCollision.h"

bool eCollision::BoxMesh(const eBoxShape&, const eMeshShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereMesh(const eSphereShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                            eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereMesh(const eMultiSphereShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                                 eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CapsuleMesh(const eCapsuleShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                             eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ConvexHullMesh(const eConvexHullShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CompoundMesh(const eCompoundShape&, const eMeshShape&, int, int, const mOCS&, const mOCS&,
                              eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ShapeMesh(const eShape&, const eMeshShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}
