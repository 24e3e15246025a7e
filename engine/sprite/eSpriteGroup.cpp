/*
 * Registers the sprite object group, taking its type flags from eSprite's own type.
 */
#include "engine/sprite/eSpriteGroup.h"

C_REFLECTED_TYPE(eSpriteGroup, nullptr, 0x3E, &eSpriteGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eSprite::Type()))
