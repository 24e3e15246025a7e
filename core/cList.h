#pragma once
// A doubly linked list with head, tail and count; every node is one block
// from the allocator, freed through it when the node goes (and all of them
// when the list goes).
//
// Allocator: a stateless class with static Malloc(unsigned size, int
// alignment) and Free(void*).
#include <new>
#include <utility>

template <class T, class Allocator>
class cList
{
public:
    struct cNode
    {
        T value;
        cNode* pPrev;
        cNode* pNext;
    };

    cList() = default;
    ~cList() { RemoveAll(); }
    cList(const cList&) = delete;
    cList& operator=(const cList&) = delete;

    cNode* GetHead() const { return m_pHead; }
    cNode* GetTail() const { return m_pTail; }
    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Links a new node holding a copy of value in at the front; null, with
    // nothing changed, when the allocator has no memory.
    cNode* AddToFront(const T& value)
    {
        void* memory = Allocator::Malloc(sizeof(cNode), alignof(cNode));
        if (!memory)
            return nullptr;
        cNode* node = new (memory) cNode{value, nullptr, m_pHead};
        if (m_pHead)
            m_pHead->pPrev = node;
        else
            m_pTail = node;
        m_pHead = node;
        ++m_nCount;
        return node;
    }

    // Unlinks a node of this list and frees it.
    void Remove(cNode* node)
    {
        (node->pPrev ? node->pPrev->pNext : m_pHead) = node->pNext;
        (node->pNext ? node->pNext->pPrev : m_pTail) = node->pPrev;
        node->~cNode();
        Allocator::Free(node);
        --m_nCount;
    }

    void RemoveAll()
    {
        while (m_pHead)
            Remove(m_pHead);
    }

private:
    cNode* m_pHead = nullptr;
    cNode* m_pTail = nullptr;
    int m_nCount = 0;
};
