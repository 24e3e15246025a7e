#include "engine/audio/eSoundGroup.h"

C_REFLECTED_TYPE(eSoundGroup, "Sound Group", 0xA41FB74F, &eSoundGroup::New, "SoundGroups", "sgp", 5)
