// GJK and EPA. Not built yet: the generic test answers false and leaves the
// info untouched.
#include "engine/collision/eCollision.h"

bool eCollision::GenericConvexCollide(const eShape&, const eShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}
