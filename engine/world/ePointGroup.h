#pragma once
// The group of points; they are stored with their group, not each in a file
// of its own.
#include "core/cGroup.h"
#include "engine/world/ePoint.h"

class ePointGroup : public cGroupT<ePoint>
{
    C_REFLECTED_CLASS(ePointGroup, cGroupT<ePoint>)
public:
    explicit ePointGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
