/*
 * Loads a scroll box node from its versioned block, storing the size only after the group part has
 * been read successfully, and names the instance type it uses.
 */
#include "game/ui/gcUIScrollBox.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUIScrollBoxInstance.h"

C_REFLECTED_TYPE(gcUIScrollBox, "UI ScrollBox", 0x617A8A92, &gcUIScrollBox::New, nullptr, nullptr, 0)

bool gcUIScrollBox::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    mVec2 size = GetSize();
    if (!ReadGroupPart(block, file, pool, kVersion, size))
        return false;
    SetSize(size);
    return true;
}

const cType* gcUIScrollBox::GetInstanceType() const
{
    return gcUIScrollBoxInstance::Type();
}
