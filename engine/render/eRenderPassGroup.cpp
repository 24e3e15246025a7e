/*
 * Registers the pass group, with group flags derived from eRenderPass's type.
 */
#include "engine/render/eRenderPassGroup.h"

C_REFLECTED_TYPE(eRenderPassGroup, nullptr, 0x2C282733, &eRenderPassGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eRenderPass::Type()))
