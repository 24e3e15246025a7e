#pragma once
// The group of renderer light sets; each set is stored in a file of its own.
#include "core/cGroup.h"
#include "engine/render/eRendererLightSet.h"

class eRendererLightSetGroup : public cGroupT<eRendererLightSet>
{
    C_REFLECTED_CLASS(eRendererLightSetGroup, cGroupT<eRendererLightSet>)
public:
    explicit eRendererLightSetGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
