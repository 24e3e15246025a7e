#pragma once
// The group of environment maps, which load with their regions.
#include "core/cGroup.h"
#include "engine/material/eEnvironmentMap.h"

class eEnvironmentMapGroup : public cGroupT<eEnvironmentMap>
{
    C_REFLECTED_CLASS(eEnvironmentMapGroup, cGroupT<eEnvironmentMap>)
public:
    explicit eEnvironmentMapGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
