#pragma once
// The intrusive rings of scene objects: circular doubly linked rings reached
// through a head, T holding its own two links (named by member). A new
// object goes directly after the head; a head that leaves hands the ring to
// its previous object, and an object alone empties the ring. Callers test
// membership (both links set) before they join or leave.
template <class T>
struct eHeadRing
{
    static void Join(T*& head, T* object, T* T::*next, T* T::*prev)
    {
        if (!head)
        {
            head = object;
            object->*next = object;
            object->*prev = object;
            return;
        }
        T* const after = head->*next;
        object->*prev = head;
        object->*next = after;
        after->*prev = object;
        head->*next = object;
    }

    static void Leave(T*& head, T* object, T* T::*next, T* T::*prev)
    {
        if (head == object)
            head = object->*prev;
        (object->*prev)->*next = object->*next;
        (object->*next)->*prev = object->*prev;
        object->*next = nullptr;
        object->*prev = nullptr;
        if (head == object)
            head = nullptr;
    }
};
