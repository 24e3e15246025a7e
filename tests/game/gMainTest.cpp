// The runtime executable as a user meets it: its host options.
#include "engine/anim/eDynamicMesh.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/ui/gcUITemplate.h"
#include "sdk/os/OSArena.h"
#include "tests/game/DemoDiscRun.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoPause.h"
#include "tools/demodisc/DemoScript.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/CinematicFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <unistd.h>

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
        std::string says; // a part of what it prints
    };
    // A scratch folder holds a sound file of 100,000 bytes before each run:
    // a line that is refused leaves it as it was (the file keeps its bytes,
    // no folder named is made), whatever the options before the refused one.
    const std::string scratch = MakeTempFolder("options");
    ASSERT_FALSE(scratch.empty());
    const std::string keep = scratch + "/keep.wav";
    const std::string capture = scratch + "/capture";
    const std::string flash = scratch + "/flash";
    const std::vector<uint8_t> kept = NoiseBytes(100000, 7);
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
        // The flash is checked where the option is read, not blamed on video.
        {{"--flash", file}, 2, "--flash: '" + file + "' is not a folder that can be made or written"},
        {{"--flash", file + "/flash"}, 2, "is not a folder that can be made or written"},
        // A device that takes no bytes is found out only as the file is
        // written, once the rest of the line (the disc here) has been checked.
        {{"--audio-capture", "/dev/full", "--disc", folder}, 2, "--audio-capture: '/dev/full' cannot be written"},
        // A flash fault names a call, its number from the start of the run
        // and the result (here a failure code).
        {{"--flash-fault", "open:2:-4", "--disc", folder, "--retrace", "manual"}, 255, "Configurations/"},
        {{"--flash-fault", "write"}, 2, "--flash-fault: 'write' is not CALL:N:RESULT"},
        {{"--flash-fault", "write:3"}, 2, "--flash-fault: 'write:3' is not CALL:N:RESULT"},
        {{"--flash-fault", "erase:3:64"}, 2, "--flash-fault: 'erase:3:64' is not CALL:N:RESULT"},
        {{"--flash-fault", ":3:64"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:0:64"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:-1:64"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:1000000001:64"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:3:"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:3:64x"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:3:64:1"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:3:2147483648"}, 2, "is not CALL:N:RESULT"},
        {{"--input-after", "loaded map"}, 2, "--input-after needs --input"},
        {{"--capture-every", "30", "--disc", folder}, 2, "--capture-every needs --capture"},
        {{"--input-after", ""}, 2, "--input-after: '' is empty"},
        {{"--input-after", "a", "--input-after", "b", "--input-after", "c", "--input-after", "d", "--input-after", "e"},
         2, "--input-after: 'e' is one text too many"},
        // Counts and ports are plain decimal digits: a sign or a blank before
        // them is refused as any other malformed number is. A flash fault's
        // call number is a count too; its result keeps its sign (above).
        {{"--frames", "+5"}, 2, "--frames: '+5' is not a number from 1 to 1000000000"},
        {{"--frames", " 5"}, 2, "--frames: ' 5' is not a number from 1 to 1000000000"},
        {{"--capture-every", "+2"}, 2, "--capture-every: '+2' is not a number from 1 to 1000000"},
        {{"--capture-every", " 2"}, 2, "--capture-every: ' 2' is not a number from 1 to 1000000"},
        {{"--net-port", " 80"}, 2, "--net-port: ' 80' is not a port from 0 to 65535"},
        {{"--net-port", "+8080"}, 2, "--net-port: '+8080' is not a port from 0 to 65535"},
        {{"--flash-fault", "write:+3:64"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write: 3:64"}, 2, "is not CALL:N:RESULT"},
        {{"--flash-fault", "write:3: 64"}, 2, "is not CALL:N:RESULT"},
        // Nothing is made or written before the whole line is checked: an
        // option refused after a capture, a flash folder or a sound file
        // leaves them unmade and the file as it was.
        {{"--audio-capture", keep, "--frames", "-1"}, 2, "--frames: '-1' is not a number from 1 to 1000000000"},
        {{"--capture", capture, "--bogus"}, 2, "unknown host option --bogus"},
        {{"--capture", capture, "--capture-every", "0"}, 2, "--capture-every: '0' is not a number from 1"},
        {{"--flash", flash, "--frames", "0"}, 2, "--frames: '0' is not a number from 1"},
        {{"--flash", flash + "/saves", "--audio-capture", keep, "--disc"}, 2, "--disc needs a value"},
        {{"--capture", capture, "--audio-capture", keep, "--input-after", "loaded map"}, 2,
         "--input-after needs --input"},
        {{"--audio-capture", keep, "--capture-every", "2"}, 2, "--capture-every needs --capture"},
        {{"--capture", capture, "--flash", flash, "--disc", scratch + "/no-disc"}, 2, "is not a readable folder"},
        {{"--audio-capture", keep, "--flash", keep + "/flash"}, 2, "is not a folder that can be made or written"},
        {{"--capture", capture + "/a/b", "--audio-capture", scratch}, 2, "cannot be written"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.args));
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directory(scratch);
        WriteHostFile(keep, kept);
        const ProgramRun run = RunProgram("game", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(scratch))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"keep.wav"});
        const std::vector<uint8_t> bytes = ReadHostFile(keep);
        EXPECT_EQ(bytes.size(), kept.size());
        EXPECT_TRUE(bytes == kept) << "keep.wav lost its bytes";
    }
    // A capture folder is made with the folders above it, as a flash folder
    // is (the temporary folder has no configuration: start-up stops).
    {
        const std::string nested = scratch + "/frames/a/b";
        const ProgramRun run = RunProgram("game", {"--disc", folder, "--retrace", "manual", "--capture", nested});
        EXPECT_EQ(run.exitCode, 255) << run.output;
        EXPECT_NE(run.output.find("Configurations/"), std::string::npos) << run.output;
        EXPECT_TRUE(std::filesystem::is_directory(nested));
    }
    std::filesystem::remove_all(scratch);
    // A folder it may not write into is refused too (the superuser may
    // write into any).
    if (geteuid() != 0)
    {
        const std::string readOnly = MakeTempFolder("flash");
        ASSERT_FALSE(readOnly.empty());
        std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const ProgramRun run = RunProgram("game", {"--flash", readOnly});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("is not a folder that can be made or written"), std::string::npos) << run.output;
        std::filesystem::remove_all(readOnly);
    }
    // The help gives every option one line.
    const ProgramRun help = RunProgram("game", {"--help"});
    for (const char* option :
         {"--disc DIR ", "--retrace", "--sc-language", "--sc-aspect", "--sc-progressive", "--sc-sound", "--frames N",
          "--flash-fault CALL:N:RESULT", "--input-after TEXT", "--help"})
        EXPECT_NE(help.output.find(std::string("\n  ") + option), std::string::npos) << option;
}

