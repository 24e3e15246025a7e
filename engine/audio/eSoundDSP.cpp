/*
 * Reads and copies the part all stored DSP effects share; the derived readers call it from inside
 * their own block, before reading their values.
 */
#include "engine/audio/eSoundDSP.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSoundDSP, "Sound DSP", 0x30D, nullptr, "SoundDSPs", "dsp", 5)

bool eSoundDSP::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eSoundDSP::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::operator=(*static_cast<const eSoundDSP*>(source));
}
