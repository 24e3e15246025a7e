/*
 * Loads and copies the sprite node and reports its references; gcUISpriteInstance takes its
 * sprite, size and draw flags from here. Read takes the widget's block nested inside its own, then
 * its own fields, which are stored together at the end.
 */
#include "game/ui/gcUISprite.h"

#include "core/cReadBlock.h"
#include "engine/sprite/eSprite.h"
#include "game/ui/gcUISpriteInstance.h"

C_REFLECTED_TYPE(gcUISprite, "UI Sprite", 0x201, &gcUISprite::New, nullptr, nullptr, 0)

bool gcUISprite::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // The mark makes gcUITemplate::Read fail as a whole. A valid block of another version is
    // skipped without being marked here.
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    if (block.GetVersion() != kVersion || !gcUIWidget::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Read aside and kept only when the whole block reads.
    uint32_t flags = 0;
    cHandleT<eSprite> sprite;
    mVec2 size;
    if (!block.Read(flags) || !sprite.Read(block, pool) || !block.Read(size.x) || !block.Read(size.y))
    {
        // The widget part has been read by now, so it is the three fields below that keep their
        // old values.
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    m_drawFlags = flags;
    m_sprite = sprite;
    m_size = size;
    return true;
}

void gcUISprite::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUISprite::Type()))
        return;
    const gcUISprite& other = *static_cast<const gcUISprite*>(source);
    gcUIWidget::operator=(other);
    m_drawFlags = other.m_drawFlags;
    m_sprite = other.m_sprite;
    m_size = other.m_size;
}

void gcUISprite::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcUIWidget::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_sprite.Get(), mark, this, callback, user, pass);
}

const cType* gcUISprite::GetInstanceType() const
{
    return gcUISpriteInstance::Type();
}