// The sanitizers reserve their shadow memory at start-up: under a small
// address-space limit the runtime cannot start. Clang tells of them through
// __has_feature only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GMAIN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GMAIN_TEST_SANITIZED 1
#endif
#endif

// The host gives too little memory: the console's main region (512 MB) is
// refused, or (without the sanitizers) the whole address space is capped
// below the console's memory. The game says so and ends badly.
TEST(gMain, SaysSoWhenTheHostGivesTooLittleMemory)
{
    // A readable disc folder, so that start-up gets as far as the memory.
    const std::vector<std::string> args = {"--disc", std::filesystem::temp_directory_path().string()};
    struct Case
    {
        const char* name;
        size_t addressLimit;
        size_t refusedMapping;
    };
    const Case cases[] = {
        {"the main region refused", 0, OS_MEM2_ARENA_SIZE},
#ifndef GMAIN_TEST_SANITIZED
        {"256 MB of address space", size_t(256) << 20, 0},
#endif
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram("game", args, c.addressLimit, 0, c.refusedMapping);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.exitCode, 126) << "the host could not be made to refuse the memory";
        EXPECT_NE(run.output.find("memory"), std::string::npos) << run.output;
    }
}

// The summary line a run ends with; each field is found by its name.
struct Summary
{
    unsigned frames = 0;
    int regions = -1;
    int staticModels = -1;
    int lights = -1;
    int entities = -1;
    unsigned captured = 0;
    double seconds = -1;
    int animated = -1;
    int bodies = -1;
    int asleep = -1;
};
Summary SummaryOf(const std::string& output)
{
    Summary s;
    const size_t at = output.find("summary: ");
    if (at == std::string::npos)
        return s;
    const std::string line = output.substr(at, output.find('\n', at) - at);
    const auto field = [&](const char* name, const char* format, auto* value) {
        const size_t where = line.find(name);
        if (where != std::string::npos)
            std::sscanf(line.c_str() + where + std::strlen(name), format, value);
    };
    field("frames ", "%u", &s.frames);
    field("regions loaded ", "%d", &s.regions);
    field("static models ", "%d", &s.staticModels);
    field("lights ", "%d", &s.lights);
    field("entities ", "%d", &s.entities);
    field("frames captured ", "%u", &s.captured);
    field("seconds of sound captured ", "%lf", &s.seconds);
    field("animated models ", "%d", &s.animated);
    field("simulated bodies ", "%d", &s.bodies);
    field("asleep ", "%d", &s.asleep);
    return s;
}

// The file cut to half its length, or its bytes replaced by as many random
// ones.
void CutInHalf(const std::string& path)
{
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}
void Scramble(const std::string& path)
{
    WriteHostFile(path, NoiseBytes(std::filesystem::file_size(path), 7));
}

