// The camera that follows the walker after the opening, as a player sees
// it. At rest the walker stands uncovered in the middle third of the
// picture (its pixels are where the picture differs from that of a disc
// whose walker is drawn in other colours). While the walker walks (the
// walk's script run on until the camera has followed it for a while) no
// picture of the follow looks over the walls at the sky: the top tenth of
// every such picture holds next to none of the sky's colours, and the eye
// ends inside the room, below the tops of its walls. Nothing that stands in
// the room comes between the eye and the walker: at the opening's end, at
// rest and all along a walk to the room's left-hand wall, a picture shows
// at least three quarters of the walker's pixels that the same frame shows
// on a disc without the boxes and ramps.
#include "engine/anim/eDynamicMesh.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcRegion.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/ModelFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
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

// The last picture of a capture folder that shows the map: the shut-down
// blacks out the run's last shown frames (every pixel 0). Empty when there
// is none.
std::string LastMapPicture(const std::string& folder)
{
    const std::vector<std::string> pictures = Pictures(folder);
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it)
    {
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> rgb = ReadPngRgb(*it, &w, &h);
        if (std::any_of(rgb.begin(), rgb.end(), [](uint8_t c) { return c != 0; }))
            return *it;
    }
    return {};
}

// The walker's pixels in a picture: where it differs, by more than 120 over
// the three channels, from the same frame of a run whose walker is drawn in
// other colours; their count and their middle.
struct WalkerPixels
{
    long long count = 0;
    double x = 0.0;
    double y = 0.0;
};

WalkerPixels FindWalker(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& recoloured)
{
    WalkerPixels found;
    long long sumX = 0, sumY = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t* a = PixelAt(shown, x, y);
            const uint8_t* b = PixelAt(recoloured, x, y);
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(a[c] - b[c]);
            if (d > 120)
            {
                ++found.count;
                sumX += x;
                sumY += y;
            }
        }
    if (found.count)
    {
        found.x = static_cast<double>(sumX) / static_cast<double>(found.count);
        found.y = static_cast<double>(sumY) / static_cast<double>(found.count);
    }
    return found;
}

// The walker's body, 0.5 m across and 1 m high, seen from a few metres:
// thousands of pixels; a walker hidden but for an edge shows a few.
constexpr long long kWalkerInView = 2000;

// The eye (where the listener sits: at the eye, as the follow places it)
// at a run's last map frame, from its summary.
bool ListenerAt(const std::string& output, float (&at)[3])
{
    const size_t field = output.find(", listener at ");
    return field != std::string::npos &&
           std::sscanf(output.c_str() + field, ", listener at %f %f %f", &at[0], &at[1], &at[2]) == 3;
}

// The four discs of a run's comparison, as RunFour names their folders.
constexpr const char* kDiscSuffix[4] = {"", "-walker", "-bare", "-bare-walker"};

