#pragma once
// The group of environments; each is a file of its own.
#include "core/cGroup.h"
#include "engine/material/eEnvironment.h"

class eEnvironmentGroup : public cGroupT<eEnvironment>
{
    C_REFLECTED_CLASS(eEnvironmentGroup, cGroupT<eEnvironment>)
public:
    explicit eEnvironmentGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
