#pragma once
// The selector of an enumeration value: picks a value from one of thirteen
// sources and may replace its entry by the first or last entry of the
// enumeration.
//
// Sources (any other value selects nothing):
//   0      nothing: the empty value
//   1      the explicit value
//   2, 3   enumeration parameter 0, 1 of the current stack data
//   4-7    parameter object 0-3 of the current parameters
//   8-12   object slot 0-4 of the current stack data
// An object taken from a slot gives a value only when it is an enumeration:
// that enumeration with no entry.
//
// Position: 0 the value as selected; 1 the first entry of its enumeration;
// 2 (and any other value) the last entry.
#include "core/cEnumeration.h"

#include <cstdint>

class gcDesiredEnumerationEntryHelper
{
public:
    enum gcSource : int8_t
    {
        kNone = 0,
        kExplicit = 1,
        kEnumeration0 = 2,
        kEnumeration1 = 3,
        kParam0 = 4,
        kParam3 = 7,
        kObject0 = 8,
        kObject4 = 12,
    };
    enum gcPosition : int8_t
    {
        kSelected = 0,
        kFirst = 1,
        kLast = 2,
    };

    // The selected value (empty when nothing is selected). Never checks which
    // enumeration the value belongs to.
    void Get(cEnumerationValue* out) const;

    int8_t m_source = kNone;
    int8_t m_position = kSelected;
    cEnumerationValue m_value;
};
