/*
 * Defines the reflected type for sound effect references, created through
 * gcDesiredSoundEffect::New.
 */
#include "game/ref/gcDesiredSoundEffect.h"

C_REFLECTED_TYPE(gcDesiredSoundEffect, "Desired SoundEffect", 0x1FC, &gcDesiredSoundEffect::New, nullptr, nullptr, 0)
