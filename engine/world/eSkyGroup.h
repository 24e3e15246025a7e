#pragma once
// The group of skies; each sky is an object file of its own.
#include "core/cGroup.h"
#include "engine/world/eSky.h"

class eSkyGroup : public cGroupT<eSky>
{
    C_REFLECTED_CLASS(eSkyGroup, cGroupT<eSky>)
public:
    explicit eSkyGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
