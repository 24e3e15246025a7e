// The demo's sound and smoke as a person hears and sees them: a run of the
// demo with its sound and its last frames captured. Nothing is heard before
// the first map frame; from it on, both channels carry the music's chords,
// each its own notes, the campfire's 1 kHz crackle is at least twice as
// strong on the left (the fire stands to the left of the camera that
// follows the walker) and nothing reaches full scale. In the last frame the
// smoke shows where the campfire stands: against the same frame of a disc
// whose smoke emits nothing, the frames differ over the campfire and above
// it (the campfire's place on the screen is where that disc's frame differs
// from the frame of a disc without the campfire). A disc without the
// campfire starts fewer sounds.
#include "game/entity/gcEntity.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "tests/game/DemoWav.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace DemoCampfireTestNs
{
namespace
{
// A run with --capture draws only the frames around those it captures.
constexpr int kMapFrames = 300;
constexpr int kCaptureEvery = 50;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One run of the demo on a disc: the summary and, when asked, the captures.
struct DemoRun
{
    ProgramRun run;
    std::vector<int16_t> sound;
    CapturedFrame last;
};

class DemoCampfire : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = MakeTempFolder("campfire");
        if (s_folder.empty())
            return;
        s_demo = Run("disc", [](const std::string&) {}, true);
    }
    static void TearDownTestSuite()
    {
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder);
        s_folder.clear();
        s_demo = {};
    }
    void SetUp() override { ASSERT_FALSE(s_folder.empty()); }

    // The demo disc (without the health-and-safety pages, so that start-up
    // does not hold on them), changed by change, run for kMapFrames; with
    // captures, its sound and every kCaptureEvery'th shown frame.
    template <class Change>
    static DemoRun Run(const std::string& name, Change change, bool captures)
    {
        const std::string disc = s_folder + "/" + name;
        std::string error;
        DemoRun out;
        if (!WriteDemoDisc(disc, &error))
        {
            out.run.output = error;
            return out;
        }
        std::filesystem::remove_all(disc + "/Warning");
        change(disc);
        std::vector<std::string> args = {"--retrace", "manual", "--disc", disc, "--flash", disc + "-flash",
                                         "--frames", std::to_string(kMapFrames)};
        if (captures)
            for (const std::string& arg : {std::string("--audio-capture"), disc + ".wav", std::string("--capture"),
                                           disc + "-frames", std::string("--capture-every"),
                                           std::to_string(kCaptureEvery)})
                args.push_back(arg);
        out.run = RunProgram("game", args);
        if (captures && out.run.exitCode == 0)
        {
            out.sound = ReadStereoWave(disc + ".wav");
            out.last = LastCapturedFrame(disc + "-frames", uint32_t{kWidth}, uint32_t{kHeight});
        }
        return out;
    }

    static std::string s_folder;
    static DemoRun s_demo;
};
std::string DemoCampfire::s_folder;
DemoRun DemoCampfire::s_demo;

// S > 0, P > 1000, N > 0, and the summary's peak is the capture's after S.
TEST_F(DemoCampfire, TheSummaryTellsWhereTheSoundStartsHowLoudItGotAndTheParticlesDrawn)
{
    ASSERT_EQ(s_demo.run.exitCode, 0) << s_demo.run.output;
    const long long from = SummaryField(s_demo.run.output, "audio from");
    const long long peak = SummaryField(s_demo.run.output, "peak");
    EXPECT_GT(from, 0) << s_demo.run.output;
    EXPECT_GT(peak, 1000) << s_demo.run.output;
    EXPECT_LT(peak, 32767) << "below full scale";
    EXPECT_GT(SummaryField(s_demo.run.output, "particles"), 0) << s_demo.run.output;

    const std::vector<int16_t>& sound = s_demo.sound;
    ASSERT_GT(sound.size(), size_t(2 * from)) << "the capture holds the map's sound";
    int after = 0;
    for (size_t i = size_t(2 * from); i < sound.size(); ++i)
        after = std::max(after, std::abs(int{sound[i]}));
    EXPECT_EQ(after, peak) << "the summary's peak is the capture's after S";
}

// Before S the capture is silent. Over half-second windows after S: each
// side carries its notes of both chords (in some window, above 150), louder
// than on the other side; the 1 kHz band over the run is at least twice as
// strong on the left as on the right.
TEST_F(DemoCampfire, SilentBeforeTheMapThenTheMusicOnBothSidesAndTheCrackleFromTheLeft)
{
    ASSERT_EQ(s_demo.run.exitCode, 0) << s_demo.run.output;
    const long long from = SummaryField(s_demo.run.output, "audio from");
    ASSERT_GT(from, 0);
    const std::vector<int16_t>& sound = s_demo.sound;
    const size_t frames = sound.size() / 2;
    const size_t window = 16000;
    ASSERT_GT(frames, size_t(from) + 4 * window);

    int before = 0;
    for (size_t i = 0; i < 2 * size_t(from); ++i)
        before = std::max(before, std::abs(int{sound[i]}));
    EXPECT_LE(before, 2) << "silent before the first map frame";

    for (int side = 0; side < 2; ++side)
        for (int chord = 0; chord < kDemoNumChords; ++chord)
            for (float hz : kDemoChordHz[chord][side])
            {
                SCOPED_TRACE(testing::Message() << "side " << side << ", " << hz << " Hz");
                double here = 0.0, there = 0.0;
                for (size_t at = size_t(from); at + window <= frames; at += window)
                {
                    here = std::max(here, Amplitude(sound, side, at, window, hz));
                    there = std::max(there, Amplitude(sound, 1 - side, at, window, hz));
                }
                EXPECT_GT(here, 150.0);
                EXPECT_GT(here, 1.5 * there) << "the other side carries less of it";
            }

    double left = 0.0, right = 0.0;
    for (size_t at = size_t(from); at + window <= frames; at += window)
    {
        left += Amplitude(sound, 0, at, window, kDemoCrackleHz);
        right += Amplitude(sound, 1, at, window, kDemoCrackleHz);
    }
    EXPECT_GT(left, 0.0);
    EXPECT_GE(left, 2.0 * right) << "left " << left << ", right " << right;
}

