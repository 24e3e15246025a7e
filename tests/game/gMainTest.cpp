// The runtime executable as a user meets it: its host options.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
TEST(gMain, HostOptionsAreCheckedAndExplained)
{
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string file = std::filesystem::read_symlink("/proc/self/exe").string();
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char* says; // a part of what it prints
    };
    const Case cases[] = {
        {{"--help"}, 0, "--retrace real|manual"},
        // Accepted; the temporary folder holds no configuration, so start-up stops.
        {{"--disc", folder, "--retrace", "manual", "--sc-aspect", "16:9", "/map", "2"}, 255, "Configurations/"},
        {{"--bogus"}, 2, "unknown host option --bogus"},
        {{"--bogus", "1"}, 2, "unknown host option --bogus"},
        {{"--disc"}, 2, "--disc needs a value"},
        {{"--disc", "--retrace", "manual"}, 2, "--disc needs a value"},
        {{"--disc", folder + "/no-such-folder-here"}, 2, "is not a readable folder"},
        {{"--disc", file}, 2, "is not a readable folder"},
        {{"--disc", ""}, 2, "is not a readable folder"},
        {{"--retrace", "fast"}, 2, "--retrace: 'fast'"},
        {{"--sc-sound", "loud"}, 2, "--sc-sound: 'loud'"},
        {{"--frames", "0"}, 2, "--frames: '0' is not a number from 1"},
        {{"--frames", "5x"}, 2, "--frames: '5x' is not a number from 1"},
        {{"--frames", "1000000001"}, 2, "--frames: '1000000001' is not a number from 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.args));
        const ProgramRun run = RunProgram("game", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // The help gives every option one line.
    const ProgramRun help = RunProgram("game", {"--help"});
    for (const char* option :
         {"--disc DIR ", "--retrace", "--sc-language", "--sc-aspect", "--sc-progressive", "--sc-sound", "--frames N",
          "--help"})
        EXPECT_NE(help.output.find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST(gMain, SaysSoWhenTheHostGivesTooLittleMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    const ProgramRun run = RunProgram("game", {}, size_t(256) << 20);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("memory"), std::string::npos) << run.output;
#endif
}
} // namespace
