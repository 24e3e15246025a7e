/*
 * Registers the cube texture type, which likewise passes no New function.
 */
#include "engine/material/eTextureCube.h"

C_REFLECTED_TYPE(eTextureCube, "Cube Texture", 0x27B, nullptr, nullptr, nullptr, 0)

eTextureCube::~eTextureCube() = default;
