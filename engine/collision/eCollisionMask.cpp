/*
 * Registers the collision mask type; copying from null or an object of another type changes
 * nothing.
 */
#include "engine/collision/eCollisionMask.h"

C_REFLECTED_TYPE(eCollisionMask, "Collision Mask", 0x7E, &eCollisionMask::New, "CollisionMasks", "srf", 5)

void eCollisionMask::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::operator=(*static_cast<const eCollisionMask*>(source));
}
