#pragma once
// The console block that ends the stored data of textures, materials and
// material templates: a nested block of any version from 1 on.
#include "core/cReadBlock.h"

// True when the block holds data to read; a block of version 0, or a broken
// one, is skipped.
inline bool eOpenConsoleBlock(cReadBlock& block)
{
    if (block.GetVersion() != 0 && block.GetVersion() != cReadBlock::kNone)
        return true;
    block.Skip();
    return false;
}
