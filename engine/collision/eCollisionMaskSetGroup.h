#pragma once
// The group of collision-mask sets; each is a file of its own.
#include "core/cGroup.h"
#include "engine/collision/eCollisionMaskSet.h"

class eCollisionMaskSetGroup : public cGroupT<eCollisionMaskSet>
{
    C_REFLECTED_CLASS(eCollisionMaskSetGroup, cGroupT<eCollisionMaskSet>)
public:
    explicit eCollisionMaskSetGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
