#include "engine/sprite/eSprite.h"

C_REFLECTED_TYPE(eSprite, "Sprite", 0x0000004C, nullptr, "Sprites", "spr", 5)

eSprite::~eSprite() = default;
