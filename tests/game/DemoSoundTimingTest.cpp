// The demo's sound over time, as a person listening to the capture hears it
// (README, the script's and the campfire's paragraphs). A first run of the
// demo (fresh flash) and a second run on its flash, which loads the first
// run's save and restores it, both 450 map frames at 30 a second:
// - once the music has entered it plays through: no stretch without it
//   longer than 50 ms, wherever the camera goes;
// - the script's tune comes every 16 frames (0.533 s: the repeating timer
//   starts again from zero at the update in which its time passes half a
//   second);
// - the crackle's bursts come four a second, evenly, the first an eighth of
//   a second after the map's start lights the fire (a frame before the map's
//   first frame);
// - nothing played goes beyond 32,767 either way, on the first run and on
//   the run that restores a save;
// - the run that restores a save plays the music no louder than a first
//   run does;
// - a restore silences the speakers for a tenth of a second, once; a first
//   run has no silence once its sounds have entered;
// - after a restore the tune goes on from its timer as it was captured.
#include "tests/game/DemoWav.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoSave.h"
#include "tools/demodisc/DemoScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace DemoSoundTimingTestNs
{
namespace
{
constexpr double kRate = kDemoWavRate;

// The amplitude of frequency hz in both sides together (the sounds measured
// here are in phase on the two sides: panned or 2-D).
double BothSides(const std::vector<int16_t>& sound, size_t from, size_t count, double hz)
{
    return Amplitude(sound, 0, from, count, hz) + Amplitude(sound, 1, from, count, hz);
}

constexpr int kMapFrames = 450;
constexpr double kFramesPerSecond = 30.0;
// Seconds after the map's first frame by which the opening's cinematic has
// ended and the camera rests behind the walker (it ends at about 3.5 s).
constexpr double kCameraRests = 4.0;

struct SoundRun
{
    ProgramRun run;
    std::vector<int16_t> sound;
    size_t from = 0; // the stereo frame the map's first frame came at
};

// The bursts of frequency hz: the times (seconds from `from`) at which each
// reaches half its peak. Levels over 20 ms windows every 2 ms; a window in
// which one of the other frequencies named is more than half as strong is
// masked when that one sounds (at half the threshold or more: the window may
// hold its leak), and a burst counts only where it
// rises from an unmasked window below the threshold.
std::vector<double> Onsets(const std::vector<int16_t>& sound, size_t from, double hz,
                           const std::vector<double>& others, double threshold)
{
    constexpr size_t kWindow = 640;
    constexpr size_t kHop = 64;
    const size_t frames = sound.size() / 2;
    std::vector<double> level;
    std::vector<bool> masked;
    for (size_t at = from; at + kWindow <= frames; at += kHop)
    {
        const double here = BothSides(sound, at, kWindow, hz);
        double other = 0.0;
        for (double o : others)
            other = std::max(other, BothSides(sound, at, kWindow, o));
        level.push_back(here);
        masked.push_back(other >= threshold / 2.0 && 2.0 * other > here);
    }
    std::vector<double> out;
    bool on = false;
    for (size_t i = 1; i < level.size(); ++i)
    {
        if (masked[i])
            continue;
        if (on)
        {
            on = level[i] >= threshold / 3.0;
            continue;
        }
        if (level[i] < threshold || masked[i - 1] || level[i - 1] >= threshold)
            continue;
        on = true;
        // The burst's peak within 40 ms, then its first window at half of it.
        const size_t end = std::min(level.size(), i + 20);
        const double peak = *std::max_element(level.begin() + long(i), level.begin() + long(end));
        size_t first = i;
        while (first > 0 && i - first < 10 && level[first - 1] >= peak / 2.0)
            --first;
        while (level[first] < peak / 2.0)
            ++first;
        out.push_back((double(first * kHop) + kWindow / 2.0) / kRate);
    }
    return out;
}

class DemoSoundTiming : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = MakeTempFolder("sound");
        if (s_folder.empty())
            return;
        std::string error;
        if (!WriteDemoDisc(s_folder + "/disc", &error))
        {
            s_first.run.output = error;
            return;
        }
        std::filesystem::remove_all(s_folder + "/disc/Warning");
        s_first = Run("first");
        s_restored = Run("restored");
    }
    static void TearDownTestSuite()
    {
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder);
        s_folder.clear();
        s_first = {};
        s_restored = {};
    }
    void SetUp() override { ASSERT_FALSE(s_folder.empty()); }

    // A run on the shared flash folder, its sound captured.
    static SoundRun Run(const std::string& name)
    {
        SoundRun out;
        const std::string wave = s_folder + "/" + name + ".wav";
        out.run = RunProgram("game", {"--retrace", "manual", "--disc", s_folder + "/disc", "--flash",
                                      s_folder + "/flash", "--frames", std::to_string(kMapFrames),
                                      "--audio-capture", wave});
        if (out.run.exitCode != 0)
            return out;
        out.sound = ReadStereoWave(wave);
        out.from = size_t(std::max(0LL, SummaryField(out.run.output, "audio from")));
        return out;
    }

    static std::string s_folder;
    static SoundRun s_first;
    static SoundRun s_restored;
};
std::string DemoSoundTiming::s_folder;
SoundRun DemoSoundTiming::s_first;
SoundRun DemoSoundTiming::s_restored;

