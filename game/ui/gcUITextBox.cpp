/*
 * Loads, copies and walks the stored settings of a text box node: flags, font style, text entry,
 * capacities, sprites and sizes. Read gathers this class's values in locals and assigns them
 * together after the last one has been read, with ReadCounted checking the two arrays. AssignCopy
 * carries the same members over, and VisitReferences reports those that refer to objects.
 */
#include "game/ui/gcUITextBox.h"

#include "core/cReadBlock.h"
#include "engine/font/eFontStyle.h"
#include "engine/sprite/eSprite.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUITextBoxInstance.h"

C_REFLECTED_TYPE(gcUITextBox, "UI TextBox", 0x200, &gcUITextBox::New, nullptr, nullptr, 0)

namespace
{
// An array stored as a 32-bit count and that many elements of at least
// elementSize bytes each; a count below 1 is the empty array. False when
// the rest of the block cannot hold the count or an element fails.
template <class T, class ReadOne>
bool ReadCounted(cReadBlock& block, cArray<T>& out, unsigned elementSize, ReadOne readOne)
{
    // The count is signed, so a negative number gives the empty array just as 0 does.
    int32_t count = 0;
    if (!block.Read(count))
        return false;
    if (count < 1)
    {
        out.RemoveAll();
        return true;
    }
    // The check comes before the array is sized, so a damaged count cannot ask for a huge
    // allocation. A count of 1000 with 4-byte elements needs 4000 bytes left in the block.
    if (!block.CanHold(static_cast<uint64_t>(count), elementSize))
        return false;
    out.SetSize(count);
    // An array that did not reach the wanted size is refused here, before the loop indexes it.
    if (out.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!readOne(out[i]))
            return false;
    return true;
}
} // namespace

bool gcUITextBox::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    if (block.GetVersion() != kVersion || !gcUIWidget::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Everything is read aside and kept only when the whole block reads.
    uint16_t flags = 0;
    uint8_t origin = 0;
    cHandleT<eFontStyle> style;
    gcStringTableEntry entry;
    uint32_t sub = 0;
    uint16_t capacity = 0;
    uint8_t numbers = 0;
    uint8_t fit = 0;
    cArray<int> capacities;
    cArray<cHandleT<eSprite>> sprites;
    mVec2 localSize;
    mVec2 maxSize;
    // The order of these reads is the stored layout, and the chain stops at the first failure. A
    // new field has to take its stored place here.
    bool ok = block.Read(flags) && block.Read(origin) && style.Read(block, pool) &&
              entry.GetOwnerHandle().Read(block, pool) && block.Read(sub) && block.Read(capacity) &&
              block.Read(numbers) && block.Read(fit);
    // One capacity above kMaxStringParamCapacity refuses the whole block, not just that element.
    ok = ok && ReadCounted(block, capacities, 4, [&](int& c) { return block.Read(c) && c <= kMaxStringParamCapacity; });
    ok = ok && ReadCounted(block, sprites, cStoredSize<cHandleT<eSprite>>::kMin,
                           [&](cHandleT<eSprite>& s) { return s.Read(block, pool); });
    ok = ok && block.Read(localSize.x) && block.Read(localSize.y) && block.Read(maxSize.x) && block.Read(maxSize.y);
    if (!ok)
    {
        // Failed contents are marked as damage, while a valid block of another version is skipped
        // above without a mark from this method.
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    // The entry has two parts: its owner handle was read in place, and the sub handle is built
    // from the number read after it.
    entry.SetSubHandle(cSubHandleT<gcString>(sub));
    m_textBoxFlags = flags;
    m_textOrigin = origin;
    m_fontStyle = style;
    m_textEntry = entry;
    m_textCapacity = capacity;
    m_numberParamCount = numbers;
    m_fitMode = fit;
    m_stringParamCapacities = capacities;
    m_textSprites = sprites;
    m_localSize = localSize;
    m_maxSize = maxSize;
    return true;
}

void gcUITextBox::AssignCopy(const cBase* source)
{
    // A source of a derived class is accepted, and the parts known here are taken from it.
    if (!source || source == this || !source->IsA(gcUITextBox::Type()))
        return;
    const gcUITextBox& other = *static_cast<const gcUITextBox*>(source);
    gcUIWidget::operator=(other);
    m_textBoxFlags = other.m_textBoxFlags;
    m_textOrigin = other.m_textOrigin;
    m_fontStyle = other.m_fontStyle;
    m_textEntry = other.m_textEntry;
    m_textCapacity = other.m_textCapacity;
    m_numberParamCount = other.m_numberParamCount;
    m_fitMode = other.m_fitMode;
    m_stringParamCapacities = other.m_stringParamCapacities;
    m_textSprites = other.m_textSprites;
    m_localSize = other.m_localSize;
    m_maxSize = other.m_maxSize;
}

void gcUITextBox::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    // The base part is reported first, then the text entry, the font style and each sprite, with
    // this node as the referrer. A new handle member needs a call here too.
    gcUIWidget::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_textEntry.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_fontStyle.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_textSprites.GetSize(); ++i)
        cObject::VisitReference(m_textSprites[i].Get(), mark, this, callback, user, pass);
}

const cType* gcUITextBox::GetInstanceType() const
{
    return gcUITextBoxInstance::Type();
}
