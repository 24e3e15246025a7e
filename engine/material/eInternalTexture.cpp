/*
 * Loads and copies four plain values, then hands the rest of the block to the console half.
 */
#include "engine/material/eInternalTexture.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eInternalTexture, "Internal Texture", 0x2ED, &eInternalTexture::New, nullptr, nullptr, 0)

eInternalTexture::~eInternalTexture()
{
    PlatformFree();
}

bool eInternalTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    const uint32_t v = block.GetVersion();
    // A version 1 block needs 3 x 4 = 12 bytes and version 2 needs 16. Reading version 1 leaves
    // the fourth value untouched, which is 1 in a new object.
    const int count = v == 2 ? 4 : 3;
    if (!block.IsVersionKnown(2) || !block.CanHold(static_cast<uint64_t>(count), 4))
    {
        block.Skip();
        return false;
    }
    for (int i = 0; i < count; ++i)
        block.Read(m_nValues[i]);
    PlatformRead(file, pool);
    return true;
}

void eInternalTexture::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    for (int i = 0; i < 4; ++i)
        m_nValues[i] = static_cast<const eInternalTexture*>(source)->m_nValues[i];
}