TEST_F(DemoDiscRun, AFileThatFailsToLoadIsNamedAndAGameWithoutItsGameOrStartMapEndsWithOne)
{
    const std::string game = OnDisc(gcGame::Type(), kDemoGame);
    const std::string map = OnDisc(gcMap::Type(), kDemoMap);
    const std::string regions[2] = {OnDisc(gcRegion::Type(), kDemoRegions[0]), OnDisc(gcRegion::Type(), kDemoRegions[1])};
    const std::string gameLine = "game 0000000100000001 failed to load: " + DiscPath(gcGame::Type(), kDemoGame);
    const std::string mapLine = "start map 0000000200000001 failed to load: " + DiscPath(gcMap::Type(), kDemoMap);
    struct Case
    {
        const char* what;
        std::function<void()> damage;
        int exitCode;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"no game file", [&] { std::filesystem::remove(game); }, 1, {gameLine + " is missing"}},
        {"a game file cut short", [&] { CutInHalf(game); }, 1, {gameLine + " cannot be read"}},
        {"a random game file", [&] { Scramble(game); }, 1, {gameLine + " cannot be read"}},
        {"no map file", [&] { std::filesystem::remove(map); }, 1, {mapLine + " is missing"}},
        {"a map cut in half", [&] { CutInHalf(map); }, 1, {mapLine + " cannot be read", "summary: frames 0"}},
        {"random region files",
         [&] {
             Scramble(regions[0]);
             Scramble(regions[1]);
         },
         0,
         {"region 0000000300000001 failed to load: " + DiscPath(gcRegion::Type(), kDemoRegions[0]) +
              " cannot be read (damaged, cut short or of another version); the map starts without it",
          "region 0000000300000002 failed to load", "summary: frames 3, regions loaded 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(WriteDemoDisc(Disc(), &error)) << error;
        c.damage();
        const ProgramRun run = Run({});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const std::string& line : c.says)
            EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

TEST_F(DemoDiscRun, TheHealthAndSafetyScreenSaysHowItEndsAndAGoodDiscRunsWithoutAnErrorLine)
{
    // The whole disc this time, health-and-safety pages included.
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(Disc(), &error)) << error;
    const ProgramRun run = Run({"--frames", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const size_t said = run.output.find("start-up 11: health and safety screen shows: a button on remote 1 ends it "
                                        "after 2 s, or it ends by itself after 21 s\n");
    const size_t shown = run.output.find("start-up 11: health and safety screen\n");
    ASSERT_NE(said, std::string::npos) << run.output;
    EXPECT_LT(said, shown) << "said before the screen holds";
    for (const char* bad : {"did not load", "failed", "cannot"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
}

TEST_F(DemoDiscRun, ACaptureThatCannotBeWrittenIsReportedAndStoppedAndTheExitCodeSaysSo)
{
    // Every picture's name is taken by a folder: not one can be written.
    const std::string frames = m_folder + "/frames";
    for (int i = 1; i <= 5; ++i)
        std::filesystem::create_directories(frames + "/frame-00000" + std::to_string(i) + ".png");
    const ProgramRun pictures = Run({"--capture", frames});
    EXPECT_EQ(pictures.exitCode, 1) << pictures.output;
    EXPECT_NE(pictures.output.find("--capture stopped: cannot write " + frames + "/frame-00000"), std::string::npos)
        << pictures.output;
    EXPECT_NE(pictures.output.find("frames captured 0,"), std::string::npos) << pictures.output;

    // The sound file may not grow past 16 KB: its writes fail a quarter of a
    // second in.
    const std::string wave = m_folder + "/sound.wav";
    const ProgramRun sound = Run({"--frames", "60", "--audio-capture", wave}, 16 * 1024);
    EXPECT_EQ(sound.exitCode, 1) << sound.output;
    EXPECT_NE(sound.output.find("--audio-capture stopped: '" + wave + "': File too large"), std::string::npos)
        << sound.output;
    EXPECT_LE(std::filesystem::file_size(wave), 16u * 1024u);
    const Summary stopped = SummaryOf(sound.output);
    EXPECT_GT(stopped.seconds, 0.05) << "what was written before the failure counts";
    EXPECT_LT(stopped.seconds, 0.2);

    // Captures that work say how much they hold, and the run ends with 0.
    const ProgramRun both = Run({"--frames", "30", "--audio-capture", wave, "--capture", m_folder + "/good",
                                 "--capture-every", "10"});
    EXPECT_EQ(both.exitCode, 0) << both.output;
    EXPECT_EQ(both.output.find("stopped"), std::string::npos) << both.output;
    const Summary summary = SummaryOf(both.output);
    EXPECT_EQ(summary.frames, 30u);
    EXPECT_EQ(summary.regions, 2);
    EXPECT_GE(summary.captured, 3u);
    EXPECT_EQ(summary.captured, static_cast<unsigned>(std::distance(
                                    std::filesystem::directory_iterator(m_folder + "/good"),
                                    std::filesystem::directory_iterator())));
    EXPECT_GT(summary.seconds, 0.9) << "30 frames at 30 a second";
    EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(wave) - 44) / (32000 * 4), summary.seconds, 0.01);
}

// The last captured frame in the folder that shows the map (the frames
// after the power button are black), 640 x 480 RGB; empty when none does.
std::vector<uint8_t> LastMapFrame(const std::string& frames)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames))
        names.push_back(entry.path().string());
    std::sort(names.rbegin(), names.rend());
    for (const std::string& name : names)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels = ReadPngRgb(name, &width, &height);
        if (width != 640 || height != 480)
            return {};
        if (std::any_of(pixels.begin(), pixels.end(), [](uint8_t c) { return c > 16; }))
            return pixels;
    }
    return {};
}

// The camera stands at the origin looking along +y with a vertical field of
// view of 60 degrees on a 4:3 screen. A point (x, d, z) in view shows at
// 320 (1 + s x / d) across and 240 (1 - t z / d) down.
std::pair<float, float> Project(float x, float d, float z)
{
    const float t = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const float s = t * 0.75f;
    return {320.0f * (1.0f + s * x / d), 240.0f * (1.0f - t * z / d)};
}

TEST_F(DemoDiscRun, TheCapturedMapFramesShowTheFirstRoomsBoxOnItsFloorUnderTheSky)
{
    const std::string frames = m_folder + "/frames";
    const ProgramRun run = Run({"--capture", frames});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Summary summary = SummaryOf(run.output);
    EXPECT_GT(summary.staticModels, 0) << run.output;

    const std::vector<uint8_t> shown = LastMapFrame(frames);
    ASSERT_FALSE(shown.empty()) << "no captured 640 x 480 frame shows the map";
    const uint32_t width = 640;
    const auto at = [&](float x, float y) {
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3;
        return std::vector<uint8_t>(shown.begin() + static_cast<long>(i), shown.begin() + static_cast<long>(i) + 3);
    };
    const std::vector<uint8_t> clear = {0, 0, 0};
    const auto project = Project;
    const auto inside = [](float x, float y) { return x >= 0 && x < 640 && y >= 0 && y < 480; };
    // A point of the first box's near face, inside the view: the box stands
    // on the floor of room 1 at its placement, 2 m across.
    const DemoPlacement box = DemoPlacements(0)[0];
    ASSERT_EQ(box.mesh, kDemoBox);
    const auto [bx, by] = project(box.position[0] + 0.8f, box.position[1] - 1.0f, box.position[2] + 0.5f);
    ASSERT_TRUE(inside(bx, by)) << bx << ", " << by;
    EXPECT_NE(at(bx, by), clear) << "the first box at " << bx << ", " << by;
    // The floor of room 1 beyond the ramp, and above the horizon the sky of
    // the map's environment (the rooms have no walls or ceilings): blue.
    const auto [fx, fy] = project(0.5f, 6.0f, kDemoRoomMin[2]);
    ASSERT_TRUE(inside(fx, fy)) << fx << ", " << fy;
    EXPECT_NE(at(fx, fy), clear) << "the floor of room 1 at " << fx << ", " << fy;
    const std::vector<uint8_t> sky = at(320, 100);
    EXPECT_GT(sky[2], sky[0]) << "above the horizon";
    EXPECT_GT(sky[2], 0x80) << "above the horizon";
}

