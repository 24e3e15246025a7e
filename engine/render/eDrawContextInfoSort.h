#pragma once
// Puts one view's records of a bin into draw order.
//
// The order is the one cSinglyLinkListSort gives the list with
// eDrawContextInfoCompare, equal records included: the records are taken in
// the order its dealing leaves them and merged stably. The comparison's
// leading criteria (key, depth of depth-sorted records, the key's low bits,
// vertex format) are packed once per record into one integer, so most steps
// of the merges compare two integers; the addresses and the tie-break are
// looked at only where those are equal.
#include "engine/render/eDrawContext.h"

class eDrawContextInfoSort
{
public:
    // Sorts the list linked through m_pNext in place; head becomes its
    // first record.
    static void Sort(eDrawContext::eInfo*& head);
};
