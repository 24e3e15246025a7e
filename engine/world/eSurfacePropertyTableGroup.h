#pragma once
// The group of surface-property tables; each is a file of its own.
#include "core/cGroup.h"
#include "engine/world/eSurfacePropertyTable.h"

class eSurfacePropertyTableGroup : public cGroupT<eSurfacePropertyTable>
{
    C_REFLECTED_CLASS(eSurfacePropertyTableGroup, cGroupT<eSurfacePropertyTable>)
public:
    explicit eSurfacePropertyTableGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
