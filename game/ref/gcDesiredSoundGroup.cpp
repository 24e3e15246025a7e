/*
 * Defines the reflected type for sound group references, created through gcDesiredSoundGroup::New.
 */
#include "game/ref/gcDesiredSoundGroup.h"

C_REFLECTED_TYPE(gcDesiredSoundGroup, "Desired SoundGroup", 0xCE4110A0, &gcDesiredSoundGroup::New, nullptr, nullptr, 0)
