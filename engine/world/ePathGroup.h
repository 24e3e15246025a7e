#pragma once
// The group of paths; they are stored with their group, not each in a file
// of its own.
#include "core/cGroup.h"
#include "engine/world/ePath.h"

class ePathGroup : public cGroupT<ePath>
{
    C_REFLECTED_CLASS(ePathGroup, cGroupT<ePath>)
public:
    explicit ePathGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
