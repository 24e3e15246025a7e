/*
 * Defines the reflected type for sprite references, created through gcDesiredSprite::New.
 */
#include "game/ref/gcDesiredSprite.h"

C_REFLECTED_TYPE(gcDesiredSprite, "Desired Sprite", 0x16E, &gcDesiredSprite::New, nullptr, nullptr, 0)
