#pragma once
// The group of portals; each portal is an object file of its own.
#include "core/cGroup.h"
#include "engine/world/ePortal.h"

class ePortalGroup : public cGroupT<ePortal>
{
    C_REFLECTED_CLASS(ePortalGroup, cGroupT<ePortal>)
public:
    explicit ePortalGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
