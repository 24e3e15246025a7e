/*
 * Loads and copies a widget node that carries a size. Both read paths end in ReadSizedNode, which
 * opens a block, lets the widget part read first and takes two floats after it. A derived kind
 * opens its own block and calls ReadGroupPart, so the group's block lies nested inside the derived
 * one.
 */
#include "game/ui/gcUIGroup.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUIGroupInstance.h"

C_REFLECTED_TYPE(gcUIGroup, "UI Group", 0x85, &gcUIGroup::New, nullptr, nullptr, 0)

bool gcUIGroup::Read(cFile& file, cMemPool* pool)
{
    return ReadSizedNode(file, pool, *this, kVersion, m_size);
}

bool gcUIGroup::ReadSizedNode(cFile& file, cMemPool* pool, gcUIWidget& node, uint32_t version, mVec2& size)
{
    cReadBlock block(file, version, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    // The qualified call reads just the widget part; a virtual call would enter the derived Read
    // again.
    if (block.GetVersion() != version || !node.gcUIWidget::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // A local takes the floats, so data ending after the width leaves the caller's size whole.
    mVec2 read = size;
    if (!block.Read(read.x) || !block.Read(read.y))
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    size = read;
    return true;
}

bool gcUIGroup::ReadGroupPart(cReadBlock& block, cFile& file, cMemPool* pool, uint32_t version, mVec2& size)
{
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    if (block.GetVersion() != version || !ReadSizedNode(file, pool, *this, kVersion, size))
    {
        block.Skip();
        return false;
    }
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
