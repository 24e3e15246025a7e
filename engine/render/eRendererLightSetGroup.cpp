/*
 * Registers the group type, deriving its flags from the eRendererLightSet type.
 */
#include "engine/render/eRendererLightSetGroup.h"

C_REFLECTED_TYPE(eRendererLightSetGroup, nullptr, 0x21122ABB, &eRendererLightSetGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eRendererLightSet::Type()))