// The music's level: on each side the amplitudes of that side's notes of
// both chords, the louder side, over 20 ms windows every 5 ms from the map's
// first frame. It enters where it first reaches half its median level;
// from there, no stretch lies below a tenth of the median for more than
// 50 ms.
TEST_F(DemoSoundTiming, TheMusicPlaysThroughOnceItEnters)
{
    ASSERT_EQ(s_first.run.exitCode, 0) << s_first.run.output;
    const std::vector<int16_t>& sound = s_first.sound;
    ASSERT_GT(s_first.from, 0u);
    constexpr size_t kWindow = 640;
    constexpr size_t kHop = 160;
    std::vector<double> level;
    // Up to the map's last frame (the program's shut-down follows it).
    const size_t end = std::min(sound.size() / 2, s_first.from + size_t((kMapFrames - 1) * kRate / kFramesPerSecond));
    for (size_t at = s_first.from; at + kWindow <= end; at += kHop)
    {
        double sides[2] = {0.0, 0.0};
        for (int side = 0; side < 2; ++side)
            for (int chord = 0; chord < kDemoNumChords; ++chord)
                for (float hz : kDemoChordHz[chord][side])
                    sides[side] += Amplitude(sound, side, at, kWindow, hz);
        level.push_back(std::max(sides[0], sides[1]));
    }
    ASSERT_GT(level.size(), size_t(10 * kRate / kHop)) << "ten seconds of sound or more";
    std::vector<double> sorted = level;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    ASSERT_GT(median, 1000.0) << "the music sounds";

    const auto enters = std::find_if(level.begin(), level.end(), [&](double l) { return l >= median / 2.0; });
    ASSERT_NE(enters, level.end());
    EXPECT_LT(double(enters - level.begin()) * kHop / kRate, 0.2) << "it enters at the map's start";
    size_t longest = 0, run = 0, longestEnd = 0;
    for (auto it = enters; it != level.end(); ++it)
    {
        run = *it < median / 10.0 ? run + 1 : 0;
        if (run > longest)
        {
            longest = run;
            longestEnd = size_t(it - level.begin());
        }
    }
    const double seconds = double(longest) * kHop / kRate;
    EXPECT_LE(seconds, 0.05) << "the music is gone for " << seconds << " s, until "
                             << double(longestEnd) * kHop / kRate << " s after the map's first frame";
}

// The tune: the onsets of its three tones, together, in time order. Every
// gap is 16 frames (within a third of a frame) and so is their mean
// (within a tenth). The crackle: its first burst comes an eighth of a second
// after the frame before the map's first (within 8 ms); once the camera
// rests, its bursts (those a tone does not cover) lie on one grid of a
// quarter second (within 4 ms). While the opening's camera flies, the
// emitter's doppler moves the bursts in time, so the grid is not held
// across it.
TEST_F(DemoSoundTiming, TheTuneAndTheCrackleKeepTheirTimes)
{
    ASSERT_EQ(s_first.run.exitCode, 0) << s_first.run.output;
    const std::vector<int16_t>& sound = s_first.sound;

    const double beat = 16.0 / kFramesPerSecond;
    std::vector<double> tones;
    for (int tone = 0; tone < kDemoNumTones; ++tone)
    {
        const std::vector<double> at = Onsets(sound, s_first.from, kDemoToneHz[tone], {}, 3000.0);
        tones.insert(tones.end(), at.begin(), at.end());
    }
    std::sort(tones.begin(), tones.end());
    const double seconds = double(sound.size() / 2 - s_first.from) / kRate;
    ASSERT_GE(tones.size(), size_t(seconds / beat) - 2) << "a tone every beat";
    for (size_t i = 1; i < tones.size(); ++i)
        EXPECT_NEAR(tones[i] - tones[i - 1], beat, 1.0 / (3.0 * kFramesPerSecond))
            << "tones at " << tones[i - 1] << " and " << tones[i] << " s";
    const double mean = (tones.back() - tones.front()) / double(tones.size() - 1);
    EXPECT_NEAR(mean, beat, 0.1 / kFramesPerSecond);

    std::vector<double> tonesHz(std::begin(kDemoToneHz), std::end(kDemoToneHz));
    const std::vector<double> bursts = Onsets(sound, s_first.from, kDemoCrackleHz, tonesHz, 1500.0);
    const double period = 1.0 / kDemoCrackleBurstsPerSecond;
    ASSERT_GE(bursts.size(), size_t(seconds / period / 2.0)) << "most bursts heard apart from the tones";
    EXPECT_NEAR(bursts.front(), period / 2.0 - 1.0 / kFramesPerSecond, 0.008) << "the first burst";
    const auto resting = std::find_if(bursts.begin(), bursts.end(), [](double t) { return t >= kCameraRests; });
    ASSERT_LT(resting + 10, bursts.end()) << "bursts while the camera rests";
    int off = 0;
    for (auto it = resting; it != bursts.end(); ++it)
    {
        const double from = *it - *resting;
        const double miss = from - std::round(from / period) * period;
        if (std::abs(miss) > 0.004 && ++off <= 5)
            ADD_FAILURE() << "a burst at " << *it << " s, " << miss * 1000.0 << " ms off the quarter-second grid of "
                          << *resting << " s";
    }
    EXPECT_EQ(off, 0) << "bursts off the grid";
}

