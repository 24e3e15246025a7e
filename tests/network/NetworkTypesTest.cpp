// The network types registered before main (looked up by id only, so the
// static registrations are what is tested). Add each new network type here.
#include "core/cType.h"

#include <gtest/gtest.h>

TEST(NetworkTypes, EveryNetworkTypeIsRegisteredAtStartUp)
{
    struct Expected
    {
        unsigned id;
        const char* className;
        const char* displayName;
        unsigned parentId;
        unsigned flags;
        bool factory;
    };
    const Expected expected[] = {
        {0x28C, "nwConfigBase", "Network Config", 1, 0, true},
    };
    for (const Expected& e : expected)
    {
        const cType* t = cType::GetTypeFromId(e.id);
        ASSERT_NE(t, nullptr) << e.className;
        EXPECT_STREQ(t->GetClassName(), e.className);
        EXPECT_STREQ(t->GetDisplayName() ? t->GetDisplayName() : "", e.displayName ? e.displayName : "") << e.className;
        EXPECT_EQ(t->GetParent() ? t->GetParent()->GetTypeId() : 0u, e.parentId) << e.className;
        EXPECT_EQ(t->GetDataDirectory(), nullptr) << e.className;
        EXPECT_EQ(t->GetFileExtension(), nullptr) << e.className;
        EXPECT_EQ(t->GetFlags(), e.flags) << e.className;
        EXPECT_EQ(t->GetFactory() != nullptr, e.factory) << e.className;
    }
}