// Two frames a second apart show the figure leaning the other way: inside
// its screen box pixels differ, while its hips, which stay put, show in the
// same colour (a blue) in both.
TEST_F(DemoDiscRun, TheCapturedFramesShowTheFigureSwinging)
{
    const std::string frames = m_folder + "/swing";
    // The opening's cinematic would take the camera from its reset pose
    // after a second: this run goes without it.
    std::filesystem::remove(OnDisc(gcStreamedCinematic::Type(), kDemoOpeningCinematic));
    const ProgramRun run = Run({"--frames", "60", "--capture-every", "30", "--capture", frames});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The figure, and the pathfinder on its way (DemoNavigation.h).
    EXPECT_EQ(SummaryOf(run.output).animated, 2) << run.output;
    std::vector<uint8_t> pictures[2];
    for (int i = 0; i < 2; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", 30 * (i + 1));
        uint32_t width = 0, height = 0;
        pictures[i] = ReadPngRgb(frames + name, &width, &height);
        ASSERT_EQ(width, 640u) << name;
        ASSERT_EQ(height, 480u) << name;
    }
    const std::array<float, 3> at = DemoFigurePosition();
    // The figure's reach: a metre either side, from the floor to 2.2 m up.
    const auto [left, top] = Project(at[0] - 1.0f, at[1], at[2] + 2.2f);
    const auto [right, bottom] = Project(at[0] + 1.0f, at[1], at[2]);
    ASSERT_TRUE(left >= 0 && right < 640 && top >= 0 && bottom < 480) << left << ", " << top;
    const auto pixel = [](const std::vector<uint8_t>& p, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
        return std::array<int, 3>{p[i], p[i + 1], p[i + 2]};
    };
    int differing = 0;
    for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y)
        for (int x = static_cast<int>(left); x <= static_cast<int>(right); ++x)
            differing += pixel(pictures[0], x, y) != pixel(pictures[1], x, y) ? 1 : 0;
    EXPECT_GT(differing, 200) << "inside " << left << ", " << top << " - " << right << ", " << bottom;
    const auto [hx, hy] = Project(at[0], at[1], at[2] + 0.5f);
    for (const std::vector<uint8_t>& picture : pictures)
    {
        const std::array<int, 3> hips = pixel(picture, static_cast<int>(hx), static_cast<int>(hy));
        EXPECT_GT(hips[2], hips[0]) << "the hips at " << hx << ", " << hy;
        EXPECT_GT(hips[2], hips[1]) << "the hips at " << hx << ", " << hy;
    }
}

