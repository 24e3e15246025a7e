/*
 * Hands reading and copying of a check box node to the sprite node, adding only a versioned block
 * around the sprite's and its own instance class.
 */
#include "game/ui/gcUICheckBox.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUICheckBoxInstance.h"

C_REFLECTED_TYPE(gcUICheckBox, "UI Checkbox", 0x7F, &gcUICheckBox::New, nullptr, nullptr, 0)

bool gcUICheckBox::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    // A wrong version ends the test before the base reads anything.
    if (block.GetVersion() != kVersion || !gcUISprite::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcUICheckBox::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUICheckBox::Type()))
        return;
    gcUISprite::AssignCopy(source);
}

const cType* gcUICheckBox::GetInstanceType() const
{
    return gcUICheckBoxInstance::Type();
}
