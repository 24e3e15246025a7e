/*
 * Reads and copies the stored form of a sample, leaving the sample's fields to eSoundData.
 */
#include "engine/audio/eSoundDataMap.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSoundDataMap, "Sound Data", 0x2A, &eSoundDataMap::New, "Sounds", "snd", 1)

bool eSoundDataMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eSoundData::Read(file, pool))
    {
        // Moves past the rest of the outer block, so the file stands behind it even when the inner
        // read stopped midway.
        block.Skip();
        return false;
    }
    return true;
}

void eSoundDataMap::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundDataMap* other = static_cast<const eSoundDataMap*>(source);
    cObject::operator=(*other);
    CopyFields(*other);
    PlatformFree();
}
