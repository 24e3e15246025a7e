// The demo's pictures as a player looks at them: the list dialog's text in
// the font's own white, no band along the picture's top or bottom edge, and
// the same pictures and sound from two identical runs with manual retraces.
#include "tests/game/DemoDiscRun.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DemoFramesTestNs
{
namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Picture
{
    std::string name;
    std::vector<uint8_t> rgb;
};

// The captured pictures of a folder in the order they were shown, those
// that show something (the black ones before the map and after the power
// button left out).
std::vector<Picture> ShownPictures(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Picture> pictures;
    for (const std::string& name : names)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> rgb = ReadPngRgb(name, &width, &height);
        if (width != kWidth || height != kHeight)
            return {};
        if (std::any_of(rgb.begin(), rgb.end(), [](uint8_t c) { return c > 16; }))
            pictures.push_back({name, std::move(rgb)});
    }
    return pictures;
}

const uint8_t* PixelAt(const Picture& p, int x, int y)
{
    return &p.rgb[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
}

// The mean difference a channel between two rows of a picture.
double RowDifference(const Picture& p, int a, int b)
{
    long total = 0;
    for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c)
            total += std::abs(PixelAt(p, x, a)[c] - PixelAt(p, x, b)[c]);
    return static_cast<double>(total) / (3.0 * kWidth);
}

// The walker's script on the demo disc, every 15th frame captured: the
// opening, then the follow camera behind the walker with the list dialog
// open. One run serves the tests that look at what it shows.
class DemoWalkRun : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = MakeTempFolder("frames");
        if (s_folder.empty())
            return;
        const std::string disc = s_folder + "/disc";
        std::string error;
        if (!WriteDemoDisc(disc, &error))
        {
            s_run.output = error;
            return;
        }
        std::filesystem::remove_all(disc + "/Warning");
        const std::string script = s_folder + "/" + kDemoWalkInputName;
        std::ofstream(script, std::ios::binary) << WalkInputScript();
        s_run = RunProgram("game", {"--retrace", "manual", "--disc", disc, "--flash", s_folder + "/flash", "--input",
                                    script, "--frames", std::to_string(DemoWalkFrames()), "--capture",
                                    s_folder + "/walk", "--capture-every", "15"});
        if (s_run.exitCode == 0)
            s_pictures = ShownPictures(s_folder + "/walk");
    }
    static void TearDownTestSuite()
    {
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder);
        s_folder.clear();
        s_run = {};
        s_pictures.clear();
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_folder.empty());
        ASSERT_EQ(s_run.exitCode, 0) << s_run.output;
        ASSERT_GE(s_pictures.size(), 4u) << s_run.output;
    }

    static std::string s_folder;
    static ProgramRun s_run;
    static std::vector<Picture> s_pictures;
};
std::string DemoWalkRun::s_folder;
ProgramRun DemoWalkRun::s_run;
std::vector<Picture> DemoWalkRun::s_pictures;

// The dialog's panel is found by its colour wherever the dialog stands; the
// text inside it is what is near white there. The font's white is drawn as
// the style gives it, not darkened: at least 230 in every channel.
TEST_F(DemoWalkRun, TheListDialogsTextShowsTheFontsWhite)
{
    const int panel[3] = {static_cast<int>((kDemoPanelColor >> 16) & 255), static_cast<int>((kDemoPanelColor >> 8) & 255),
                          static_cast<int>(kDemoPanelColor & 255)};
    const Picture& last = s_pictures.back();
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    int panelPixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t* p = PixelAt(last, x, y);
            if (std::abs(p[0] - panel[0]) <= 8 && std::abs(p[1] - panel[1]) <= 8 && std::abs(p[2] - panel[2]) <= 8)
            {
                ++panelPixels;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    ASSERT_GT(panelPixels, 2000) << "the dialog's panel in " << last.name;
    // Pixels inside the panel whose channels are alike and bright: the
    // text in the text colour, and the brightest of them.
    int textPixels = 0, white = 0, brightest = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const uint8_t* p = PixelAt(last, x, y);
            const int lo = std::min({p[0], p[1], p[2]});
            const int hi = std::max({p[0], p[1], p[2]});
            if (lo < 90 || hi - lo >= 30)
                continue;
            ++textPixels;
            brightest = std::max(brightest, lo);
            white += lo >= 230 ? 1 : 0;
        }
    EXPECT_GT(textPixels, 100) << "text inside the panel at " << x0 << ", " << y0 << " - " << x1 << ", " << y1;
    EXPECT_GT(white, 50) << "text pixels at the font's white (brightest " << brightest << ") in " << last.name;
}

// Neither the top two rows nor the bottom two of a picture differ from the
// rows next to them more than any two neighbouring rows of the scene inside
// do.
TEST_F(DemoWalkRun, NoPictureHasABandAlongItsTopOrBottomEdge)
{
    for (const Picture& picture : s_pictures)
    {
        double scene = 0.0;
        for (int y = 2; y + 3 < kHeight; ++y)
            scene = std::max(scene, RowDifference(picture, y, y + 1));
        const struct
        {
            const char* edge;
            int row, inner;
        } rows[] = {{"top", 0, 2}, {"top", 1, 2}, {"bottom", kHeight - 1, kHeight - 3}, {"bottom", kHeight - 2, kHeight - 3}};
        for (const auto& r : rows)
            EXPECT_LE(RowDifference(picture, r.row, r.inner), scene)
                << picture.name << ": row " << r.row << " at the " << r.edge << " against row " << r.inner;
    }
}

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
