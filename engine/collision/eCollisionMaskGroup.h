#pragma once
// The group of collision masks; each is a file of its own.
#include "core/cGroup.h"
#include "engine/collision/eCollisionMask.h"

class eCollisionMaskGroup : public cGroupT<eCollisionMask>
{
    C_REFLECTED_CLASS(eCollisionMaskGroup, cGroupT<eCollisionMask>)
public:
    explicit eCollisionMaskGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
