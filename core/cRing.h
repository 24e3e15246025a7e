#pragma once
// Intrusive circular doubly linked rings: T holds its own two links, named by
// Next and Prev. A ring is reached through its head; an object is in a ring
// exactly when both links are set, and new objects go in just before the
// head, so a ring lists its objects in the order they were added.
template <class T, T* T::*Next, T* T::*Prev>
struct cRing
{
    static bool IsLinked(const T* object) { return object->*Next && object->*Prev; }

    static void Append(T*& head, T* object)
    {
        if (!head)
        {
            head = object;
            object->*Next = object;
            object->*Prev = object;
            return;
        }
        T* tail = head->*Prev;
        object->*Next = head;
        object->*Prev = tail;
        tail->*Next = object;
        head->*Prev = object;
    }

    // Takes the object out of the ring of head (the head moves on when it
    // leaves) and clears its links; an unlinked object is left alone.
    static void Unlink(T*& head, T* object)
    {
        if (!IsLinked(object))
            return;
        if (object->*Next == object)
        {
            if (head == object)
                head = nullptr;
        }
        else
        {
            (object->*Prev)->*Next = object->*Next;
            (object->*Next)->*Prev = object->*Prev;
            if (head == object)
                head = object->*Next;
        }
        object->*Next = nullptr;
        object->*Prev = nullptr;
    }
};
