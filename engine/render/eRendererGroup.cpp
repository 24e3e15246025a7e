/*
 * Registers the group type, deriving its flags from the eRenderer type.
 */
#include "engine/render/eRendererGroup.h"

C_REFLECTED_TYPE(eRendererGroup, nullptr, 0x2BC45880, &eRendererGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eRenderer::Type()))
