#include "engine/audio/eSoundEffect.h"

C_REFLECTED_TYPE(eSoundEffect, "Sound Effect", 0x308, &eSoundEffect::New, "SoundEffects", "sfx", 5)
