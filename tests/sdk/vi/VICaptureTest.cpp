// Captured frames: every Nth shown frame becomes a PNG file holding the
// colour the 4:2:2 frame buffer shows.
#include "sdk/vi/VI.h"
#include "sdk/vi/VIHost.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Drives the display with a manual retrace clock and checks the PNG files that capture leaves in a
// folder. A picture is set, flushed and then shown by a retrace, and every shown frame whose
// number is a multiple of the capture interval is written. Clock mode and capture outlive a test,
// so the tests that change them put them back. The process id in the folder name keeps runs side
// by side apart.
TEST(VICaptureTest, EverySecondOfFourShownFramesIsWrittenWithItsColour)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vi-capture-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    VIHostReset();
    VIHostSetClockMode(VIClockMode::Manual);
    ASSERT_TRUE(VIHostSetCapture(dir.c_str(), 2));
    VIInit();
    // Static because the display keeps the address of the mode it is given, not a copy, and may
    // hold it after the test body ends.
    static GXRenderModeObj mode{};
    mode.fbWidth = 640;
    mode.xfbHeight = 480;
    VIConfigure(&mode);
    // The display starts black; this setting too is latched only by the first flush and retrace
    // below.
    VISetBlack(false);

    // Two frame buffers shown in turn: a red one (Y 82, Cb 90, Cr 240) and
    // a white one (Y 235, Cb = Cr = 128).
    std::vector<uint8_t> buffers[2];
    // Four bytes hold two pixels as Y, Cb, Y, Cr: each pixel has its own brightness and the pair
    // shares one colour.
    const uint8_t pairs[2][4] = {{82, 90, 82, 240}, {235, 128, 235, 128}};
    for (int b = 0; b < 2; ++b)
    {
        buffers[b].resize(640 * 480 * 2);
        for (size_t i = 0; i < buffers[b].size(); ++i)
            buffers[b][i] = pairs[b][i % 4];
    }
    // The loop counts from 0 and the file names from 1, so frames 1 and 3 are red, 2 and 4 white.
    for (int frame = 0; frame < 4; ++frame)
    {
        VISetNextFrameBuffer(buffers[frame % 2].data());
        VIFlush();
        VIWaitForRetrace();
        VIWaitForRetrace(); // nothing new latched: not a shown frame
    }
    EXPECT_EQ(VIHostGetCapturedFrames(), 2u);
    // The number in a name counts shown frames, not files: the two files are 2 and 4, and frame 1
    // leaves none.
    EXPECT_FALSE(std::filesystem::exists(dir / "frame-000001.png"));
    for (const char* name : {"frame-000002.png", "frame-000004.png"})
    {
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> rgb = ReadPngRgb((dir / name).string(), &w, &h);
        ASSERT_EQ(w, 640u) << name;
        ASSERT_EQ(h, 480u) << name;
        // Frames 2 and 4 showed the white buffer.
        for (size_t i : {size_t(0), size_t(320 + 240 * 640) * 3, rgb.size() - 3})
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(rgb[i + size_t(ch)], 255, 1) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "frame-000003.png"));

    VIHostSetCapture(nullptr, 1);
    VIHostReset();
    VIHostSetClockMode(VIClockMode::RealTime);
    std::filesystem::remove_all(dir);
}

TEST(VICaptureTest, APictureThatCannotBeWrittenStopsTheCaptureAndSaysWhy)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vi-capture-stop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // The second picture's name is taken by a folder.
    std::filesystem::create_directories(dir / "frame-000002.png");
    VIHostReset();
    VIHostSetClockMode(VIClockMode::Manual);
    ASSERT_TRUE(VIHostSetCapture(dir.c_str(), 1));
    EXPECT_EQ(VIHostGetCaptureError(), "");
    // Read first so that the check below rests on the difference alone, whatever count earlier
    // captures left.
    const uint32_t before = VIHostGetCapturedFrames();
    VIInit();
    static GXRenderModeObj mode{};
    mode.fbWidth = 640;
    mode.xfbHeight = 480;
    VIConfigure(&mode);
    std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(640 * 480 * 2, 16), std::vector<uint8_t>(640 * 480 * 2, 16)};
    // With an interval of 1, frame 1 is written, frame 2 meets the folder and stops the capture,
    // and frames 3 and 4 are shown without being written. The count therefore rises by one.
    for (int frame = 0; frame < 4; ++frame)
    {
        VISetNextFrameBuffer(buffers[frame % 2].data());
        VIFlush();
        VIWaitForRetrace();
    }
    EXPECT_EQ(VIHostGetCapturedFrames(), before + 1);
    EXPECT_EQ(VIHostGetCaptureError(), "cannot write " + (dir / "frame-000002.png").string() + ": Is a directory");
    EXPECT_FALSE(std::filesystem::exists(dir / "frame-000003.png")) << "nothing is written after the failure";
    EXPECT_TRUE(VIHostSetCapture(nullptr, 1));
    EXPECT_EQ(VIHostGetCaptureError(), "") << "a new capture starts afresh";

    VIHostReset();
    VIHostSetClockMode(VIClockMode::RealTime);
    std::filesystem::remove_all(dir);
}

TEST(VICaptureTest, AFolderThatCannotBeMadeTurnsCaptureOff)
{
    // Folders cannot be created under /proc, even by root, so this fails whatever rights the test
    // runs with.
    EXPECT_FALSE(VIHostSetCapture("/proc/no-such-folder/capture", 1));
    // A null folder turns capture off, which counts as success.
    EXPECT_TRUE(VIHostSetCapture(nullptr, 1));
}
} // namespace
