/*
 * Allocates contact records from the pool given to new and keeps them in a singly linked list
 * whose count follows each insertion and removal.
 */
#include "engine/controller/eSimBipedContact.h"

#include "core/cMemPool.h"

void* eSimBipedContact::operator new(size_t size, cMemPool* pool) noexcept
{
    return pool ? pool->GetAllocator()->Malloc(static_cast<unsigned>(size), 16, nullptr, 0) : nullptr;
}

void eSimBipedContact::operator delete(void* p)
{
    if (p)
        cMemPool::FreePtr(p);
}

void eSimBipedContactList::Clear(bool free)
{
    eSimBipedContact* c = m_pHead;
    m_pHead = nullptr;
    m_count = 0;
    while (c)
    {
        // The link is read first, since the record may be gone after the delete.
        eSimBipedContact* next = c->m_pNext;
        if (free)
            delete c;
        c = next;
    }
}

void eSimBipedContactList::PushFront(eSimBipedContact* contact)
{
    contact->m_pNext = m_pHead;
    m_pHead = contact;
    ++m_count;
}

void eSimBipedContactList::Prune(uint16_t keep)
{
    // Holding the address of the link lets the head be unlinked like any other record.
    eSimBipedContact** link = &m_pHead;
    while (eSimBipedContact* c = *link)
    {
        if (c->CheckFlags(keep))
        {
            link = &c->m_pNext;
            continue;
        }
        *link = c->m_pNext;
        delete c;
        --m_count;
    }
}
