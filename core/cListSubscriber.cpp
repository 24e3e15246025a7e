/*
 * Keeps a list view's selected row, first visible row and row count in step with a list held
 * elsewhere. Subscribers are linked into a ring, and NotifyAdd, NotifyRemove and NotifyClear walk
 * it to call OnAdded, OnRemoved and OnCleared. Items are not stored here; rows are found through
 * GetIndex. An empty list has -1 for both the selected and the first visible row.
 */
#include "core/cListSubscriber.h"

#include "core/cReadBlock.h"

#include <cstring>

C_REFLECTED_TYPE(cListSubscriber, "List Subscriber", 0x187, nullptr, nullptr, nullptr, 0)

cListSubscriber& cListSubscriber::operator=(const cListSubscriber& other)
{
    // The ring links are left out: copying them would make the copy look linked although its
    // neighbours do not point to it.
    m_attached = other.m_attached;
    m_selected = other.m_selected;
    m_firstVisible = other.m_firstVisible;
    m_count = other.m_count;
    m_numVisible = other.m_numVisible;
    return *this;
}

void cListSubscriber::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    // A source of another type leaves the view state as it is.
    if (source && source->IsA(cListSubscriber::Type()))
        *this = *static_cast<const cListSubscriber*>(source);
}

bool cListSubscriber::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    return true;
}

void cListSubscriber::GetName(char* out) const
{
    const cType* type = GetType();
    const char* name = type && type->GetDisplayName() ? type->GetDisplayName() : "";
    std::strcpy(out, name);
}

void cListSubscriber::Attach()
{
    m_attached = true;
}

void cListSubscriber::Detach()
{
    if (m_attached)
        ClearState();
}

void cListSubscriber::ClearState()
{
    // m_numVisible is not reset here.
    m_selected = -1;
    m_firstVisible = -1;
    m_count = 0;
    m_attached = false;
}

void cListSubscriber::KeepSelectionInView()
{
    // Wide arithmetic: the row counts come from the widget and may be large.
    const long long s = m_selected;
    const long long t = m_firstVisible;
    const long long v = m_numVisible;
    if (s < t)
        m_firstVisible = m_selected;
    else if (s >= t + v || m_count - t < v)
    {
        // Below the view, or the view is not full: the selection becomes the
        // last visible row.
        const long long top = s - v + 1;
        // With s = 7, t = 2 and v = 4 the view showed rows 2 to 5; top = 7 - 4 + 1 = 4 makes it
        // rows 4 to 7. For s = 1 top would be -2, so the view starts at row 0.
        m_firstVisible = top > 0 ? static_cast<int>(top) : 0;
    }
}

void cListSubscriber::Select(int row)
{
    if (m_count <= 0)
    {
        m_selected = -1;
        m_firstVisible = -1;
        return;
    }
    if (row < 0)
        row = 0;
    if (row > m_count - 1)
        row = m_count - 1;
    m_selected = row;
    KeepSelectionInView();
}

void cListSubscriber::OnAdded(void*)
{
    ++m_count;
    // The first row to arrive becomes the selection; later ones leave it alone.
    if (m_selected < 0)
    {
        m_selected = 0;
        m_firstVisible = 0;
    }
}

void cListSubscriber::OnRemoved(void* item)
{
    // An item the list does not hold (announced twice, or never added)
    // changes nothing.
    const int i = GetIndex(item);
    // GetIndex has to find the item still at this point, or the count stays as it was.
    if (i < 0)
        return;
    // The row was above the view, so moving the view up by one keeps the same items in it.
    if (i < m_firstVisible)
        --m_firstVisible;
    --m_count;
    if (m_count <= 0)
    {
        m_count = 0;
        m_selected = -1;
        m_firstVisible = -1;
        return;
    }
    // Removing a row above the selection keeps the same item selected. Removing the selected row
    // selects its successor, or the new last row: with 5 rows and row 4 removed, s = 4 becomes 3.
    int s = i < m_selected ? m_selected - 1 : m_selected;
    if (s < 0)
        s = 0;
    if (s > m_count - 1)
        s = m_count - 1;
    m_selected = s;
    KeepSelectionInView();
}

void cListSubscriber::OnCleared()
{
    // Unlike ClearState, this leaves the attached flag alone.
    m_selected = -1;
    m_firstVisible = -1;
    m_count = 0;
}

void cListSubscriber::Notify(cListSubscriber*& head, eNotice notice, void* item)
{
    cListSubscriber* current = head;
    while (current)
    {
        cListSubscriber* next = current->m_pNext;
        switch (notice)
        {
        case eNotice::kAdded:
            current->OnAdded(item);
            break;
        case eNotice::kRemoved:
            current->OnRemoved(item);
            break;
        case eNotice::kCleared:
            current->OnCleared();
            break;
        }
        // The ring has no null end, so the walk stops when the next link leads back to head, or to
        // the same subscriber in a ring of one.
        if (next == head || next == current)
            break;
        current = next;
    }
}

void cListSubscriber::NotifyAdd(cListSubscriber*& head, void* item)
{
    Notify(head, eNotice::kAdded, item);
}

void cListSubscriber::NotifyRemove(cListSubscriber*& head, void* item)
{
    Notify(head, eNotice::kRemoved, item);
}

void cListSubscriber::NotifyClear(cListSubscriber*& head)
{
    Notify(head, eNotice::kCleared, nullptr);
}

void cListSubscriber::LinkToRing(cListSubscriber*& head, cListSubscriber* subscriber)
{
    // Linking a subscriber twice would break the ring.
    if (subscriber->IsLinked())
        return;
    if (!head)
    {
        head = subscriber;
        subscriber->m_pPrev = subscriber;
        subscriber->m_pNext = subscriber;
        return;
    }
    // head->m_pPrev is the tail. It must be used for both neighbours before the last line replaces
    // it.
    subscriber->m_pPrev = head->m_pPrev;
    subscriber->m_pNext = head;
    head->m_pPrev->m_pNext = subscriber;
    head->m_pPrev = subscriber;
}

void cListSubscriber::UnlinkFromRing(cListSubscriber*& head, cListSubscriber* subscriber)
{
    if (!subscriber->IsLinked())
        return;
    if (head == subscriber)
        head = subscriber->m_pNext;
    subscriber->m_pPrev->m_pNext = subscriber->m_pNext;
    subscriber->m_pNext->m_pPrev = subscriber->m_pPrev;
    subscriber->m_pPrev = nullptr;
    subscriber->m_pNext = nullptr;
    // A lone subscriber is its own next, so head still points to it after the step above; that is
    // how the ring is known to be empty now.
    if (head == subscriber)
        head = nullptr;
}
