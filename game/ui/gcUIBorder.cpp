/*
 * Loads a border node, copies it, walks its references and names the instance class that plays it.
 * Read gathers everything in locals and assigns the members at its end, in one go. The copy and
 * the reference visit both run the group's part first and then add the border's own fields.
 */
#include "game/ui/gcUIBorder.h"

#include "core/cReadBlock.h"
#include "engine/sprite/eSprite.h"
#include "game/ui/gcUIBorderInstance.h"

C_REFLECTED_TYPE(gcUIBorder, "UI Border", 0xAA37A917, &gcUIBorder::New, nullptr, nullptr, 0)

bool gcUIBorder::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // The size goes through a local so that it reaches the node only once the margins and the
    // sprite have been read too.
    mVec2 size = GetSize();
    if (!ReadGroupPart(block, file, pool, kVersion, size))
        return false;
    // Read aside and kept only when the whole block reads.
    uint32_t flags = 0;
    mVec2 minContent;
    float margins[kNumMargins] = {};
    cHandleT<eSprite> sprite;
    // The && chain stops at the first failed read, so nothing after it is taken from the block.
    bool ok = block.Read(flags) && block.Read(minContent.x) && block.Read(minContent.y);
    for (float& margin : margins)
        ok = ok && block.Read(margin);
    ok = ok && sprite.Read(block, pool);
    if (!ok)
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    SetSize(size);
    m_borderFlags = flags;
    m_minContentSize = minContent;
    for (int i = 0; i < kNumMargins; ++i)
        m_margins[i] = margins[i];
    m_sprite = sprite;
    return true;
}

void gcUIBorder::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIBorder::Type()))
        return;
    gcUIGroup::AssignCopy(source);
    const gcUIBorder& other = *static_cast<const gcUIBorder*>(source);
    m_borderFlags = other.m_borderFlags;
    m_minContentSize = other.m_minContentSize;
    for (int i = 0; i < kNumMargins; ++i)
        m_margins[i] = other.m_margins[i];
    m_sprite = other.m_sprite;
}

void gcUIBorder::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcUIGroup::VisitReferences(mark, from, callback, user, pass);
    // Passes this instead of from, because this node is the one that holds the sprite.
    cObject::VisitReference(m_sprite.Get(), mark, this, callback, user, pass);
}

const cType* gcUIBorder::GetInstanceType() const
{
    return gcUIBorderInstance::Type();
}
