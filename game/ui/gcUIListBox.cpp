/*
 * Loads, copies and visits a list node: a group plus flags and a source prototype. Read works from
 * the outside in, with the group block first, then the flags and source from the list's own block,
 * and stores size and flags at the end.
 */
#include "game/ui/gcUIListBox.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/ui/gcUIListBoxInstance.h"

C_REFLECTED_TYPE(gcUIListBox, "UI ListBox", 0x86, &gcUIListBox::New, nullptr, nullptr, 0)

bool gcUIListBox::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    mVec2 size = GetSize();
    if (!ReadGroupPart(block, file, pool, kVersion, size))
        return false;
    uint32_t flags = 0;
    if (!block.Read(flags) || !m_source.ReadElement(block))
    {
        block.Skip();
        return false;
    }
    SetSize(size);
    m_listFlags = flags;
    // The row count comes from the children, so it is taken after the group part has been read.
    if (cListSubscriber* source = m_source.Get())
        source->SetNumVisible(GetNumRows());
    return true;
}

void gcUIListBox::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIListBox::Type()))
        return;
    gcUIGroup::AssignCopy(source);
    const gcUIListBox& other = *static_cast<const gcUIListBox*>(source);
    m_listFlags = other.m_listFlags;
    m_source = other.m_source;
}

void gcUIListBox::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcUIGroup::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_source.Get(), mark, this, callback, user, pass);
}

const cType* gcUIListBox::GetInstanceType() const
{
    return gcUIListBoxInstance::Type();
}

int gcUIListBox::GetNumRows() const
{
    int n = 0;
    for (const gcUIWidget* c = GetFirstChild(); c;)
    {
        ++n;
        // Siblings form a ring: with three children the third's next is the first, which ends the
        // count at 3.
        c = c->GetNextSibling() != GetFirstChild() ? c->GetNextSibling() : nullptr;
    }
    return n;
}
