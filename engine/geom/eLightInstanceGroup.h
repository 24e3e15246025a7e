#pragma once
// The group of loaded placed lights ("Lights", "lte").
#include "core/cGroup.h"
#include "engine/geom/eLightInstance.h"

class eLightInstanceGroup : public cGroupT<eLightInstance>
{
    C_REFLECTED_CLASS(eLightInstanceGroup, cGroupT<eLightInstance>)
public:
    explicit eLightInstanceGroup(cBase* owner = nullptr) : cGroupT(owner) {}
    // From another group of placed lights only.
    void AssignCopy(const cBase* source) override
    {
        if (source && source->IsA(Type()))
            cGroupT::AssignCopy(source);
    }
};
