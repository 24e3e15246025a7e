#pragma once
// The group of surface sets; each is a file of its own.
#include "core/cGroup.h"
#include "engine/world/eSurfacePropertySet.h"

class eSurfacePropertySetGroup : public cGroupT<eSurfacePropertySet>
{
    C_REFLECTED_CLASS(eSurfacePropertySetGroup, cGroupT<eSurfacePropertySet>)
public:
    explicit eSurfacePropertySetGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
