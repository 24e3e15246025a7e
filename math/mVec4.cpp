/*
 * Packs the vector into a 16-byte image, x first, and moves it through the stream as one raw
 * block.
 */
#include "math/mVec4.h"

#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"

void mVec4::Write(cOutStream& stream) const
{
    uint8_t image[16];
    for (int i = 0; i < 4; ++i)
        cStoreBEFloat(image + 4 * i, (*this)[i]);
    stream.WriteRaw(sizeof image, image);
}

void mVec4::Read(cInStream& stream)
{
    uint8_t image[16];
    stream.ReadRaw(sizeof image, image);
    for (int i = 0; i < 4; ++i)
        (*this)[i] = cLoadBEFloat(image + 4 * i);
}
