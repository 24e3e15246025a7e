#include "core/cBuildInfo.h"
#include "core/cCommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Installs a command line for one test and removes it afterwards.
class cCommandLineTest : public testing::Test
{
protected:
    void Use(const char* line)
    {
        m_line = line;
        cSetCommandLine(m_line.c_str());
    }
    void TearDown() override { cSetCommandLine(nullptr); }

private:
    std::string m_line;
};
}  // namespace

TEST_F(cCommandLineTest, OptionSyntax)
{
    struct Case { const char* line; const char* name; bool present; const char* value; };
    const Case cases[] = {
        {"game /map 3 /language=\"spanish\"", "map", true, "3"},
        {"game /map 3 /language=\"spanish\"", "language", true, "spanish"},
        {"game /map 3 /language=\"spanish\"", "lang", false, ""},
        {"game /map 3 /language=\"spanish\"", "MAP", true, "3"},
        {"x /noRumble", "noRumble", true, ""},
        {"x /noRumble", "norumble", true, ""},
        {"map 3", "map", false, ""},
        {"/map 3", "map", true, "3"},
        {"map", "map", false, ""},  // a match at the very start has no "/" before it
        {"x /map = 5", "map", true, "="},
        {"x /map   7 /y", "map", true, "7"},
        {"x /Name=\"Two Words\" /z", "name", true, "two words"},  // values come back lower-cased
        {"x /name=\"open ended", "name", true, "open ended"},
        {"x /mapname 4 /map 9", "map", true, "9"},  // a longer option is not a match
        {"x -map 3", "map", false, ""},
        {"x /map=", "map", true, ""},
        {"x /map", "", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.line << " : " << c.name);
        Use(c.line);
        cStr value("stale");
        EXPECT_EQ(cGetCommandLineValue(c.name, &value), c.present);
        EXPECT_STREQ(value, c.value);
        EXPECT_EQ(cGetCommandLineValue(c.name, nullptr), c.present);
    }
}

TEST_F(cCommandLineTest, AbsentOrOverlongCommandLine)
{
    cSetCommandLine(nullptr);
    cStr value("kept");
    EXPECT_FALSE(cGetCommandLineValue("map", &value));
    EXPECT_STREQ(value, "kept");

    // Only the first 255 characters are looked at.
    std::string line = "x /first 1 " + std::string(260, 'p') + " /late 2";
    Use(line.c_str());
    EXPECT_TRUE(cGetCommandLineValue("first", &value));
    EXPECT_STREQ(value, "1");
    EXPECT_FALSE(cGetCommandLineValue("late", &value));

    // A value running to the cut keeps what fits.
    line = "x /v " + std::string(300, 'Q');
    Use(line.c_str());
    EXPECT_TRUE(cGetCommandLineValue("v", &value));
    EXPECT_EQ(cStrLength(value), 255 - 5);

    // A name longer than the command line is compared only as far as it goes.
    const std::string longName(400, 'n');
    Use("x /n");
    EXPECT_FALSE(cGetCommandLineValue(longName.c_str(), &value));
}

TEST(cBuildInfo, IdentityAndFlags)
{
    const char* stamp = cGetBuildDateTime();
    ASSERT_EQ(std::strlen(stamp), 20u);  // "Mmm dd yyyy hh:mm:ss"
    const char* t = stamp + 12;
    const int expected = ((t[0] - '0') * 100000 + (t[1] - '0') * 10000 + (t[3] - '0') * 1000 + (t[4] - '0') * 100 +
                          (t[6] - '0') * 10 + (t[7] - '0')) | 1;
    EXPECT_EQ(cGetBuildId(), expected);
    EXPECT_EQ(cGetBuildId() & 1, 1);

    const char* info = cGetBuildInfo();
    EXPECT_EQ(std::strlen(info), 40u);
    EXPECT_EQ(std::strncmp(info - 13, "QRTBuildInfo:", 13), 0);

    cRestartApp(true);
    EXPECT_TRUE(cIsAppRestarting());
    cRestartApp(false);
    EXPECT_FALSE(cIsAppRestarting());
    cRestartedApp(true);
    EXPECT_TRUE(cIsAppRestarted());
    cRestartedApp(false);
    cSetAppQuickStarted(true);
    EXPECT_TRUE(cIsAppQuickStarted());
    cSetAppQuickStarted(false);
    EXPECT_FALSE(cIsAppQuickStarted());
}
