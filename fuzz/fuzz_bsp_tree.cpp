// Any bytes as a BSP tree: the first byte chooses the stored block (even)
// or the older layout inside a block (odd), the rest is the file. Whatever
// was read, point location, shape classification and segment walks stay
// inside the tree's arrays and end.
#include "core/cFile.h"
#include "core/cReadBlock.h"
#include "engine/world/eBspTree.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzLevel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    cDynamicMemPool pool("fuzz bsp", 512 * 1024, 0);
    eBspTree* tree = cPoolNew<eBspTree>(&pool, nullptr);
    if (tree)
    {
        if (data[0] & 1)
        {
            cReadBlock block(file);
            tree->ReadOld(block);
        }
        else
        {
            tree->Read(file, &pool);
        }
        FuzzLevel::ExerciseBsp(*tree);
        delete tree;
    }
    file.Close(false);
    return 0;
}
