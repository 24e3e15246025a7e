#pragma once
// Reading an owning array whose elements may only be of one class family.
#include "core/cBaseArray.h"
#include "core/cPassedOver.h"
#include "core/cReadBlock.h"
#include "core/cType.h"

#include <cstdint>

// The stored form of cBaseArray (a u32 count, then per element its type id,
// 0xFFFFFFFF for an empty slot, and its blocks), read with every element of
// a known type required to derive from T: another class fails the read
// before anything of it is made. An element of an unknown type is passed
// over and leaves its slot empty, as does one whose own reader rejects its
// block. Elements are made in pool with the array's owner. False too when
// the count is more than the block holds, the table or an element cannot be
// had, or the data ends or breaks first; what was read so far stays in the
// array for its owner to free.
template <class T>
bool cReadBaseArrayOf(cReadBlock& block, cMemPool* pool, cBaseArrayT<T>& array)
{
    uint32_t count = 0;
    if (!block.Read(count) || count > cArrayStorage::kCountMask || !block.CanHold(count, 4))
        return false;
    const int n = static_cast<int>(count);
    array.SetSize(n);
    if (array.GetSize() != n)
        return false;
    for (int i = 0; i < n; ++i)
    {
        uint32_t id = cReadBlock::kNone;
        if (!block.Read(id))
            return false;
        if (id == cReadBlock::kNone)
            continue;
        const cType* type = cType::GetTypeFromId(id);
        if (!type)
        {
            cReadBlock unknown(block.GetFile(), 0, false);
            unknown.Skip();
            continue;
        }
        if (!type->IsDerivedFrom(T::Type()))
            return false;
        cBase* object = type->New(pool, array.GetOwner());
        if (!object)
            return false;
        array.Set(i, static_cast<T*>(object));
        if (!object->Read(block.GetFile(), pool))
        {
            array.Set(i, nullptr);
            cPassedOver::Count();
            if (block.GetFile().GetCurrentPos() > block.GetEndOffset())
                return false;
        }
    }
    return true;
}