class DemoFollowCamera : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder("follow");
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // What a run's disc holds beside the demo disc as written: its walker
    // drawn in other colours; without the boxes and ramps that stand in the
    // rooms (the walls, the floors and everything else stay); with the
    // health-and-safety pages, so that a script's times fall in the map's
    // frames where they fall on the README's runs (without them the map
    // starts two and a half seconds sooner).
    struct DiscKind
    {
        bool recoloured = false;
        bool bare = false;
        bool healthAndSafety = false;
    };

    // The disc of the kind in the folder name and the script beside it; the
    // game's arguments that run them for the map frames, every
    // captureEvery'th shown frame captured into name-frames. Empty, with a
    // failure, when the disc cannot be written.
    std::vector<std::string> Prepare(const std::string& name, const DiscKind& kind, const std::string& script,
                                     unsigned frames, int captureEvery)
    {
        const std::string disc = m_folder + "/" + name;
        std::string error;
        if (!WriteDemoDisc(disc, &error))
        {
            ADD_FAILURE() << error;
            return {};
        }
        if (!kind.healthAndSafety)
            std::filesystem::remove_all(disc + "/Warning");
        if (kind.recoloured)
            WriteHostFile(disc + "/" + DiscPath(eDynamicMesh::Type(), kDemoWalkerMesh),
                          ObjectFile(kDemoWalkerMesh.m_high, kDemoWalkerMesh.m_low, eDynamicMesh::Type()->GetTypeId(),
                                     [](ObjectFileWriter& w) {
                                         ModelFiles::DynamicMeshBlock(w, DemoWalkerMesh(0xF81F, 0x8010));
                                     }));
        if (kind.bare)
            for (int region = 0; region < 2; ++region)
            {
                const std::vector<DemoPlacement> placed = DemoPlacements(region);
                RegionFiles::Region r = DemoRegion(region);
                for (RegionFiles::StoredGroup& group : r.base.groups)
                    group.objects.erase(std::remove_if(group.objects.begin(), group.objects.end(),
                                                       [&](const RegionFiles::StoredObject& o) {
                                                           return std::any_of(placed.begin(), placed.end(),
                                                                              [&](const DemoPlacement& p) {
                                                                                  return p.guid == o.guid;
                                                                              });
                                                       }),
                                        group.objects.end());
                WriteHostFile(disc + "/" + DiscPath(gcRegion::Type(), kDemoRegions[region]),
                              RegionFiles::RegionFile(kDemoRegions[region], r));
            }
        const std::string input = m_folder + "/" + name + "-input.txt";
        WriteHostFile(input, std::vector<uint8_t>(script.begin(), script.end()));
        return {"--retrace", "manual", "--disc", disc, "--flash", disc + "-flash", "--input", input,
                "--frames", std::to_string(frames), "--capture", disc + "-frames", "--capture-every",
                std::to_string(captureEvery)};
    }

    ProgramRun Run(const std::string& name, const DiscKind& kind, const std::string& script, unsigned frames,
                   int captureEvery)
    {
        const std::vector<std::string> args = Prepare(name, kind, script, frames, captureEvery);
        return args.empty() ? ProgramRun{} : RunProgram("game", args);
    }

    // The same run on the four discs, each with the health-and-safety pages:
    // as written, its walker recoloured, bare, and bare with its walker
    // recoloured (folders name, name-walker, name-bare and
    // name-bare-walker), the four programs side by side. Each must end well
    // and leave its eye inside the first room, clear of its side walls and
    // below the lowest wall's top.
    void RunFour(const std::string& name, const std::string& script, unsigned frames, int captureEvery)
    {
        std::vector<std::string> args[4];
        for (int i = 0; i < 4; ++i)
        {
            args[i] = Prepare(name + kDiscSuffix[i], {i % 2 == 1, i >= 2, true}, script, frames, captureEvery);
            ASSERT_FALSE(args[i].empty());
        }
        ProgramRun runs[4];
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] { runs[i] = RunProgram("game", args[i]); });
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < 4; ++i)
        {
            const ProgramRun& run = runs[i];
            ASSERT_EQ(run.exitCode, 0) << run.output;
            float at[3] = {};
            ASSERT_TRUE(ListenerAt(run.output, at)) << run.output;
            const float inner = kDemoRoomMax[0] - kDemoRoomWallThickness;
            EXPECT_GT(at[0], -inner) << name << kDiscSuffix[i] << ": " << run.output;
            EXPECT_LT(at[0], inner) << name << kDiscSuffix[i] << ": " << run.output;
            EXPECT_GT(at[1], kDemoRoomMin[1] + kDemoRoomWallThickness) << name << kDiscSuffix[i] << ": " << run.output;
            EXPECT_LT(at[2], kDemoWalls[0].max[2]) << name << kDiscSuffix[i] << ": " << run.output;
        }
    }

    // The picture of the four runs of name for a capture's file name, in
    // the order of RunFour.
    void ReadFour(const std::string& name, const std::string& picture, std::vector<uint8_t> (&rgb)[4])
    {
        for (int i = 0; i < 4; ++i)
        {
            uint32_t w = 0, h = 0;
            rgb[i] = ReadPngRgb(m_folder + "/" + name + kDiscSuffix[i] + "-frames/" + picture, &w, &h);
            ASSERT_EQ(w, uint32_t{kWidth}) << name << kDiscSuffix[i] << " " << picture;
            ASSERT_EQ(h, uint32_t{kHeight}) << name << kDiscSuffix[i] << " " << picture;
        }
    }

    // One picture of the four runs: the walker stands in view on the bare
    // disc, the picture as written shows at least three quarters of its
    // pixels there, and its top tenth at most 2% sky. The walker's pixels as
    // written are given back.
    WalkerPixels ExpectWalkerInSight(const std::string& name, const std::string& picture)
    {
        std::vector<uint8_t> rgb[4];
        ReadFour(name, picture, rgb);
        if (HasFatalFailure())
            return {};
        const WalkerPixels seen = FindWalker(rgb[0], rgb[1]);
        const WalkerPixels bare = FindWalker(rgb[2], rgb[3]);
        EXPECT_GE(bare.count, kWalkerInView) << "the walker on the bare disc in " << name << " " << picture;
        EXPECT_GE(4 * seen.count, 3 * bare.count)
            << "the walker in " << name << " " << picture << ": " << seen.count << " pixels, " << bare.count
            << " without the boxes and ramps";
        EXPECT_LE(SkyInTopBand(rgb[0]), 0.02) << name << " " << picture;
        return seen;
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

// The walk's script without its last line: the stick is held left to the
// end of the run.
std::string HoldLeftScript()
{
    std::string walk = WalkInputScript();
    const size_t last = walk.rfind("stick left 0 0");
    EXPECT_NE(last, std::string::npos) << walk;
    if (last != std::string::npos)
        walk.erase(walk.rfind('\n', last) + 1);
    return walk;
}

// At rest, long after the opening (300 map frames): the walker's own
// pixels are many, at least three quarters of those the bare disc shows,
// and their middle lies in the middle third of the picture across and
// down; the top tenth shows no sky.
TEST_F(DemoFollowCamera, AtRestTheWalkerStandsUncoveredInTheMiddleThird)
{
    constexpr unsigned kFrames = 300;
    RunFour("rest", StillScript(), kFrames, 50);
    ASSERT_FALSE(HasFatalFailure());
    const std::string last = std::filesystem::path(LastMapPicture(m_folder + "/rest-frames")).filename().string();
    ASSERT_FALSE(last.empty());
    const WalkerPixels seen = ExpectWalkerInSight("rest", last);
    ASSERT_GE(seen.count, kWalkerInView) << "the walker's pixels in " << last;
    EXPECT_GE(seen.x, kWidth / 3.0) << seen.x;
    EXPECT_LE(seen.x, 2.0 * kWidth / 3.0) << seen.x;
    EXPECT_GE(seen.y, kHeight / 3.0) << seen.y;
    EXPECT_LE(seen.y, 2.0 * kHeight / 3.0) << seen.y;
}

// The opening's run (its script as demodisc writes it, every fifteenth
// shown frame captured): its last picture that shows the map, the walker
// walking to the left behind the cinematic's end, shows the walker.
TEST_F(DemoFollowCamera, TheOpeningEndsWithTheWalkerInSight)
{
    RunFour("opening", OpeningInputScript(), DemoOpeningFrames(), 15);
    ASSERT_FALSE(HasFatalFailure());
    const std::string last =
        std::filesystem::path(LastMapPicture(m_folder + "/opening-frames")).filename().string();
    ASSERT_FALSE(last.empty());
    ExpectWalkerInSight("opening", last);
}

// The walk with the stick held left to the end of 600 map frames: the
// walker walks forward, then left along the room into its left-hand wall,
// and stands there. Every third shown frame is captured (every twelfth in the
// sanitizer build, where drawing a picture is slow); on every picture from
// a second and a half after the cinematic's last event (the following
// camera's one-second blend done) to the end the walker is in sight.
TEST_F(DemoFollowCamera, AllAlongTheWalkToTheWallTheWalkerIsInSight)
{
    constexpr unsigned kFrames = 600;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kEvery = 12;
#else
    constexpr int kEvery = 3;
#endif
    RunFour("long", HoldLeftScript(), kFrames, kEvery);
    ASSERT_FALSE(HasFatalFailure());
    // The last picture that shows the map is within a capture step of the
    // last map frame, so the follow's pictures below start at most a step
    // early.
    const std::vector<std::string> pictures = Pictures(m_folder + "/long-frames");
    const int lastMap = ShownFrame(LastMapPicture(m_folder + "/long-frames"));
    ASSERT_GT(lastMap, static_cast<int>(kFrames));
    const int mapStart = lastMap - static_cast<int>(kFrames);
    const int followFrom = mapStart + 30 + kDemoOpeningEventTicks[kDemoOpeningEvents - 1] / 20 +
                           static_cast<int>(kDemoOpeningBlendSeconds * 30.0f) + 15;
    int looked = 0;
    for (const std::string& path : pictures)
    {
        const int shown = ShownFrame(path);
        if (shown < followFrom || shown > lastMap)
            continue;
        ++looked;
        ExpectWalkerInSight("long", std::filesystem::path(path).filename().string());
    }
    // The follow's pictures: from followFrom to the last map frame, one in
    // kEvery.
    EXPECT_GE(looked, (lastMap - followFrom) / kEvery) << "pictures of the follow from shown frame " << followFrom;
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
    const ProgramRun run = Run("walk", {}, script, frames, 5);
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
    ASSERT_TRUE(ListenerAt(run.output, at)) << run.output;
    const float inner = kDemoRoomMax[0] - kDemoRoomWallThickness;
    EXPECT_GT(at[0], -inner) << run.output;
    EXPECT_LT(at[0], inner) << run.output;
    EXPECT_GT(at[1], kDemoRoomMin[1] + kDemoRoomWallThickness) << run.output;
    EXPECT_LT(at[2], kDemoWalls[0].max[2]) << run.output;
}
// Where a picture shows the walker: the pixels where it differs, by more
// than 120 over the three channels, from the same frame of a run whose
// walker is drawn in other colours.
std::vector<bool> WalkerMask(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& recoloured)
{
    std::vector<bool> mask(static_cast<size_t>(kWidth) * kHeight, false);
    for (size_t i = 0; i < mask.size() && 3 * i + 2 < shown.size() && 3 * i + 2 < recoloured.size(); ++i)
    {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d += std::abs(shown[3 * i + c] - recoloured[3 * i + c]);
        mask[i] = d > 120;
    }
    return mask;
}

// The configuration file of the demo disc with its game-core record's
// multithreaded flag as given (the runtime's defaults otherwise).
std::vector<uint8_t> DemoConfigurationFile(bool multithreaded)
{
    DemoRecord records[4];
    DefaultConfigurationRecords(records);
    records[3].write = [multithreaded](ObjectFileWriter& w) {
        gcConfig* const inUse = gcConfig::s_pInstance;
        {
            gcConfig config;
            config.m_bMultithreaded = multithreaded;
            WriteGameCoreConfigBlock(w, config);
        }
        gcConfig::s_pInstance = inUse;
    };
    return ConfigurationFile(records);
}

// The summary's `player stepped in shown frames A to B` names the pictures
// of --capture that show the walker's first and last steps, whether the
// configuration draws the map on a render thread (the demo's, where a
// frame is drawn while the next one is updated) or not. The walker starts
// to walk half a second into the map (its script held until the map has
// loaded), while the camera still rests where the map starts it, and walks
// on to the run's end; every shown frame is captured, on the disc and on one
// whose walker is drawn in other colours. Picture A shows the walker
// elsewhere than picture A - 1, and A - 1 shows it where A - 2 does; B is
// the run's last picture that shows the map (those after it are the
// shut-down's black screen, which shows no step).
TEST_F(DemoFollowCamera, TheStepsShownFramesAreThePicturesOfTheFirstAndLastSteps)
{
    constexpr unsigned kFrames = 45;
    const std::string script = "0 0 connect nunchuk\n500 0 stick left 0 1\n";
    {
        DemoRecord defaults[4];
        DefaultConfigurationRecords(defaults);
        ASSERT_EQ(DemoConfigurationFile(true), ConfigurationFile(defaults)) << "the demo's configuration";
    }
    struct Row
    {
        const char* name;
        bool multithreaded;
    };
    const Row rows[] = {{"threaded", true}, {"unthreaded", false}};
    constexpr int kRows = static_cast<int>(std::size(rows));
    // Each row's run as written and with its walker recoloured, side by side.
    std::vector<std::string> args[kRows][2];
    for (int r = 0; r < kRows; ++r)
        for (int i = 0; i < 2; ++i)
        {
            const std::string name = std::string(rows[r].name) + (i == 1 ? "-walker" : "");
            args[r][i] = Prepare(name, {i == 1, false, false}, script, kFrames, 1);
            ASSERT_FALSE(args[r][i].empty());
            args[r][i].insert(args[r][i].end(), {"--input-after", "loaded map"});
            WriteHostFile(m_folder + "/" + name + "/" + ConfigurationPath(),
                          DemoConfigurationFile(rows[r].multithreaded));
        }
    ProgramRun runs[kRows][2];
    std::vector<std::thread> threads;
    for (int r = 0; r < kRows; ++r)
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, r, i] { runs[r][i] = RunProgram("game", args[r][i]); });
    for (std::thread& thread : threads)
        thread.join();

    for (int r = 0; r < kRows; ++r)
    {
        const std::string name = rows[r].name;
        SCOPED_TRACE(name);
        const ProgramRun& run = runs[r][0];
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_EQ(runs[r][1].exitCode, 0) << runs[r][1].output;
        int first = 0, last = 0;
        const size_t field = run.output.find(", player stepped in shown frames ");
        ASSERT_NE(field, std::string::npos) << run.output;
        ASSERT_EQ(std::sscanf(run.output.c_str() + field, ", player stepped in shown frames %d to %d", &first, &last),
                  2)
            << run.output;
        EXPECT_NE(runs[r][1].output.find(", player stepped in shown frames " + std::to_string(first) + " to " +
                                         std::to_string(last)),
                  std::string::npos)
            << "the recoloured walker's run: " << runs[r][1].output;

        const std::string lastMap = LastMapPicture(m_folder + "/" + name + "-frames");
        ASSERT_FALSE(lastMap.empty());
        EXPECT_EQ(last, ShownFrame(lastMap)) << "the walker walks to the run's end: " << run.output;

        ASSERT_GE(first, 3);
        std::vector<bool> masks[3];
        for (int k = 0; k < 3; ++k)
        {
            char picture[32];
            std::snprintf(picture, sizeof picture, "frame-%06d.png", first - 2 + k);
            std::vector<uint8_t> rgb[2];
            for (int i = 0; i < 2; ++i)
            {
                const std::string path = m_folder + "/" + name + (i == 1 ? "-walker" : "") + "-frames/" + picture;
                uint32_t w = 0, h = 0;
                rgb[i] = ReadPngRgb(path, &w, &h);
                ASSERT_EQ(w, uint32_t{kWidth}) << path;
                ASSERT_EQ(h, uint32_t{kHeight}) << path;
            }
            masks[k] = WalkerMask(rgb[0], rgb[1]);
            EXPECT_GE(std::count(masks[k].begin(), masks[k].end(), true), kWalkerInView)
                << "the walker in " << picture;
        }
        EXPECT_TRUE(masks[0] == masks[1]) << "the walker moved in shown frame " << first - 1
                                          << ", before the first step the summary names, " << first;
        EXPECT_FALSE(masks[1] == masks[2]) << "the walker stands in shown frame " << first
                                           << ", the first step the summary names";
    }
}
} // namespace
} // namespace DemoFollowCameraTestNs
