#include "engine/audio/eSoundData.h"

C_REFLECTED_TYPE(eSoundData, "Sound Data", 0x00000026, nullptr, "Sounds", "snd", 1)

eSoundData::~eSoundData()
{
    PlatformFree();
}
