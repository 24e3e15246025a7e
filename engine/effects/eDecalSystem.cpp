#include "engine/effects/eDecalSystem.h"

void eDecalSystem::Reset(cMemPool*, bool) {}

void eDecalSystem::Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
                        unsigned) const
{
}
