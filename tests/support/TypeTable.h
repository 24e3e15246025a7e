#pragma once
// The type-table tests of the areas: each lists the types its area registers
// before main, one row a type, and checks them against the registry.
#include <initializer_list>

struct ExpectedType
{
    unsigned id;
    const char* className;
    const char* displayName; // null: none
    unsigned parentId;
    const char* directory;   // null: none
    const char* extension;   // null: none
    unsigned flags;
    bool factory;
};

// Expects each row's type to be registered with exactly these values.
void ExpectRegisteredTypes(std::initializer_list<ExpectedType> rows);
