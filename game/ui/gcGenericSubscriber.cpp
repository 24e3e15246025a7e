/*
 * Keeps a list in one of two modes, chosen by whether m_values has slots. With slots, the base
 * class's count says how many leading slots are in use: OnAdded writes at the old count and
 * OnRemoved closes the gap. Without slots, items are computed from row numbers.
 */
#include "game/ui/gcGenericSubscriber.h"

#include "core/cReadBlock.h"
#include "game/ui/gcListItem.h"

C_REFLECTED_TYPE(gcGenericSubscriber, "Generic Subscriber", 0x203, &gcGenericSubscriber::New, nullptr, nullptr, 0)

void gcGenericSubscriber::AssignCopy(const cBase* source)
{
    cListSubscriber::AssignCopy(source);
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcGenericSubscriber& other = *static_cast<const gcGenericSubscriber*>(source);
    const int n = other.m_values.GetSize();
    m_values.SetSize(n);
    // The size is tested again so that a SetSize that falls short copies fewer values instead of
    // writing past the end.
    for (int i = 0; i < n && i < m_values.GetSize(); ++i)
        m_values[i] = other.m_values[i];
}

bool gcGenericSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    int32_t slots = 0;
    if (block.GetVersion() != kVersion || !cListSubscriber::Read(file, pool) || !block.Read(slots) ||
        slots > kMaxSlots)
    {
        block.Skip();
        return false;
    }
    if (!SetNumSlots(slots))
    {
        block.Skip();
        return false;
    }
    return true;
}

bool gcGenericSubscriber::SetNumSlots(int32_t slots)
{
    if (slots > kMaxSlots)
        return false;
    // A negative count from the file ends up here too, since Read checks only the upper bound.
    if (slots <= 0)
    {
        m_values.RemoveAll();
        return true;
    }
    m_values.SetSize(slots, 0.0f);
    return m_values.GetSize() == slots;
}

int gcGenericSubscriber::FindValue(float value, int rows) const
{
    // SetNumSlots leaves the count alone, so rows may exceed the slots. OnRemoved may pass -1,
    // which finds nothing.
    const int n = rows < m_values.GetSize() ? rows : m_values.GetSize();
    for (int i = 0; i < n; ++i)
        if (m_values[i] == value)
            return i;
    return -1;
}

int gcGenericSubscriber::GetIndex(void* item) const
{
    if (m_values.GetSize() > 0)
        return FindValue(gcListItem::ToFloat(item), GetCount());
    return gcListItem::IsNone(item) ? -1 : gcListItem::ToNumber(item);
}

void* gcGenericSubscriber::GetItem(int row) const
{
    if (m_values.GetSize() > 0)
        return row >= 0 && row < m_values.GetSize() ? gcListItem::FromFloat(m_values[row]) : nullptr;
    return row >= 0 ? gcListItem::FromNumber(row) : nullptr;
}

void gcGenericSubscriber::SetItem(int row, void* item)
{
    if (row >= 0 && row < m_values.GetSize())
        m_values[row] = gcListItem::ToFloat(item);
}

void gcGenericSubscriber::OnAdded(void* item)
{
    const int slots = m_values.GetSize();
    const int count = GetCount();
    if (slots > 0 && count >= slots)
        return;
    cListSubscriber::OnAdded(item);
    // The count from before the base call is the new row: with 2 of 4 slots used, the value goes
    // to slot 2.
    if (slots > 0)
        m_values[count] = gcListItem::ToFloat(item);
}

void gcGenericSubscriber::OnRemoved(void* item)
{
    const int count = GetCount();
    cListSubscriber::OnRemoved(item);
    if (m_values.GetSize() == 0)
        return;
    const int last = count < m_values.GetSize() ? count : m_values.GetSize();
    // With 5, 7, 9 in three rows, removing 7 finds row 1 and moves 9 down. Removing 9 finds
    // nothing in the first two rows, and nothing has to move.
    const int i = FindValue(gcListItem::ToFloat(item), count - 1);
    if (i < 0)
        return;
    for (int r = i + 1; r < last; ++r)
        m_values[r - 1] = m_values[r];
}
