#pragma once
// The group of render passes; each pass is stored in a file of its own.
#include "core/cGroup.h"
#include "engine/render/eRenderPass.h"

class eRenderPassGroup : public cGroupT<eRenderPass>
{
    C_REFLECTED_CLASS(eRenderPassGroup, cGroupT<eRenderPass>)
public:
    explicit eRenderPassGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
