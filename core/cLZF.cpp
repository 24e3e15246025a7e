/*
 * Guards the liblzf calls: a null buffer, a zero length or a zero limit answers 0, the library's
 * own failure result, without calling it.
 */
#include "core/cLZF.h"

#include <lzf.h>

unsigned cLZF::Compress(const void* in, unsigned inLength, void* out, unsigned outLimit)
{
    if (!in || !out || inLength == 0 || outLimit == 0)
        return 0;
    return lzf_compress(in, inLength, out, outLimit);
}

unsigned cLZF::Decompress(const void* in, unsigned inLength, void* out, unsigned outLimit)
{
    if (!in || !out || inLength == 0 || outLimit == 0)
        return 0;
    return lzf_decompress(in, inLength, out, outLimit);
}
