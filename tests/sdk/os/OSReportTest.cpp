// Debug text: one line per call, kept for the host; failures on the
// error output.
#include "sdk/os/OSReport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

// A line that says something failed goes to the host's standard error, the
// others to standard output; the host keeps both, in order.
TEST(OSReport, FailuresGoToTheErrorOutputAndAreKeptWithTheOthers)
{
    OSHostClearReports();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    OSReport("loaded map %d", 2);
    OSReportError("region %s failed to load\n", "0000000300000002");
    OSReport("summary");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "loaded map 2\nsummary\n");
    EXPECT_EQ(err, "region 0000000300000002 failed to load\n");
    const std::vector<std::string> lines = OSHostGetReports();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "region 0000000300000002 failed to load");
    OSHostClearReports();
}

namespace
{
struct HeardReport
{
    std::string line;
    std::thread::id thread;
};
std::vector<HeardReport> g_heardReports;
void HearReport(const char* line)
{
    g_heardReports.push_back({line, std::this_thread::get_id()});
}
} // namespace

// The host's hook hears each line as printed, without its line feed, on the
// thread that reported it, errors too; once removed it hears nothing.
TEST(OSReport, TheHostsHookHearsEveryLineOnItsThread)
{
    g_heardReports.clear();
    OSHostSetReportHook(&HearReport);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    OSReport("network: %s\n", "initial entity update complete");
    std::thread([] { OSReportError("guest %d left", 1); }).join();
    OSHostSetReportHook(nullptr);
    OSReport("not heard");
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_heardReports.size(), 2u);
    EXPECT_EQ(g_heardReports[0].line, "network: initial entity update complete");
    EXPECT_EQ(g_heardReports[0].thread, std::this_thread::get_id());
    EXPECT_EQ(g_heardReports[1].line, "guest 1 left");
    EXPECT_NE(g_heardReports[1].thread, std::this_thread::get_id());
    OSHostClearReports();
}
