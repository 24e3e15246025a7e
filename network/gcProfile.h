#pragma once
// A player profile kept in the console's flash memory. So far what the game
// loop asks of it and the string variables: arrays of 256-character texts,
// one array per string set, each set named by its enumeration; a variable is
// addressed by an enumeration value (the set of its enumeration, the entry's
// index). The float variables, the save games and the profile's file come
// with the persistence, which builds the arrays from the game settings.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cStr.h"

#include <vector>

class gcProfile
{
public:
    // Room of a string variable, terminator included.
    static constexpr int kStringLength = cStrW::SIZE;

    // Starts loading the profile file of the listed profile (number, listed
    // index); false when it cannot be started.
    bool Load(int, int) { return false; }

    // Appends a set of count empty string variables for enumeration's entries.
    void AddStringSet(cHandleT<cEnumeration> enumeration, int count);

    // Copies the string variable of key into buffer, at most length - 1
    // characters and a terminator; leaves the buffer as it was when key
    // names no string variable.
    void GetString(const cEnumerationValue& key, char16_t* buffer, int length) const;
    // Sets the string variable of key; a text of more than 255 characters is
    // cut to 255. Nothing when key names no string variable.
    void SetString(const cEnumerationValue& key, const char16_t* text);

private:
    struct gcStringSet
    {
        cHandleT<cEnumeration> m_enumeration;
        std::vector<cStrW> m_strings;
    };
    // The variable of a usable key (its enumeration resolves and knows the
    // entry) in the first set of the key's enumeration; null otherwise.
    const cStrW* Find(const cEnumerationValue& key) const;

    std::vector<gcStringSet> m_stringSets;
};
