// The single local user: names of signed-in users only, bounded copies, and
// the user masks.
#include "engine/platform/wii/eUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// Checks what eUser gives back for the one local user through its static mask and name table. Each
// test puts bits into s_nSignedInMask and text into s_sNames directly, then reads names through
// the Name helper. Both are static, so SetUp and TearDown clear the mask and run Initialize again,
// which empties the names.
class UserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eUser::Initialize());
        eUser::s_nSignedInMask = 0;
    }
    void TearDown() override
    {
        eUser::s_nSignedInMask = 0;
        eUser::Initialize();
    }

    // The name of user i into a buffer of max characters (with room after
    // it to see what was written), and the answer.
    static bool Name(int i, int max, std::u16string* out)
    {
        char16_t buffer[80];
        // The fill leaves no terminator, so one found later was written by GetUserName; without
        // one, all 80 characters would come back and fail the comparison.
        std::fill(std::begin(buffer), std::end(buffer), u'x');
        const bool ok = eUser::GetUserName(i, buffer, max);
        *out = std::u16string(buffer, std::find(buffer, std::end(buffer), u'\0'));
        return ok;
    }
};

TEST_F(UserTest, NoNameWithoutASignedInUser)
{
    std::u16string name;
    for (int i : {-1, 0, 1, 2, 3, 4, 7, 8, 64})
    {
        EXPECT_FALSE(Name(i, 48, &name)) << i;
        EXPECT_EQ(name, u"") << i;
    }
    // Users 4-7 have mask bits but no names.
    eUser::s_nSignedInMask = 0xF0;
    EXPECT_FALSE(Name(5, 48, &name));
    EXPECT_EQ(name, u"");
}

TEST_F(UserTest, NamesOfSignedInUsersAreCopiedWithinTheBuffer)
{
    // Six characters take the terminator along with the five letters.
    std::copy_n(u"Pilot", 6, eUser::s_sNames[2]);
    std::fill(std::begin(eUser::s_sNames[3]), std::end(eUser::s_sNames[3]), u'w'); // 48, no terminator
    eUser::s_nSignedInMask = 0x0C;
    struct Case
    {
        int user;
        int max;
        std::u16string name;
    };
    // The limit counts the terminator, so max 3 leaves "Pi" and max 1 an empty string. User 3's
    // full array gives 48 characters even with max 80, so the copy also ends at the array.
    const Case cases[] = {
        {2, 48, u"Pilot"},
        {2, 6, u"Pilot"},
        {2, 3, u"Pi"},
        {2, 1, u""},
        {3, 80, std::u16string(48, u'w')},
    };
    for (const Case& c : cases)
    {
        std::u16string name;
        EXPECT_TRUE(Name(c.user, c.max, &name)) << c.user << " " << c.max;
        EXPECT_EQ(name, c.name) << c.user << " " << c.max;
    }
    // A limit of zero or less still answers true for a signed-in user but must not write even a
    // terminator.
    for (int max : {0, -5})
    {
        char16_t untouched = u'x';
        EXPECT_TRUE(eUser::GetUserName(2, &untouched, max));
        EXPECT_EQ(untouched, u'x') << "nothing written for max " << max;
    }
    // The mask stays at 0x0C here, so user 2 still counts as signed in and only the name is gone.
    ASSERT_TRUE(eUser::Initialize());
    std::u16string name;
    EXPECT_TRUE(Name(2, 48, &name));
    EXPECT_EQ(name, u"") << "Initialize clears the names";
}

TEST_F(UserTest, ChangeMaskTakesTheIndexModulo64AndHasEightBits)
{
    struct Case
    {
        int user;
        bool set;
        unsigned char before;
        unsigned char after;
    };
    // 67 and -61 both come to index 3, bit 0x08. Indices 8 to 63, and -1 which becomes 63, have no
    // bit in the byte and leave it alone.
    const Case cases[] = {
        {3, true, 0x00, 0x08},  {3, false, 0x08, 0x00}, {0, true, 0x80, 0x81}, {7, false, 0xFF, 0x7F},
        {8, true, 0x00, 0x00},  {63, true, 0x00, 0x00}, {67, true, 0x00, 0x08}, {-61, true, 0x00, 0x08},
        {-1, false, 0xFF, 0xFF},
    };
    for (const Case& c : cases)
    {
        unsigned char mask = c.before;
        eUser::ChangeMask(c.user, c.set, mask);
        EXPECT_EQ(mask, c.after) << c.user << (c.set ? " set" : " clear");
    }
}

TEST_F(UserTest, SignInRemembersTheCountAndAlwaysSucceeds)
{
    EXPECT_TRUE(eUser::SignIn(2));
    EXPECT_EQ(eUser::s_nNumUsers, 2);
    EXPECT_TRUE(eUser::SignInMainUser(0));
    EXPECT_TRUE(eUser::IsMainUser(3));
    EXPECT_FALSE(eUser::AwardAchievement(0, 1));
}
} // namespace
