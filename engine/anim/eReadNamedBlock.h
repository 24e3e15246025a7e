#pragma once
// The block of version 1 that the stored blend-node and transition classes
// share: the name part (the cObject part for objects), then the class's own
// fields. A block of another version, or a name part that fails, is passed
// over. When the fields fail (data that ends early), discard empties what
// they read in place (the owned arrays), the name and the object flags are
// put back and the block is passed over. False in each case.
#include "core/cName.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"

#include <type_traits>

template <class Named, class Fields, class Discard>
bool eReadNamedBlock(Named& named, cFile& file, cMemPool* pool, Fields fields, Discard discard)
{
    constexpr bool kObject = std::is_base_of_v<cObject, Named>;
    cReadBlock block(file, 1, true);
    const cName name = named.GetNameRecord();
    unsigned objectFlags = 0;
    bool ok = block.GetVersion() == 1;
    if constexpr (kObject)
    {
        objectFlags = named.cObject::GetFlags();
        ok = ok && named.cObject::Read(file, pool);
    }
    else
    {
        ok = ok && named.cNamed::Read(file, pool);
    }
    if (ok && !fields(block))
    {
        discard();
        named.SetName(name.Get());
        if constexpr (kObject)
            named.SetFlags(objectFlags);
        ok = false;
    }
    if (!ok)
        block.Skip();
    return ok;
}
