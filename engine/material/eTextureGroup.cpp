/*
 * Registers the texture group, deriving its type flags from eTexture's type.
 */
#include "engine/material/eTextureGroup.h"

C_REFLECTED_TYPE(eTextureGroup, nullptr, 0xB, &eTextureGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eTexture::Type()))