// The loudest component of the music's band (from a little below its lowest
// note to a little above its highest) in a 50 ms slice, on one side, over
// the map's frames of a run: a Hann-windowed amplitude every 10 Hz.
double LoudestInTheMusicsBand(const SoundRun& r, int side)
{
    constexpr size_t kSlice = size_t(kRate / 20.0);
    float low = kDemoChordHz[0][0][0], high = low;
    for (const auto& chord : kDemoChordHz)
        for (const auto& sideHz : chord)
            for (float hz : sideHz)
            {
                low = std::min(low, hz);
                high = std::max(high, hz);
            }
    const size_t end = std::min(r.sound.size() / 2, r.from + size_t((kMapFrames - 1) * kRate / kFramesPerSecond));
    double loudest = 0.0;
    for (size_t at = r.from; at + kSlice <= end; at += kSlice)
        for (double hz = std::floor(low / 10.0) * 10.0 - 20.0; hz <= high + 30.0; hz += 10.0)
            loudest = std::max(loudest, Amplitude(r.sound, side, at, kSlice, hz, true));
    return loudest;
}

// A run that restores a save plays the music as a first run does: on either
// side no component of the music's band comes out louder (in any 50 ms
// slice) than twice the loudest the first run plays there, and no sample
// reaches full scale.
TEST_F(DemoSoundTiming, AfterARestoreTheMusicIsAsLoudAsInAFirstRun)
{
    ASSERT_EQ(s_first.run.exitCode, 0) << s_first.run.output;
    ASSERT_EQ(s_restored.run.exitCode, 0) << s_restored.run.output;
    ASSERT_EQ(SummaryField(s_restored.run.output, "save value"), 2) << "the second run restored the first's save";
    for (int side = 0; side < 2; ++side)
    {
        const double first = LoudestInTheMusicsBand(s_first, side);
        ASSERT_GT(first, 500.0) << "side " << side << ": the music sounds";
        EXPECT_LE(LoudestInTheMusicsBand(s_restored, side), 2.0 * first) << "side " << side;
    }
    const long long atFullScale = std::count_if(s_restored.sound.begin(), s_restored.sound.end(),
                                                [](int16_t s) { return std::abs(int{s}) >= 32767; });
    EXPECT_EQ(atFullScale, 0);
}

// A restore stops every sound when it reads the mixer's state back (after
// the two pictures of the full-screen interface it draws first); what it
// puts back sounds again from the map updates after it. Before the next
// update the restore flushes the video output (two pictures of two retraces
// each) and the frame flips its own picture (two retraces); in that update
// the music's stream, asked for in the restore frame's update, starts its
// voices. So the speakers play nothing for six retraces (within one 5 ms
// frame of the mixer), beginning two pictures (four retraces) after the
// restore's frame, about frame 123 (DemoSave.h). A first run, which
// restores nothing, has no silence once its sounds have entered.
TEST_F(DemoSoundTiming, ARestoreSilencesTheSpeakersForATenthOfASecond)
{
    constexpr double kRetrace = 1001.0 / 60000.0;
    constexpr double kMixerFrame = 0.005;
    struct Case
    {
        const char* name;
        const SoundRun* run;
        double seconds;
    };
    for (const Case& c : {Case{"first run", &s_first, 0.0}, Case{"restored run", &s_restored, 6 * kRetrace}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.run->run.exitCode, 0) << c.run->run.output;
        const size_t from = c.run->from;
        ASSERT_GT(from, 0u);
        // Up to the map's last frame (the program's shut-down follows it).
        const size_t to = from + size_t((kMapFrames - 1) * kRate / kFramesPerSecond);
        ASSERT_GT(c.run->sound.size() / 2, to);
        const DigitalSilence longest = LongestSilenceOnceSounding(c.run->sound, from, to);
        const double seconds = double(longest.frames) / kRate;
        const double at = double(longest.first - from) / kRate;
        EXPECT_NEAR(seconds, c.seconds, kMixerFrame) << "silent from " << at << " s after the map's first frame";
        if (c.seconds > 0.0)
        {
            EXPECT_NEAR(at, 123.0 / kFramesPerSecond + 4 * kRetrace, 0.1) << "at the restore";
        }
    }
}

