#include "game/ui/gcUIGroup.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUIGroupInstance.h"

C_REFLECTED_TYPE(gcUIGroup, "UI Group", 0x85, &gcUIGroup::New, nullptr, nullptr, 0)

bool gcUIGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    if (block.GetVersion() != kVersion || !gcUIWidget::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    mVec2 size = m_size;
    if (!block.Read(size.x) || !block.Read(size.y))
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    m_size = size;
    return true;
}

void gcUIGroup::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcUIGroup::Type()))
        return;
    const gcUIGroup& other = *static_cast<const gcUIGroup*>(source);
    gcUIWidget::operator=(other);
    m_size = other.m_size;
}

const cType* gcUIGroup::GetInstanceType() const
{
    return gcUIGroupInstance::Type();
}