// The opening watched with the walker's script, every 15th frame captured:
// a frame while the cinematic holds the camera at its far point and the
// last map frame, the camera following the walker, differ where the walker
// shows in the following view (the camera looks at the walker's feet from
// behind and above: the middle of the picture and the band above it).
TEST_F(DemoDiscRun, TheOpeningsFramesDifferWhereTheFollowedWalkerShows)
{
    const std::string script = m_folder + "/" + kDemoOpeningInputName;
    {
        const std::string text = OpeningInputScript();
        WriteHostFile(script, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The list dialog, which would stand over the middle of both views,
    // opens empty: its template on this disc holds no widget.
    UIFiles::Dialog empty;
    empty.flags = 0;
    WriteHostFile(OnDisc(gcUITemplate::Type(), kDemoListDialog), UIFiles::DialogFile(kDemoListDialog, empty));
    const std::string frames = m_folder + "/opening";
    const ProgramRun run = Run({"--input", script, "--frames", std::to_string(DemoOpeningFrames()), "--capture", frames,
                                "--capture-every", "15"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("camera mode 6,"), std::string::npos) << run.output;

    // The captured frames in order: black ones come before the first
    // picture and after the power button.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::vector<uint8_t>> pictures;
    int last = -1;
    for (const std::string& name : names)
    {
        uint32_t width = 0, height = 0;
        pictures.push_back(ReadPngRgb(name, &width, &height));
        ASSERT_EQ(width, 640u) << name;
        ASSERT_EQ(height, 480u) << name;
        if (std::any_of(pictures.back().begin(), pictures.back().end(), [](uint8_t c) { return c > 16; }))
            last = static_cast<int>(pictures.size()) - 1;
    }
    // Four seconds (eight captures) before the last map frame the cinematic
    // still holds the camera at its first point.
    ASSERT_GE(last, 8);
    const std::vector<uint8_t>& following = pictures[static_cast<size_t>(last)];
    const std::vector<uint8_t>& during = pictures[static_cast<size_t>(last - 8)];
    int differing = 0, total = 0;
    for (int y = 150; y <= 240; ++y)
        for (int x = 290; x <= 350; ++x, ++total)
        {
            const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
            differing += std::equal(&following[i], &following[i] + 3, &during[i]) ? 0 : 1;
        }
    EXPECT_GT(differing, total / 2) << differing << " of " << total;
}

// The summary counts the placed lights that are on: all four of the disc,
// none of a disc whose lights start off. A light brightens what lies in its
// reach: the near face of the first box, beside the first light, is
// brighter than in the same run on the disc whose lights start off.
TEST_F(DemoDiscRun, ThePlacedLightsAreOnAndBrightenWhatLiesInTheirReach)
{
    const std::string dark = m_folder + "/dark";
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(dark, &error, false)) << error;
    std::filesystem::remove_all(dark + "/Warning");

    const ProgramRun lit = Run({"--capture", m_folder + "/lit"});
    ASSERT_EQ(lit.exitCode, 0) << lit.output;
    size_t placed = 0;
    for (int region = 0; region < 2; ++region)
        placed += DemoLights(region).size();
    EXPECT_EQ(SummaryOf(lit.output).lights, static_cast<int>(placed)) << lit.output;

    const ProgramRun unlit = RunProgram("game", {"--retrace", "manual", "--disc", dark, "--flash", m_folder + "/flash2",
                                                 "--frames", "3", "--capture", m_folder + "/unlit"});
    ASSERT_EQ(unlit.exitCode, 0) << unlit.output;
    EXPECT_EQ(SummaryOf(unlit.output).lights, 0) << unlit.output;

    const std::vector<uint8_t> on = LastMapFrame(m_folder + "/lit");
    const std::vector<uint8_t> off = LastMapFrame(m_folder + "/unlit");
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(off.empty());
    const DemoPlacement box = DemoPlacements(0)[0];
    ASSERT_EQ(box.mesh, kDemoBox);
    const DemoLight light = DemoLights(0)[0];
    const float nearFace = box.position[1] - 1.0f;
    const float spot[3] = {box.position[0] + 0.5f, nearFace, light.position[2]};
    const float dx = spot[0] - light.position[0], dy = spot[1] - light.position[1];
    ASSERT_LT(std::sqrt(dx * dx + dy * dy), 0.75f * kDemoLightRadius);
    const std::pair<float, float> centre = Project(spot[0], spot[1], spot[2]);
    const float cx = centre.first;
    const float cy = centre.second;
    ASSERT_TRUE(cx >= 8 && cx < 632 && cy >= 8 && cy < 472) << cx << ", " << cy;
    const auto sum = [&](const std::vector<uint8_t>& pixels) {
        long total = 0;
        for (int y = static_cast<int>(cy) - 8; y < static_cast<int>(cy) + 8; ++y)
            for (int x = static_cast<int>(cx) - 8; x < static_cast<int>(cx) + 8; ++x)
                for (int c = 0; c < 3; ++c)
                    total += pixels[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)];
        return total;
    };
    EXPECT_GT(sum(on), sum(off)) << "the first box's near face beside the first light, at " << cx << ", " << cy;
}

// The game's "cinematic" option names a streamed cinematic of the game's
// configurations: the running map loads it in the background and plays it.
TEST_F(DemoDiscRun, TheCinematicOptionLoadsAndPlaysTheStreamedCinematic)
{
    constexpr cGUID kIntro(0xAB, 1);
    GameFiles::Game game = DemoGame();
    game.cinematicGroups = [&](ObjectFileWriter& w) {
        w.U32(1).TypeId(CinematicWriter::kStreamedCinematicConfigGroupId);
        CinematicWriter::ConfigGroupBlock(w, "Intro", {[&](ObjectFileWriter& o) {
                                              CinematicWriter::ConfigObject(o, {3, kIntro, true, {}, false, {}});
                                          }});
    };
    WriteHostFile(OnDisc(gcGame::Type(), kDemoGame), GameFiles::GameFile(kDemoGame, game));
    CinematicWriter::Cinematic cinematic;
    cinematic.events.push_back({});
    cinematic.events.back().time = 6000;
    WriteHostFile(OnDisc(gcStreamedCinematic::Type(), kIntro),
                  CinematicWriter::StreamedCinematicFile(kIntro.m_high, kIntro.m_low, cinematic));

    const ProgramRun run = Run({"--frames", "40", "/cinematic", "000000AB00000001"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("loaded streamed cinematic 000000AB00000001"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("started streamed cinematic 000000AB00000001"), std::string::npos) << run.output;

    const ProgramRun without = Run({"--frames", "40"});
    EXPECT_EQ(without.output.find("streamed cinematic"), std::string::npos) << without.output;
}
// The demo's script over 200 map frames: the summary counts the actions it
// ran and the voices it started, and the captured sound holds the tune, a
// rising figure of three tones played once a beat, in order.
TEST_F(DemoDiscRun, TheScriptPlaysTheTuneThatTheAudioCaptureHolds)
{
    // The first room's music and the campfire's crackle sound all along:
    // this disc plays them silent, so that each tone ends in silence.
    for (const DemoFile& file : DemoAmbienceEffectFiles(0.0f))
        WriteHostFile(Disc() + "/" + file.path, file.bytes);
    const std::string wave = m_folder + "/tune.wav";
    const ProgramRun run = Run({"--frames", "200", "--audio-capture", wave});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find("summary: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    unsigned actions = 0;
    unsigned sounds = 0;
    const size_t actionsAt = line.find(", script actions ");
    const size_t soundsAt = line.find(", sounds started ");
    ASSERT_NE(actionsAt, std::string::npos) << line;
    ASSERT_NE(soundsAt, std::string::npos) << line;
    std::sscanf(line.c_str() + actionsAt, ", script actions %u", &actions);
    std::sscanf(line.c_str() + soundsAt, ", sounds started %u", &sounds);
    EXPECT_GT(actions, 0u) << line;
    EXPECT_GE(sounds, 12u) << line;

    // The capture: 16-bit stereo at 32 kHz after a 44-byte header; the left
    // channel.
    std::ifstream in(wave, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u + 4u * 32000u);
    std::vector<int16_t> left;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4)
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    const size_t halfSecond = 16000;
    EXPECT_TRUE(std::any_of(left.begin() + halfSecond, left.end(), [](int16_t s) { return s != 0; }))
        << "not silent after its first half second";

    // Each stretch of sound (ended by a tenth of a second of silence) is one
    // tone; its pitch is its zero crossings over its length.
    std::vector<float> pitches;
    size_t start = 0;
    size_t lastSound = 0;
    bool sounding = false;
    const auto close = [&] {
        int crossings = 0;
        for (size_t i = start + 1; i <= lastSound; ++i)
            crossings += (left[i - 1] < 0) != (left[i] < 0) ? 1 : 0;
        const float seconds = static_cast<float>(lastSound - start + 1) / 32000.0f;
        pitches.push_back(static_cast<float>(crossings) / 2.0f / seconds);
    };
    for (size_t i = halfSecond; i < left.size(); ++i)
    {
        if (left[i] != 0)
        {
            if (!sounding)
                start = i;
            sounding = true;
            lastSound = i;
        }
        else if (sounding && i - lastSound > 3200)
        {
            sounding = false;
            close();
        }
    }
    if (sounding)
        close();
    ASSERT_GE(pitches.size(), 12u);
    for (size_t i = 0; i < pitches.size(); ++i)
        EXPECT_NEAR(pitches[i], kDemoToneHz[i % kDemoNumTones], kDemoToneHz[i % kDemoNumTones] * 0.03f)
            << "tone " << i << " plays the " << (i % kDemoNumTones) << "th of the figure";
}

// The amplitude of the sinusoid of f hertz in n samples of x at 32 kHz
// (Hann-windowed, so the neighbouring sounds leak little into it).
float ToneAmplitude(const float* x, size_t n, float f)
{
    const double w = 2.0 * M_PI * double(f) / 32000.0;
    double re = 0.0, im = 0.0, weights = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
        re += hann * x[i] * std::cos(w * double(i));
        im -= hann * x[i] * std::sin(w * double(i));
        weights += hann;
    }
    return static_cast<float>(2.0 * std::sqrt(re * re + im * im) / weights);
}

// The tune on the disc as a person runs it: the first room's music and the
// campfire's crackle play all along, and the captured sound still holds
// the rising figure. In each 50 ms slice of the mix the tone that sounds
// stands out of the other two pitches of the figure and of the sound 60 Hz
// either side of it; the slices of one tone make one note, whose pitch is
// the strongest within a tenth of the tone around it. The notes come in
// the figure's order, twelve or more of them in 200 frames.
TEST_F(DemoDiscRun, TheTunePlaysOverTheAmbienceOnTheRealDisc)
{
    const std::string wave = m_folder + "/tune.wav";
    const ProgramRun run = Run({"--frames", "200", "--audio-capture", wave});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The capture: 16-bit stereo at 32 kHz after a 44-byte header; both
    // channels summed.
    std::ifstream in(wave, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u + 4u * 32000u);
    std::vector<float> mix;
    const auto sample = [&](size_t i) {
        return static_cast<float>(
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    };
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4)
        mix.push_back(sample(i) + sample(i + 2));
    const auto amplitude = [&](size_t at, size_t n, float f) { return ToneAmplitude(mix.data() + at, n, f); };
    const float kSide = 60.0f;
    // Besides the tones, something sounds: the ambience plays.
    float loudest = 0.0f;
    for (float v : mix)
        loudest = std::max(loudest, std::fabs(v));
    ASSERT_GT(loudest, 0.0f);

    struct Note
    {
        int tone;
        size_t first, last; // samples
    };
    std::vector<Note> notes;
    constexpr size_t kSlice = 1600, kHop = 800;
    int ambienceOnly = 0;
    for (size_t at = 0; at + kSlice <= mix.size(); at += kHop)
    {
        float a[kDemoNumTones];
        for (int k = 0; k < kDemoNumTones; ++k)
            a[k] = amplitude(at, kSlice, kDemoToneHz[k]);
        const int k = static_cast<int>(std::max_element(a, a + kDemoNumTones) - a);
        bool clear = a[k] > 0.0f;
        for (int j = 0; j < kDemoNumTones; ++j)
            clear = clear && (j == k || a[k] > 5.0f * a[j]);
        clear = clear && a[k] > 5.0f * amplitude(at, kSlice, kDemoToneHz[k] - kSide) &&
                a[k] > 5.0f * amplitude(at, kSlice, kDemoToneHz[k] + kSide);
        if (!clear)
        {
            bool heard = false;
            for (size_t i = at; i < at + kSlice && !heard; ++i)
                heard = mix[i] != 0.0f;
            ambienceOnly += heard ? 1 : 0;
            continue;
        }
        if (!notes.empty() && notes.back().tone == k && at <= notes.back().last + kHop)
            notes.back().last = at + kSlice;
        else
            notes.push_back({k, at, at + kSlice});
    }
    EXPECT_GT(ambienceOnly, 0) << "between the tones the ambience sounds";
    ASSERT_GE(notes.size(), 12u);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const Note& note = notes[i];
        const float hz = kDemoToneHz[i % kDemoNumTones];
        EXPECT_EQ(note.tone, static_cast<int>(i % kDemoNumTones)) << "note " << i << " at sample " << note.first;
        float pitch = 0.0f, strongest = 0.0f;
        for (float f = 0.9f * hz; f <= 1.1f * hz; f += 1.0f)
            if (const float a = amplitude(note.first, note.last - note.first, f); a > strongest)
            {
                strongest = a;
                pitch = f;
            }
        EXPECT_NEAR(pitch, kDemoToneHz[note.tone], kDemoToneHz[note.tone] * 0.03f) << "note " << i;
    }
}

// The pause script on the whole demo disc (its health-and-safety pages
// back, so that the map starts when the script expects), every tenth frame
// captured. Black letterbox bars come with the dialog: about 48 pixels deep
// at the top and the bottom while "Resume" has the focus, about 120 while
// "Options" has it, then 48 again, and none once it has closed. Frames
// without the map (all dark) are passed over; a frame caught in the middle
// of a fade shows grey bars and counts as none.
TEST_F(DemoDiscRun, ThePauseDialogsBarsFollowItsFocusAndGoWhenItCloses)
{
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(Disc(), &error)) << error;
    const std::string script = (std::filesystem::path(m_folder) / kDemoPauseInputName).string();
    const std::string text = PauseInputScript();
    WriteHostFile(script, std::vector<uint8_t>(text.begin(), text.end()));
    const std::string frames = m_folder + "/pause";
    const ProgramRun run = Run({"--frames", std::to_string(DemoPauseFrames()), "--input", script, "--capture-every",
                                "10", "--capture", frames});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The list dialog the map's start opens on viewport 0, then the pause
    // dialog; only the pause dialog closes. The focus moves six times: the
    // list box and its first row, then Resume on opening, Options, Resume,
    // and no widget as the pause dialog closes.
    EXPECT_NE(run.output.find(", dialogs opened 2, dialogs closed 1, focus changes 6, "), std::string::npos)
        << run.output;

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    ASSERT_GT(names.size(), 10u);
    constexpr int kColumns[] = {20, 160, 320, 480, 620};
    constexpr int kDark = 24;
    // The depth of the rows, from the top (step 1) or the bottom (-1), in
    // which every column is dark.
    const auto dark = [&](const std::vector<uint8_t>& p, int first, int step) {
        int depth = 0;
        for (int y = first; y >= 0 && y < 480; y += step, ++depth)
            for (int x : kColumns)
            {
                const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
                if (std::max({p[i], p[i + 1], p[i + 2]}) >= kDark)
                    return depth;
            }
        return depth;
    };
    std::vector<int> depths;
    std::string seen;
    for (const std::string& name : names)
    {
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> picture = ReadPngRgb(name, &width, &height);
        ASSERT_EQ(width, 640u) << name;
        ASSERT_EQ(height, 480u) << name;
        const int top = dark(picture, 0, 1);
        const int bottom = dark(picture, 479, -1);
        char pair[32];
        std::snprintf(pair, sizeof pair, " %d/%d", top, bottom);
        seen += pair;
        if (top >= 240)
            continue; // no map in this frame
        EXPECT_LE(std::abs(top - bottom), 2) << name << ": the bars are alike";
        depths.push_back(std::min(top, bottom));
    }
    // In order: the map alone, the bars of Resume, of Options, of Resume
    // again, and the map alone at the end.
    const auto near = [](int depth, int wanted) { return std::abs(depth - wanted) <= 3; };
    const int wanted[] = {0, static_cast<int>(kDemoPauseBarHeights[0]), static_cast<int>(kDemoPauseBarHeights[1]),
                          static_cast<int>(kDemoPauseBarHeights[0]), 0};
    size_t next = 0;
    for (int depth : depths)
        if (next < std::size(wanted) && near(depth, wanted[next]))
            ++next;
    EXPECT_EQ(next, std::size(wanted)) << "depths top/bottom:" << seen;
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.back(), 0) << "no bars after the close:" << seen;
}
} // namespace

