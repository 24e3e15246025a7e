// A run of the demo after the first restores the checkpoint the run before
// saved (DemoSave.h), and the game goes on as it was captured: the small
// figure walks on along its path, the list dialog answers the remote from
// the row an opening dialog starts on, and the restore itself shows no more
// than four black pictures and silences the speakers for no more than a
// tenth of a second.
#include "tests/game/DemoDialogPictures.h"
#include "tests/game/DemoWav.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoPause.h"
#include "tools/demodisc/DemoSave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace DemoRestoreTestNs
{
namespace
{
using namespace DemoDialogPictures;

// Two runs of one script on one flash folder, as a player makes them: a
// remote, A past the health-and-safety screen, down pressed 9 s in. The
// first run (450 map frames) presses down before it captures its checkpoint
// (the map's 310th frame), so the checkpoint holds "Beta" selected and the
// figure two thirds of the way along its 40 m path, and saves it. The second
// run loads and restores it at the map's 124th frame, and presses down
// after the restore.
//
// What the restored run must show, worked out from what was captured:
// - The figure walks on at 2.5 m/s (its walk speed at its pace): the 13.6 m
//   left take it about 164 frames, so it arrives near the map's 290th frame.
//   At the 300th only the swinging figure still animates (`animated models
//   1`), and it has stood in three rooms on its path: the first two before
//   the restore and the fourth after it (it crosses the rest of the third
//   while region set 1, which has no third room, is loaded): `path rooms 3`.
// - The list is shown again as an opening dialog's is, "Alpha" yellow and
//   selected, whatever the checkpoint held; the press moves the selection
//   and the yellow row to "Beta" (`list selection 1`), and the focus has
//   changed four times (the list box and its first row as the dialog
//   opened, the first row again after the restore, "Beta" on the press).
// - The restore draws the full-screen interface twice and flushes the video
//   output with two empty pictures: at most four black pictures, in a row.
//   Reading the mixer's state back stops every sound; the restored sounds
//   begin again six retraces later, so the speakers are silent for at most
//   six retraces (and one 5 ms mixer frame).
//
// The restored run is made twice from copies of the first run's flash, side
// by side: the whole of it, 300 map frames with every tenth picture and the
// sound, and its first 132 map frames with every picture (the same pictures,
// as runs with manual retraces repeat), for the black pictures about the
// restore.
TEST(DemoRestore, TheRestoredRunPlaysOnAsItWasCaptured)
{
    constexpr unsigned kPressMs = 9000;
    constexpr int kShownPerSecond = 30;
    constexpr int kEvery = 10;
    constexpr int kFrames = 300;
    constexpr int kFramesAboutTheRestore = 132;
    constexpr double kRetrace = 1001.0 / 60000.0;
    constexpr double kMixerFrame = 0.005;

    int restorePass = 0;
    for (const DemoSaveStepAt& step : kDemoSaveSteps)
        if (step.step == DemoSaveStep::kRestore)
            restorePass = step.pass;
    ASSERT_GT(restorePass, 0);
    ASSERT_LT(restorePass * 31, kFramesAboutTheRestore - 4);
    constexpr int kMapStart = static_cast<int>(kDemoPauseMapStartMs) * kShownPerSecond / 1000;
    const int afterRestore = kMapStart + restorePass * 31 + kEvery;
    constexpr int kPress = static_cast<int>(kPressMs) * kShownPerSecond / 1000;

    const std::string folder = MakeTempFolder("demo-restore");
    ASSERT_FALSE(folder.empty());
    struct Cleanup
    {
        std::string folder;
        ~Cleanup() { std::filesystem::remove_all(folder); }
    } cleanup{folder};
    const std::string disc = folder + "/disc";
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc, &error)) << error;
    const std::string script = folder + "/input.txt";
    std::ofstream(script, std::ios::binary) << "0 0 connect remote\n2500 0 press a\n2600 0 release a\n" << kPressMs
                                            << " 0 press down\n" << kPressMs + 100 << " 0 release down\n";
    const auto run = [&](const std::string& flash, int frames, const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--retrace", "manual", "--disc", disc, "--flash", flash,
                                         "--input", script, "--frames", std::to_string(frames)};
        args.insert(args.end(), more.begin(), more.end());
        return RunProgram("game", args);
    };

    const ProgramRun first = run(folder + "/flash", 450, {});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(SummaryField(first.output, "save value"), 1) << "the first run saved its checkpoint: " << first.output;
    ASSERT_EQ(SummaryField(first.output, "list selection"), 1) << "it captured Beta selected: " << first.output;
    std::filesystem::copy(folder + "/flash", folder + "/flash-about-the-restore",
                          std::filesystem::copy_options::recursive);

    const std::string frames = folder + "/frames";
    const std::string sound = folder + "/sound.wav";
    const std::string framesAbout = folder + "/frames-about-the-restore";
    std::future<ProgramRun> about = std::async(std::launch::async, [&] {
        return run(folder + "/flash-about-the-restore", kFramesAboutTheRestore,
                   {"--capture", framesAbout, "--capture-every", "1"});
    });
    const ProgramRun restored =
        run(folder + "/flash", kFrames,
            {"--capture", frames, "--capture-every", std::to_string(kEvery), "--audio-capture", sound});
    const ProgramRun aboutTheRestore = about.get();

    for (const ProgramRun* r : {&restored, &aboutTheRestore})
    {
        ASSERT_EQ(r->exitCode, 0) << r->output;
        ASSERT_NE(r->output.find("checkpoint: restored buffer 0"), std::string::npos) << r->output;
        ASSERT_EQ(SummaryField(r->output, "save value"), 1) << "it loaded the checkpoint: " << r->output;
    }

    // The figure on its path.
    EXPECT_EQ(SummaryField(restored.output, "animated models"), 1) << restored.output;
    EXPECT_EQ(SummaryField(restored.output, "path rooms"), 3) << restored.output;

    // The list answers its remote.
    EXPECT_EQ(SummaryField(restored.output, "list selection"), 1) << restored.output;
    EXPECT_EQ(SummaryField(restored.output, "focus changes"), 4) << restored.output;
    EXPECT_TRUE(RestoredListFollowsThePress(frames, restored.output, afterRestore, kPress, kEvery));

    // The restore's black pictures: those after the map's first pictures
    // (the screen is black while the map loads, after the health-and-safety
    // screen).
    std::vector<uint32_t> shown;
    ASSERT_TRUE(BlackPicturesWhileShowing(framesAbout, &shown)) << "the capture in " << framesAbout;
    std::vector<uint32_t> black;
    for (uint32_t n : shown)
        if (n >= uint32_t(kMapStart + kEvery))
            black.push_back(n);
    EXPECT_LE(black.size(), 4u) << "black pictures from shown frame " << (black.empty() ? 0 : black.front());
    for (size_t i = 1; i < black.size(); ++i)
        EXPECT_EQ(black[i], black[0] + i) << "in a row";

    // The restore's silence, from the map's first frame to its last (the
    // program's shut-down follows it).
    const std::vector<int16_t> stereo = ReadStereoWave(sound);
    const long long from = SummaryField(restored.output, "audio from");
    ASSERT_GT(from, 0) << restored.output;
    const size_t to = size_t(from) + size_t((kFrames - 1) * kDemoWavRate / kShownPerSecond);
    ASSERT_GT(stereo.size() / 2, to);
    const DigitalSilence longest = LongestSilenceOnceSounding(stereo, size_t(from), to);
    EXPECT_LE(double(longest.frames) / kDemoWavRate, 6 * kRetrace + kMixerFrame)
        << "silent from " << double(longest.first - size_t(from)) / kDemoWavRate << " s after the map's first frame";
}

} // namespace
} // namespace DemoRestoreTestNs
