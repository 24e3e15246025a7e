#pragma once
// The block rule of the script objects: a class's block must have exactly
// the version its reader knows.
#include "core/cReadBlock.h"

#include <cstdint>

// Opens a block that must have exactly version and reads its contents with
// read(block) (the base part first, then the class's fields). A block of
// another version, or contents that read false, is skipped and the answer
// is false.
template <class Contents>
bool gcReadBlockOf(cFile& file, uint32_t version, Contents read)
{
    cReadBlock block(file, version, true);
    if (block.GetVersion() != version || !read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}
