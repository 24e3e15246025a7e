#pragma once
// The common base of the map and its regions: a factory that owns, in its
// groups, the world content of its part of the world. So far only its type
// record: the world-level objects and adding to the world come with the
// regions.
#include "core/cFactory.h"

class gcRegionBase : public cFactory
{
    C_REFLECTED_CLASS(gcRegionBase, cFactory)
public:
    explicit gcRegionBase(cBase* owner = nullptr) : cFactory(owner) {}
};
