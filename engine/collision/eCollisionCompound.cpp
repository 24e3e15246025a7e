// Shapes against compound children. Not built yet: each answers false and
// leaves the info untouched.
#include "engine/collision/eCollision.h"

bool eCollision::BoxCompound(const eBoxShape&, const eCompoundShape&, int, const mOCS&, const mOCS&,
                             eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereCompound(const eSphereShape&, const eCompoundShape&, int, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereCompound(const eMultiSphereShape&, const eCompoundShape&, int, const mOCS&, const mOCS&,
                                     eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CapsuleCompound(const eCapsuleShape&, const eCompoundShape&, int, const mOCS&, const mOCS&,
                                 eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ConvexHullCompound(const eConvexHullShape&, const eCompoundShape&, int, const mOCS&, const mOCS&,
                                    eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ShapeCompound(const eShape&, const eCompoundShape&, int, const mOCS&, const mOCS&,
                               eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CompoundCompound(const eCompoundShape&, const eCompoundShape&, int, int, const mOCS&, const mOCS&,
                                  eCollisionContactInfo*)
{
    return false;
}
