#include "engine/audio/eSoundDSP.h"

C_REFLECTED_TYPE(eSoundDSP, "Sound DSP", 0x30D, nullptr, "SoundDSPs", "dsp", 5)

void eSoundDSP::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::operator=(*static_cast<const eSoundDSP*>(source));
}
