#pragma once
// Intrusive circular doubly linked rings: T holds its own two links. A ring
// is reached through its head; an object is in a ring exactly when both links
// are set, and new objects go in just before the head, so a ring lists its
// objects in the order they were added.
//
// cRing names the links by member (Next, Prev); cRingOf takes a policy whose
// static Next(T*) and Prev(T*) answer references to the links, for links
// kept inside a member record.
template <class T, class Links>
struct cRingOf
{
    static bool IsLinked(T* object) { return Links::Next(object) && Links::Prev(object); }

    static void Append(T*& head, T* object)
    {
        if (!head)
        {
            head = object;
            Links::Next(object) = object;
            Links::Prev(object) = object;
            return;
        }
        T* tail = Links::Prev(head);
        Links::Next(object) = head;
        Links::Prev(object) = tail;
        Links::Next(tail) = object;
        Links::Prev(head) = object;
    }

    // Takes the object out of the ring of head (the head moves on when it
    // leaves) and clears its links; an unlinked object is left alone.
    static void Unlink(T*& head, T* object)
    {
        if (!IsLinked(object))
            return;
        if (Links::Next(object) == object)
        {
            if (head == object)
                head = nullptr;
        }
        else
        {
            Links::Next(Links::Prev(object)) = Links::Next(object);
            Links::Prev(Links::Next(object)) = Links::Prev(object);
            if (head == object)
                head = Links::Next(object);
        }
        Links::Next(object) = nullptr;
        Links::Prev(object) = nullptr;
    }
};

template <class T, T* T::*NextLink, T* T::*PrevLink>
struct cMemberLinks
{
    static T*& Next(T* object) { return object->*NextLink; }
    static T*& Prev(T* object) { return object->*PrevLink; }
};

template <class T, T* T::*Next, T* T::*Prev>
struct cRing : cRingOf<T, cMemberLinks<T, Next, Prev>>
{
};