// A restore puts back the script's timer Beat as the checkpoint holds it.
// The checkpoint was captured six passes of the 31-frame checkpoint timer
// (186 frames) after the frame at which it is restored (DemoSave.h), so the
// restored Beat passes 186 mod 16 = 10 frames earlier in each round of 16
// than the Beat it replaces, which is 6 frames later: around the restore
// (about frame 123) the tones came at about frames 109 and 125, the restored
// Beat's come at 115 and 131, so the tone due after the restore comes 6
// frames late. The restore's four black pictures take eight retraces, four
// frames' time in which the game does not move. So of the restored run's
// tones one gap, at the restore, is 16 + 6 + 4 = 26 frames; every other one
// is 16 frames (within a third of a frame).
TEST_F(DemoSoundTiming, AfterARestoreTheTuneGoesOnFromItsTimerAsCaptured)
{
    ASSERT_EQ(s_restored.run.exitCode, 0) << s_restored.run.output;
    int restoredAt = 0, capturedAt = 0;
    for (const DemoSaveStepAt& at : kDemoSaveSteps)
    {
        if (at.step == DemoSaveStep::kRestore)
            restoredAt = at.pass;
        if (at.step == DemoSaveStep::kCapture)
            capturedAt = at.pass;
    }
    ASSERT_EQ(capturedAt - restoredAt, 6);
    const double beat = 16.0 / kFramesPerSecond;
    const double atRestore = (16.0 + 6.0 + 4.0) / kFramesPerSecond;
    const double tolerance = 1.0 / (3.0 * kFramesPerSecond);

    std::vector<double> tones;
    for (int tone = 0; tone < kDemoNumTones; ++tone)
    {
        const std::vector<double> at = Onsets(s_restored.sound, s_restored.from, kDemoToneHz[tone], {}, 3000.0);
        tones.insert(tones.end(), at.begin(), at.end());
    }
    std::sort(tones.begin(), tones.end());
    const double seconds = double(s_restored.sound.size() / 2 - s_restored.from) / kRate;
    ASSERT_GE(tones.size(), size_t(seconds / beat) - 3) << "a tone every beat";
    int restoreGaps = 0;
    for (size_t i = 1; i < tones.size(); ++i)
    {
        const double gap = tones[i] - tones[i - 1];
        if (std::abs(gap - beat) <= tolerance)
            continue;
        ++restoreGaps;
        EXPECT_NEAR(gap, atRestore, tolerance) << "tones at " << tones[i - 1] << " and " << tones[i] << " s";
        EXPECT_NEAR(tones[i - 1], 4.1, 0.6) << "the gap is the restore's";
    }
    EXPECT_EQ(restoreGaps, 1);
}

// The peak the summary gives and every sample of both captures stay within
// +-32,767; the second run restored the first run's save (it counted to 2).
TEST_F(DemoSoundTiming, NothingGoesBeyondFullScaleEvenAfterARestore)
{
    struct Case
    {
        const char* name;
        const SoundRun* run;
        long long saveValue;
    };
    for (const Case& c : {Case{"first run", &s_first, 1}, Case{"restored run", &s_restored, 2}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.run->run.exitCode, 0) << c.run->run.output;
        EXPECT_EQ(SummaryField(c.run->run.output, "save value"), c.saveValue) << c.run->run.output;
        const long long peak = SummaryField(c.run->run.output, "peak");
        EXPECT_GT(peak, 1000);
        EXPECT_LE(peak, 32767) << c.run->run.output;
        int most = 0;
        for (int16_t s : c.run->sound)
            most = std::max(most, std::abs(int{s}));
        EXPECT_LE(most, 32767);
    }
}
} // namespace
} // namespace DemoSoundTimingTestNs
