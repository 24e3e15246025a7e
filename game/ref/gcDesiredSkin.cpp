/*
 * Defines the reflected type for skin references, created through gcDesiredSkin::New.
 */
#include "game/ref/gcDesiredSkin.h"

C_REFLECTED_TYPE(gcDesiredSkin, "Desired Skin", 0x212, &gcDesiredSkin::New, nullptr, nullptr, 0)
