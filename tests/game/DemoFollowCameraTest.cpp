// The camera that follows the walker after the opening, as a player sees
// it. At rest the walker stands uncovered in the middle third of the
// picture (its pixels are where the picture differs from that of a disc
// whose walker is drawn in other colours). While the walker walks (the
// walk's script run on until the camera has followed it for a while) no
// picture of the follow looks over the walls at the sky: the top tenth of
// every such picture holds next to none of the sky's colours, and the eye
// ends inside the room, below the tops of its walls.
#include "engine/anim/eDynamicMesh.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/ModelFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace DemoFollowCameraTestNs
{
namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The sky's colours: its box is deep blue overhead, pale blue at and below
// the horizon, unlit. A pixel of it is bright and clearly blue: blue at
// least 150, above red by 40 and above green by 20 (the rooms' grey walls,
// green and dark floors and the boxes are none of these).
bool IsSky(const uint8_t* p)
{
    return p[2] >= 150 && p[2] >= p[0] + 40 && p[2] >= p[1] + 20;
}

const uint8_t* PixelAt(const std::vector<uint8_t>& rgb, int x, int y)
{
    return &rgb[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
}

// The fraction of the picture's top tenth that shows the sky, the list
// dialog left out: its panel (found by the panel's colour, wherever it
// stands) and a frame's width around it, whose blue edge is no sky.
double SkyInTopBand(const std::vector<uint8_t>& rgb)
{
    const int panel[3] = {static_cast<int>((kDemoPanelColor >> 16) & 255),
                          static_cast<int>((kDemoPanelColor >> 8) & 255), static_cast<int>(kDemoPanelColor & 255)};
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t* p = PixelAt(rgb, x, y);
            if (std::abs(p[0] - panel[0]) <= 8 && std::abs(p[1] - panel[1]) <= 8 && std::abs(p[2] - panel[2]) <= 8)
            {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    constexpr int kFrame = 12;
    const int rows = kHeight / 10;
    int sky = 0, looked = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            if (x >= x0 - kFrame && x <= x1 + kFrame && y >= y0 - kFrame && y <= y1 + kFrame)
                continue;
            ++looked;
            sky += IsSky(PixelAt(rgb, x, y)) ? 1 : 0;
        }
    return looked ? static_cast<double>(sky) / looked : 0.0;
}

// The captured pictures of a folder, in the order they were shown.
std::vector<std::string> Pictures(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The shown-frame number in a capture's name (frame-NNNNNN.png).
int ShownFrame(const std::string& path)
{
    int n = -1;
    std::sscanf(std::filesystem::path(path).filename().string().c_str(), "frame-%d.png", &n);
    return n;
}

class DemoFollowCamera : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder("follow");
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The demo disc (without the health-and-safety pages) in the folder
    // name, its walker recoloured when asked; run with the script for the
    // map frames, every captureEvery'th shown frame captured.
    ProgramRun Run(const std::string& name, bool recoloured, const std::string& script, unsigned frames,
                   int captureEvery)
    {
        const std::string disc = m_folder + "/" + name;
        std::string error;
        if (!WriteDemoDisc(disc, &error))
            return {1, error};
        std::filesystem::remove_all(disc + "/Warning");
        if (recoloured)
            WriteHostFile(disc + "/" + DiscPath(eDynamicMesh::Type(), kDemoWalkerMesh),
                          ObjectFile(kDemoWalkerMesh.m_high, kDemoWalkerMesh.m_low, eDynamicMesh::Type()->GetTypeId(),
                                     [](ObjectFileWriter& w) {
                                         ModelFiles::DynamicMeshBlock(w, DemoWalkerMesh(0xF81F, 0x8010));
                                     }));
        const std::string input = m_folder + "/" + name + "-input.txt";
        WriteHostFile(input, std::vector<uint8_t>(script.begin(), script.end()));
        return RunProgram("game", {"--retrace", "manual", "--disc", disc, "--flash", disc + "-flash", "--input",
                                   input, "--frames", std::to_string(frames), "--capture", disc + "-frames",
                                   "--capture-every", std::to_string(captureEvery)});
    }

    std::string m_folder;
};

// The walk's script without its stick: the walker stands where it starts.
std::string StillScript()
{
    std::string out;
    const std::string walk = WalkInputScript();
    size_t at = 0;
    while (at < walk.size())
    {
        size_t end = walk.find('\n', at);
        end = end == std::string::npos ? walk.size() : end + 1;
        const std::string line = walk.substr(at, end - at);
        if (line.find("stick") == std::string::npos)
            out += line;
        at = end;
    }
    return out;
}

// At rest, long after the opening: the walker's own pixels (where the
// picture differs from the recoloured walker's) are many, and their middle
// lies in the middle third of the picture across and down; the top tenth
// shows no sky.
TEST_F(DemoFollowCamera, AtRestTheWalkerStandsUncoveredInTheMiddleThird)
{
    constexpr unsigned kFrames = 200;
    const ProgramRun runs[2] = {Run("rest", false, StillScript(), kFrames, 50),
                                Run("rest-recoloured", true, StillScript(), kFrames, 50)};
    CapturedFrame last[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        last[i] = LastCapturedFrame(m_folder + (i ? "/rest-recoloured-frames" : "/rest-frames"), kWidth, kHeight);
        ASSERT_FALSE(last[i].rgb.empty());
    }
    ASSERT_EQ(last[0].name, last[1].name);
    long long count = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(last[0].rgb[i + c] - last[1].rgb[i + c]);
            if (d > 120)
            {
                ++count;
                sumX += x;
                sumY += y;
            }
        }
    // The walker's body, 0.5 m across and 1 m high, seen from a few metres:
    // thousands of pixels; a walker hidden but for an edge shows a few.
    ASSERT_GE(count, 2000) << "the walker's pixels in " << last[0].name;
    const double cx = static_cast<double>(sumX) / static_cast<double>(count);
    const double cy = static_cast<double>(sumY) / static_cast<double>(count);
    EXPECT_GE(cx, kWidth / 3.0) << cx;
    EXPECT_LE(cx, 2.0 * kWidth / 3.0) << cx;
    EXPECT_GE(cy, kHeight / 3.0) << cy;
    EXPECT_LE(cy, 2.0 * kHeight / 3.0) << cy;
    EXPECT_LE(SkyInTopBand(last[0].rgb), 0.02) << last[0].name;
}

// The walk's script run on until the camera has followed the walker for
// over a second (the opening's run): every picture from a second and a half
// after the cinematic's last event (the following camera's one-second blend
// done) to the end shows, in its top tenth, at most 2% sky.
TEST_F(DemoFollowCamera, WhileTheWalkerWalksThePictureNeverLooksAtTheSky)
{
    const unsigned frames = DemoOpeningFrames();
    std::string script = WalkInputScript();
    script = "# frames " + std::to_string(frames) + script.substr(script.find('\n'));
    const ProgramRun run = Run("walk", false, script, frames, 5);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> pictures = Pictures(m_folder + "/walk-frames");
    ASSERT_FALSE(pictures.empty());
    // The last picture is the last map frame's; map frames are shown one a
    // frame from then back.
    const int lastShown = ShownFrame(pictures.back());
    const int mapStart = lastShown - static_cast<int>(frames);
    // The cinematic holds for a second before it plays (it is queued at the
    // map's start and loads first), plays to its last event, then the
    // follow blends in over a second.
    const int followFrom = mapStart + 30 + kDemoOpeningEventTicks[kDemoOpeningEvents - 1] / 20 +
                           static_cast<int>(kDemoOpeningBlendSeconds * 30.0f) + 15;
    int looked = 0;
    for (const std::string& name : pictures)
    {
        if (ShownFrame(name) < followFrom)
            continue;
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> rgb = ReadPngRgb(name, &w, &h);
        ASSERT_EQ(w, uint32_t{kWidth});
        ASSERT_EQ(h, uint32_t{kHeight});
        ++looked;
        EXPECT_LE(SkyInTopBand(rgb), 0.02) << name;
    }
    EXPECT_GE(looked, 4) << "pictures of the follow from shown frame " << followFrom;

    // At the last frame the eye (where the listener sits) is inside the
    // first room, clear of its side walls, and below the lowest wall's top.
    float at[3] = {};
    const size_t field = run.output.find(", listener at ");
    ASSERT_NE(field, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + field, ", listener at %f %f %f", &at[0], &at[1], &at[2]), 3);
    const float inner = kDemoRoomMax[0] - kDemoRoomWallThickness;
    EXPECT_GT(at[0], -inner) << run.output;
    EXPECT_LT(at[0], inner) << run.output;
    EXPECT_GT(at[1], kDemoRoomMin[1] + kDemoRoomWallThickness) << run.output;
    EXPECT_LT(at[2], kDemoWalls[0].max[2]) << run.output;
}
} // namespace
} // namespace DemoFollowCameraTestNs
