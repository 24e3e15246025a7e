#pragma once
// The selection of a string reference: a primary source (the numbers of
// gcDesiredObjectHelper: 1-4 parameter objects, 5 the iterator object, 6 and
// 8-11 object slots, 7 the explicit entry; any other value nothing), a
// position and the explicit entry.
//
// A frame object gives an entry when it is a string (its table and the
// sub-handle of whatever entry now holds its slot) or a string table (the
// table without an entry). Position 1 then takes the table's first slot,
// position 2 its last; 0 (or any other value) keeps the entry.
#include "game/ref/gcStringTable.h"

#include <cstdint>

class gcDesiredStringHelper
{
public:
    enum gcPosition : uint8_t
    {
        kSelected = 0,
        kFirst = 1,
        kLast = 2,
    };

    // The string the selection names, offset slots further on; null when
    // anything is missing (see gcStringTableEntry lookups). The flag changes
    // nothing.
    gcString* GetString(int offset, bool flag) const;
    // The entry the selection names before the offset.
    gcStringTableEntry GetEntry() const;

    uint8_t m_primary = 0;
    uint8_t m_position = kSelected;
    gcStringTableEntry m_explicit;
};
