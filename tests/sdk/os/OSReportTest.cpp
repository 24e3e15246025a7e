// Debug text: one line per call, kept for the host.
#include "sdk/os/OSReport.h"

#include <gtest/gtest.h>

#include <string>

TEST(OSReport, EachCallIsOneLineKeptForTheHost)
{
    OSHostClearReports();
    OSReport("step %d: %s", 5, "video");
    OSReport("ends with a line feed\n");
    OSReport(nullptr);
    OSReport("%s", std::string(2000, 'x').c_str());
    const std::vector<std::string> lines = OSHostGetReports();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "step 5: video");
    EXPECT_EQ(lines[1], "ends with a line feed");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], std::string(1023, 'x')) << "long lines are cut";

    // Only the newest 4096 lines are kept.
    for (int i = 0; i < 4100; ++i)
        OSReport("%d", i);
    const std::vector<std::string> kept = OSHostGetReports();
    ASSERT_EQ(kept.size(), 4096u);
    EXPECT_EQ(kept.front(), "4");
    EXPECT_EQ(kept.back(), "4099");
    OSHostClearReports();
    EXPECT_TRUE(OSHostGetReports().empty());
}
