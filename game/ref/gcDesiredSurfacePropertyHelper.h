#pragma once
// The selector of a surface property: a (table, entry) pair from one of
// eleven sources, optionally moved to the table's first or last entry.
//
// Sources (any other value selects nothing):
//   0      nothing: the empty pair
//   1      the explicit pair
//   2-5    parameter object 0-3 of the current parameters
//   6-10   object slot 0-4 of the current stack data
// A frame object gives a pair only when it is a surface-property table:
// that table without an entry.
//
// Position: 0 the pair as selected; 1 the table's first entry; any other
// value its last entry (for the explicit pair too, whose entry is then
// dropped).
#include "engine/world/eSurfacePropertyTable.h"

#include <cstdint>

class gcDesiredSurfacePropertyHelper
{
public:
    enum gcSource : int8_t
    {
        kNone = 0,
        kExplicit = 1,
        kParam0 = 2,
        kParam3 = 5,
        kObject0 = 6,
        kObject4 = 10,
    };
    enum gcPosition : int8_t
    {
        kSelected = 0,
        kFirst = 1,
        kLast = 2,
    };

    // The selected pair, without any offset.
    void Get(eSurfacePropertyRef* out) const;

    int8_t m_source = kNone;
    int8_t m_position = kSelected;
    eSurfacePropertyRef m_explicit;
};