#undef GMAIN_TEST_SANITIZED

namespace
{
// The text pixels of a box of the interface centred at x, z (its centre at
// the screen's centre, z up, a unit a pixel), as wide as the demo's text
// boxes and a line high: the style's text colour (a light grey, its
// channels within 30 of each other) and its focused colour (yellow) over
// a dark panel.
struct TextPixels
{
    int text = 0;
    int focused = 0;
};
TextPixels TextPixelsAt(const std::vector<uint8_t>& p, float x, float z)
{
    const int cx = 320 + static_cast<int>(x);
    const int cy = 240 - static_cast<int>(z);
    const int half = static_cast<int>(kDemoTextBoxSize[0] / 2);
    TextPixels n;
    for (int y = cy - 11; y <= cy + 11; ++y)
        for (int px = cx - half; px < cx + half; ++px)
        {
            const uint8_t* c = &p[(static_cast<size_t>(y) * 640 + static_cast<size_t>(px)) * 3];
            const int lo = std::min({c[0], c[1], c[2]});
            const int hi = std::max({c[0], c[1], c[2]});
            if (lo >= 90 && hi - lo < 30)
                ++n.text;
            else if (c[0] >= 90 && c[1] >= 90 && c[2] < 40)
                ++n.focused;
        }
    return n;
}

// The captured pictures of a folder, in order.
std::vector<std::string> CapturedNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// The pause script with every frame captured: the dialog's words show on
// its panel (the title and the unfocused choice in the text colour, the
// focused one in yellow), and its letterbox bars slide: each of their four
// moves (in to 48 rows, on to 120 while "Options" has the focus, back to 48,
// out) passes through at least five pictures between its ends, so that it
// takes six frames or more.
TEST_F(DemoDiscRun, ThePauseDialogShowsItsWordsAndItsBarsSlide)
{
    // With the health-and-safety pages, which the script dismisses.
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(Disc(), &error)) << error;
    const std::string script = m_folder + "/" + kDemoPauseInputName;
    const std::string text = PauseInputScript();
    WriteHostFile(script, std::vector<uint8_t>(text.begin(), text.end()));
    const std::string frames = m_folder + "/pause";
    const ProgramRun run = Run({"--frames", std::to_string(DemoPauseFrames()), "--input", script, "--capture", frames});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    constexpr int kColumns[] = {20, 160, 320, 480, 620};
    const auto topDepth = [&](const std::vector<uint8_t>& p) {
        for (int y = 0; y < 480; ++y)
            for (int x : kColumns)
            {
                const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
                if (std::max({p[i], p[i + 1], p[i + 2]}) >= 24)
                    return y;
            }
        return 480;
    };
    const int rows[2] = {static_cast<int>(kDemoPauseBarHeights[0]), static_cast<int>(kDemoPauseBarHeights[1])};
    // The runs of pictures whose bars stand strictly between 0 and 48 rows,
    // or between 48 and 120.
    std::vector<int> lowMoves, highMoves;
    int low = 0, high = 0;
    bool wordsWithResume = false, wordsWithOptions = false;
    std::string seen;
    for (const std::string& name : CapturedNames(frames))
    {
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> picture = ReadPngRgb(name, &width, &height);
        ASSERT_EQ(width, 640u) << name;
        ASSERT_EQ(height, 480u) << name;
        const int depth = topDepth(picture);
        seen += " " + std::to_string(depth);
        if (depth >= 240)
            continue; // no map in this picture
        const bool inLow = depth > 3 && depth < rows[0] - 3;
        const bool inHigh = depth > rows[0] + 3 && depth < rows[1] - 3;
        if (!inLow && low > 0)
            lowMoves.push_back(std::exchange(low, 0));
        if (!inHigh && high > 0)
            highMoves.push_back(std::exchange(high, 0));
        low += inLow ? 1 : 0;
        high += inHigh ? 1 : 0;
        // The words, while the bars rest at a choice's rows.
        const TextPixels title = TextPixelsAt(picture, 0.0f, kDemoPauseTitleZ);
        const TextPixels resume = TextPixelsAt(picture, 0.0f, kDemoPauseChoiceZ[0]);
        const TextPixels options = TextPixelsAt(picture, 0.0f, kDemoPauseChoiceZ[1]);
        const bool words = title.text > 40 && title.focused < 5;
        if (std::abs(depth - rows[0]) <= 3 && words && resume.focused > 40 && options.text > 40)
            wordsWithResume = true;
        if (std::abs(depth - rows[1]) <= 3 && words && resume.text > 40 && options.focused > 40)
            wordsWithOptions = true;
    }
    EXPECT_TRUE(wordsWithResume) << "\"Pause\", then \"Resume\" in yellow and \"Options\"";
    EXPECT_TRUE(wordsWithOptions) << "\"Pause\", \"Resume\", then \"Options\" in yellow";
    ASSERT_EQ(lowMoves.size(), 2u) << "in and out; depths:" << seen;
    ASSERT_EQ(highMoves.size(), 2u) << "on and back; depths:" << seen;
    for (int move : {lowMoves[0], lowMoves[1], highMoves[0], highMoves[1]})
        EXPECT_GE(move, 5) << "depths:" << seen;
}

