#include "tests/support/TypeTable.h"

#include "core/cType.h"

#include <gtest/gtest.h>

namespace
{
const char* Text(const char* s)
{
    return s ? s : "";
}
} // namespace

void ExpectRegisteredTypes(std::initializer_list<ExpectedType> rows)
{
    for (const ExpectedType& e : rows)
    {
        const cType* t = cType::GetTypeFromId(e.id);
        ASSERT_NE(t, nullptr) << e.className;
        EXPECT_STREQ(t->GetClassName(), e.className);
        EXPECT_STREQ(Text(t->GetDisplayName()), Text(e.displayName)) << e.className;
        EXPECT_EQ(t->GetParent() ? t->GetParent()->GetTypeId() : 0u, e.parentId) << e.className;
        EXPECT_STREQ(Text(t->GetDataDirectory()), Text(e.directory)) << e.className;
        EXPECT_STREQ(Text(t->GetFileExtension()), Text(e.extension)) << e.className;
        EXPECT_EQ(t->GetFlags(), e.flags) << e.className;
        EXPECT_EQ(t->GetFactory() != nullptr, e.factory) << e.className;
    }
}
