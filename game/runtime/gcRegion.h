#pragma once
// A region ("Regions", "rgn"): a part of a map's world that streams into one
// of the map's two region slots. So far its type, so that the background
// loader can hold the regions it loads; the content, the slots and the
// streaming come with the regions.
#include "game/runtime/gcRegionBase.h"

class gcRegion : public gcRegionBase
{
    C_REFLECTED_CLASS(gcRegion, gcRegionBase)
public:
    explicit gcRegion(cBase* owner = nullptr) : gcRegionBase(owner) {}
};
