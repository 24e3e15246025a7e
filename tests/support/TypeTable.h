#pragma once
// The type-table tests of each area: every listed type is registered before
// main with exactly these fields (looked up by id only, so the static
// registrations are what is tested).
#include "core/cType.h"

#include <cstddef>

struct ExpectedType
{
    unsigned id;
    const char* className;
    const char* displayName;
    unsigned parentId; // 0: none
    const char* directory;
    const char* extension;
    unsigned flags;
    bool factory;
};

void ExpectTypesRegistered(const ExpectedType* types, size_t count);

template <size_t N>
void ExpectTypesRegistered(const ExpectedType (&types)[N])
{
    ExpectTypesRegistered(types, N);
}

// As ExpectTypesRegistered for every type but those named in pending (class
// names of types not built yet): each of those must not be registered at
// all, and must name a row of the table.
void ExpectTypesRegisteredExcept(const ExpectedType* types, size_t count, const char* const* pending,
                                 size_t pendingCount);
