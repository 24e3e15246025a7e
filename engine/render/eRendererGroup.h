#pragma once
// The group of renderers; each renderer is stored in a file of its own.
#include "core/cGroup.h"
#include "engine/render/eRenderer.h"

class eRendererGroup : public cGroupT<eRenderer>
{
    C_REFLECTED_CLASS(eRendererGroup, cGroupT<eRenderer>)
public:
    explicit eRendererGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
