/*
 * Loads, copies and reports the references of the data that edit box instances work from. Read
 * takes the text box's own block first, gathers the added fields in locals and stores them once
 * the last has arrived. GetInstanceType ties this node to the class that does the editing.
 */
#include "game/ui/gcUIEditBox.h"

#include "core/cReadBlock.h"
#include "engine/sprite/eSprite.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUIEditBoxInstance.h"

C_REFLECTED_TYPE(gcUIEditBox, "UI Editbox", 0x173, &gcUIEditBox::New, nullptr, nullptr, 0)

bool gcUIEditBox::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    const uint32_t version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion || !gcUITextBox::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The values wait in locals until every read has succeeded, so a block that ends early cannot
    // leave the edit box with half of them replaced.
    int32_t blink = 0;
    cHandleT<eSprite> sprite;
    gcStringTableEntry allowed;
    uint32_t sub = 0;
    bool ok = block.Read(blink) && sprite.Read(block, pool);
    // A version 5 block ends before these two values, so allowed stays empty and sub stays 0, and
    // that replaces whatever m_allowedChars held before.
    if (ok && version >= 6)
        ok = allowed.GetOwnerHandle().Read(block, pool) && block.Read(sub);
    if (!ok)
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    allowed.SetSubHandle(cSubHandleT<gcString>(sub));
    m_blinkTime = blink;
    m_cursorSprite = sprite;
    m_allowedChars = allowed;
    return true;
}

void gcUIEditBox::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIEditBox::Type()))
        return;
    gcUITextBox::AssignCopy(source);
    const gcUIEditBox& other = *static_cast<const gcUIEditBox*>(source);
    m_cursorSprite = other.m_cursorSprite;
    m_blinkTime = other.m_blinkTime;
    m_allowedChars = other.m_allowedChars;
}

void gcUIEditBox::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcUITextBox::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_cursorSprite.Get(), mark, this, callback, user, pass);
}

const cType* gcUIEditBox::GetInstanceType() const
{
    return gcUIEditBoxInstance::Type();
}
