#pragma once
// A table of localized strings, one file of its own per text language
// ("StringTables", "stb"). So far only its type record: the strings come with
// the string tables.
#include "core/cObject.h"

class gcStringTable : public cObject
{
    C_REFLECTED_CLASS(gcStringTable, cObject)
public:
    explicit gcStringTable(cBase* owner = nullptr) : cObject(owner) {}
};