// The walker's script, every 15th frame captured: after the opening, with
// the camera following the walker, nothing covers the walker. The same run
// on a disc whose walker is drawn in other colours differs from it in the
// walker's box (as the summary gives it) wherever the walker shows: in most
// of the box's middle, where the walker stands (its body a quarter of the
// box's width and over a third of its height), not only at its top.
// A script held by --input-after plays its lines at time 0 at once and the
// rest only once the lines named have been printed, in their order; then
// its clock moves with the map frames. The stick pushed 100 ms after the
// clock starts walks the walker over the run's last map frames.
TEST_F(DemoDiscRun, AHeldScriptWaitsForItsLinesInOrder)
{
    const std::string script = m_folder + "/held-input.txt";
    const std::string text = "0 0 connect nunchuk\n100 0 stick left 0 1\n";
    WriteHostFile(script, std::vector<uint8_t>(text.begin(), text.end()));
    struct Case
    {
        std::vector<std::string> after;
        bool walks;
    };
    const Case cases[] = {
        {{}, true},
        {{"loaded map 0000000200000001"}, true},
        {{"no such line is printed"}, false},
        {{"start-up 2: command line", "loaded map"}, true},
        // The second line came before the first.
        {{"loaded map", "start-up 2: command line"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.after));
        std::vector<std::string> args = {"--input", script, "--frames", "90"};
        for (const std::string& after : c.after)
        {
            args.push_back("--input-after");
            args.push_back(after);
        }
        const ProgramRun run = Run(args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const size_t at = run.output.find(", player walked ");
        ASSERT_NE(at, std::string::npos) << run.output;
        const double walked = std::atof(run.output.c_str() + at + std::strlen(", player walked "));
        if (c.walks)
            EXPECT_GE(walked, 1.0);
        else
            EXPECT_LT(walked, 0.05) << "the stick waits for the lines";
    }
}

TEST_F(DemoDiscRun, TheWalkerShowsUncoveredAfterTheOpening)
{
    const std::string script = m_folder + "/" + kDemoWalkInputName;
    const std::string text = WalkInputScript();
    WriteHostFile(script, std::vector<uint8_t>(text.begin(), text.end()));
    struct Walk
    {
        std::string disc;
        ProgramRun run;
        CapturedFrame last;
    };
    Walk walks[2] = {{Disc(), {}, {}}, {m_folder + "/recoloured", {}, {}}};
    for (int i = 0; i < 2; ++i)
    {
        Walk& walk = walks[i];
        std::string error;
        ASSERT_TRUE(WriteDemoDisc(walk.disc, &error)) << error;
        if (i == 1)
            WriteHostFile(walk.disc + "/" + DiscPath(eDynamicMesh::Type(), kDemoWalkerMesh),
                          ObjectFile(kDemoWalkerMesh.m_high, kDemoWalkerMesh.m_low, eDynamicMesh::Type()->GetTypeId(),
                                     [](ObjectFileWriter& w) { ModelFiles::DynamicMeshBlock(w, DemoWalkerMesh(0xF81F, 0x8010)); }));
        walk.run = RunProgram("game", {"--retrace", "manual", "--disc", walk.disc, "--flash", walk.disc + "-flash",
                                       "--input", script, "--frames", std::to_string(DemoWalkFrames()), "--capture",
                                       walk.disc + "-frames", "--capture-every", "15"});
        ASSERT_EQ(walk.run.exitCode, 0) << walk.run.output;
        walk.last = LastCapturedFrame(walk.disc + "-frames", 640, 480);
        ASSERT_FALSE(walk.last.rgb.empty());
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const size_t at = walks[0].run.output.find(" shown at ");
    ASSERT_NE(at, std::string::npos) << walks[0].run.output;
    ASSERT_EQ(std::sscanf(walks[0].run.output.c_str() + at, " shown at %d %d to %d %d", &x0, &y0, &x1, &y1), 4);
    ASSERT_EQ(walks[1].run.output.find(" shown at ") != std::string::npos, true);
    // The middle half of the box across, from a quarter of its height to
    // its bottom: the walker's body stands there.
    const int left = std::max(0, x0 + (x1 - x0) / 4), right = std::min(639, x1 - (x1 - x0) / 4);
    const int top = std::max(0, y0 + (y1 - y0) / 4), bottom = std::min(479, y1);
    int differing = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(walks[0].last.rgb[i + c] - walks[1].last.rgb[i + c]);
            differing += d > 120 ? 1 : 0;
        }
    const int area = (right - left + 1) * (bottom - top + 1);
    EXPECT_GE(differing, area / 12) << differing << " of " << area << " pixels in " << left << "," << top << " to "
                                    << right << "," << bottom << " (" << walks[0].last.name << ")";
}
