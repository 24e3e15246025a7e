/*
 * Checks a table of expected types against the runtime type registry, finding each row by its id
 * and comparing the fields. The form with pending names splits the table by class name: a row that
 * is not pending goes alone through the plain check, and a pending row must find nothing under its
 * id. Mismatches are recorded without stopping, so one run reports the whole table.
 */
#include "tests/support/TypeTable.h"

#include "core/cType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Null and empty text compare equal through this, so a table row may use either for an absent
// field.
const char* Text(const char* text)
{
    return text ? text : "";
}
} // namespace

void ExpectTypesRegistered(const ExpectedType* types, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ExpectedType& e = types[i];
        const cType* t = cType::GetTypeFromId(e.id);
        // The field checks below dereference the type, so a missing one is recorded and the loop
        // moves on.
        if (!t)
        {
            ADD_FAILURE() << e.className << " is not registered";
            continue;
        }
        EXPECT_STREQ(t->GetClassName(), e.className);
        EXPECT_STREQ(Text(t->GetDisplayName()), Text(e.displayName)) << e.className;
        EXPECT_EQ(t->GetParent() ? t->GetParent()->GetTypeId() : 0u, e.parentId) << e.className;
        EXPECT_STREQ(Text(t->GetDataDirectory()), Text(e.directory)) << e.className;
        EXPECT_STREQ(Text(t->GetFileExtension()), Text(e.extension)) << e.className;
        EXPECT_EQ(t->GetFlags(), e.flags) << e.className;
        EXPECT_EQ(t->GetFactory() != nullptr, e.factory) << e.className;
    }
}

void ExpectTypesRegisteredExcept(const ExpectedType* types, size_t count, const char* const* pending,
                                 size_t pendingCount)
{
    for (size_t k = 0; k < pendingCount; ++k)
    {
        // A pending name that matches no row, such as a misspelt one, would excuse nothing, so it
        // fails here.
        bool listed = false;
        for (size_t i = 0; i < count && !listed; ++i)
            listed = std::strcmp(types[i].className, pending[k]) == 0;
        EXPECT_TRUE(listed) << pending[k] << " is pending but not in the table";
    }
    for (size_t i = 0; i < count; ++i)
    {
        bool isPending = false;
        for (size_t k = 0; k < pendingCount && !isPending; ++k)
            isPending = std::strcmp(types[i].className, pending[k]) == 0;
        if (!isPending)
        {
            ExpectTypesRegistered(&types[i], 1);
            continue;
        }
        const cType* t = cType::GetTypeFromId(types[i].id);
        EXPECT_EQ(t, nullptr) << types[i].className << " is pending, but its id is registered to "
                              << (t ? t->GetClassName() : "");
    }
}
