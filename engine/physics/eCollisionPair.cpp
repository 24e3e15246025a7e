#include "engine/physics/eCollisionPair.h"

// No pair is made yet: the broadphase keeps no pairs, so neither operation
// is reached in a step.
bool eCollisionPair::IsDisjoint() const
{
    return true;
}

bool eCollisionPair::Collide(uint16_t, eConstraintSolver*, float)
{
    return false;
}
