// The demo's pictures as a player looks at them: the same pictures and sound
// from two identical runs with manual retraces.
#include "tests/game/DemoDiscRun.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DemoFramesTestNs
{
namespace
{
// Two runs of the same command with manual retraces, long enough for the
// first room's smoke to rise, write the same pictures and the same sound,
// byte for byte.
TEST_F(DemoDiscRun, TwoIdenticalManualRunsGiveTheSamePicturesAndSound)
{
    std::vector<std::string> pictures[2];
    std::vector<char> sound[2];
    for (int run = 0; run < 2; ++run)
    {
        const std::string frames = m_folder + "/frames" + std::to_string(run);
        const std::string wave = m_folder + "/sound" + std::to_string(run) + ".wav";
        std::filesystem::remove_all(m_folder + "/flash");
        const ProgramRun result =
            Run({"--frames", "100", "--capture", frames, "--capture-every", "20", "--audio-capture", wave});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_GT(SummaryField(result.output, "particles"), 0) << "the smoke rises: " << result.output;
        for (const auto& entry : std::filesystem::directory_iterator(frames))
            pictures[run].push_back(entry.path().filename().string());
        std::sort(pictures[run].begin(), pictures[run].end());
        std::ifstream in(wave, std::ios::binary);
        sound[run].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(pictures[0], pictures[1]);
    ASSERT_GE(pictures[0].size(), 5u);
    for (const std::string& name : pictures[0])
    {
        uint32_t w[2] = {}, h[2] = {};
        const std::vector<uint8_t> a = ReadPngRgb(m_folder + "/frames0/" + name, &w[0], &h[0]);
        const std::vector<uint8_t> b = ReadPngRgb(m_folder + "/frames1/" + name, &w[1], &h[1]);
        ASSERT_FALSE(a.empty()) << name;
        size_t differing = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); i += 3)
            differing += std::equal(&a[i], &a[i] + 3, &b[i]) ? 0 : 1;
        EXPECT_TRUE(a == b) << name << ": " << differing << " pixels differ";
    }
    EXPECT_GT(sound[0].size(), 44u);
    EXPECT_TRUE(sound[0] == sound[1]) << "the captured sound";
}
} // namespace
} // namespace DemoFramesTestNs
