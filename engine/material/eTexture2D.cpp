/*
 * Registers the two-dimensional texture type, without a New function.
 */
#include "engine/material/eTexture2D.h"

C_REFLECTED_TYPE(eTexture2D, "2D Texture", 0x27A, nullptr, nullptr, nullptr, 0)

eTexture2D::~eTexture2D() = default;