// The pixels where two pictures differ by more than 24 levels in a colour.
std::vector<bool> Differing(const CapturedFrame& a, const CapturedFrame& b)
{
    std::vector<bool> out(size_t(kWidth) * kHeight, false);
    for (size_t p = 0; p < out.size(); ++p)
        for (size_t c = 0; c < 3; ++c)
            out[p] = out[p] || std::abs(int{a.rgb[3 * p + c]} - int{b.rgb[3 * p + c]}) > 24;
    return out;
}

// The last captured frame against the same frame of a disc whose smoke
// emits nothing and of a disc without the campfire. The campfire's
// rectangle is where the smokeless frame differs from the frame without
// it; widened by its width on either side and reaching up to the top of the
// frame, it holds the smoke: the frames with and without smoke differ
// clearly there (100 pixels or more) and hardly anywhere else (at most a
// tenth as many). The disc without the campfire (neither placed nor
// activated by the map's start) holds one entity less and starts one sound
// fewer (the crackle's one voice: its sample loops in it).
TEST_F(DemoCampfire, TheSmokeRisesFromTheCampfireAndTheCampfireStartsItsSounds)
{
    ASSERT_EQ(s_demo.run.exitCode, 0) << s_demo.run.output;
    ASSERT_FALSE(s_demo.last.rgb.empty()) << "a last frame";
    const DemoRun still = Run(
        "no-smoke",
        [](const std::string& disc) {
            const DemoFile smoke = DemoSmokeTemplateFile(0.0f);
            WriteHostFile(disc + "/" + smoke.path, smoke.bytes);
        },
        true);
    ASSERT_EQ(still.run.exitCode, 0) << still.run.output;
    ASSERT_EQ(still.last.name, s_demo.last.name) << "the same frame";
    EXPECT_EQ(SummaryField(still.run.output, "particles"), 0) << still.run.output;

    const DemoRun without = Run(
        "no-campfire",
        [](const std::string& disc) {
            RegionFiles::Region region = DemoRegion(kDemoCampfireRegion);
            for (RegionFiles::StoredGroup& group : region.base.groups)
                group.objects.erase(std::remove_if(group.objects.begin(), group.objects.end(),
                                                   [](const RegionFiles::StoredObject& o) {
                                                       return o.guid == kDemoCampfire;
                                                   }),
                                    group.objects.end());
            WriteHostFile(disc + "/" + DiscPath(gcRegion::Type(), kDemoRegions[kDemoCampfireRegion]),
                          RegionFiles::RegionFile(kDemoRegions[kDemoCampfireRegion], region));
            // Nor does the map's start activate it.
            MapFiles::Map map = DemoMap();
            map.event = [](int event) {
                ScriptWriter::Event e;
                if (event != 0)
                    return e;
                std::vector<ScriptWriter::Body> actions = DemoMapStartedActions();
                using Write = void (*)(ObjectFileWriter&);
                actions.erase(std::remove_if(actions.begin(), actions.end(),
                                             [](const ScriptWriter::Body& action) {
                                                 const Write* write = action.target<Write>();
                                                 return write && *write == &DemoCampfireActivate;
                                             }),
                              actions.end());
                e.count = static_cast<uint32_t>(actions.size());
                e.actions = [actions](ObjectFileWriter& w) {
                    for (const ScriptWriter::Body& action : actions)
                        action(w);
                };
                return e;
            };
            WriteHostFile(disc + "/" + DiscPath(gcMap::Type(), kDemoMap),
                          MapFiles::MapFile(kDemoMap, kDemoRegionPreset, map));
        },
        true);
    ASSERT_EQ(without.run.exitCode, 0) << without.run.output;
    ASSERT_EQ(without.last.name, s_demo.last.name) << "the same frame";
    EXPECT_EQ(SummaryField(without.run.output, "entities"), SummaryField(s_demo.run.output, "entities") - 1);
    EXPECT_EQ(SummaryField(s_demo.run.output, "sounds started"), SummaryField(without.run.output, "sounds started") + 1)
        << s_demo.run.output << "\n" << without.run.output;

    // Where the campfire shows.
    const std::vector<bool> campfire = Differing(still.last, without.last);
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (campfire[size_t(y) * kWidth + size_t(x)])
            {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, x0) << "the campfire shows in the last frame";
    const int wide = x1 - x0 + 1;
    x0 = std::max(0, x0 - wide);
    x1 = std::min(kWidth - 1, x1 + wide);

    const std::vector<bool> smoke = Differing(s_demo.last, still.last);
    long long inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (smoke[size_t(y) * kWidth + size_t(x)])
                (x >= x0 && x <= x1 && y <= y1 ? inside : outside) += 1;
    EXPECT_GE(inside, 100) << "over the campfire, columns " << x0 << "-" << x1 << ", rows 0-" << y1;
    EXPECT_LE(outside * 10, inside) << "elsewhere";
}
} // namespace
} // namespace DemoCampfireTestNs
