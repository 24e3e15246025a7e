#include "engine/material/eTexture.h"

C_REFLECTED_TYPE(eTexture, "Texture", 0xA, nullptr, "Textures", "txr", 5)

eTexture::~eTexture() = default;
