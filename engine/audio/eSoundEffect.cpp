#include "engine/audio/eSoundEffect.h"

C_REFLECTED_TYPE(eSoundEffect, "Sound Effect", 0x308, &eSoundEffect::New, "SoundEffects", "sfx", 5)

void eSoundEffect::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::operator=(*static_cast<const eSoundEffect*>(source));
}
