// The demo's sound as a person hears it, measured in its audio capture.
#include "tests/game/DemoWav.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace DemoSoundPlacementNs
{
namespace
{
using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The summary's `listener at X Y Z right X Y Z forward X Y Z`: viewport 0's
// listener at the last map frame. False when the summary has no such field.
bool ReadListener(const std::string& output, Vec* at, Vec* right, Vec* forward)
{
    const size_t line = output.find("summary:");
    const size_t field = line == std::string::npos ? line : output.find(", listener at ", line);
    if (field == std::string::npos)
        return false;
    return std::sscanf(output.c_str() + field, ", listener at %lf %lf %lf right %lf %lf %lf forward %lf %lf %lf",
                       &(*at)[0], &(*at)[1], &(*at)[2], &(*right)[0], &(*right)[1], &(*right)[2], &(*forward)[0],
                       &(*forward)[1], &(*forward)[2]) == 9;
}

// Degrees from straight ahead, positive to the left, in (-180, 180].
double Heading(double x, double y)
{
    const double a = std::atan2(-x, y) * 180.0 / M_PI;
    return a <= -180.0 ? a + 360.0 : a;
}

// The stereo sides (left, right) of a mono sound at distance d and heading h
// from its listener, with no centre setting and the given minimum distance:
// each of the five speakers of the 5.1 layout (front left 45 deg, front right
// -45, centre 0, surround left 135, surround right -135) gets 1 - w * |delta|
// / range (at most 1 of the range), delta the heading from the speaker's
// wrapped into -180..180, the range the speaker's own on either side (front
// left 45 toward the middle, 90 outward; front right the mirror; centre 45;
// surrounds 90), w = min(d / minimum, 1); the five are normalised to unit
// power; the pair is L = FL + SL + C / 2, R = FR + SR + C / 2. The distance
// attenuation scales both sides alike and leaves their ratio.
std::pair<double, double> Sides(double d, double h, double minimum)
{
    struct Speaker
    {
        double heading, towardPlus, towardMinus;
    };
    // front left, front right, centre, surround left, surround right
    const Speaker speakers[5] = {{45, 90, 45}, {-45, 45, 90}, {0, 45, 45}, {135, 90, 90}, {-135, 90, 90}};
    const double w = minimum <= 0.0 ? 1.0 : std::min(d / minimum, 1.0);
    double g[5];
    double power = 0.0;
    for (int k = 0; k < 5; ++k)
    {
        double delta = h - speakers[k].heading;
        if (delta > 180.0)
            delta -= 360.0;
        else if (delta < -180.0)
            delta += 360.0;
        const double range = delta >= 0.0 ? speakers[k].towardPlus : speakers[k].towardMinus;
        g[k] = 1.0 - w * std::min(std::fabs(delta) / range, 1.0);
        power += g[k] * g[k];
    }
    const double norm = 1.0 / std::sqrt(power);
    return {norm * (g[0] + g[3] + 0.5 * g[2]), norm * (g[1] + g[4] + 0.5 * g[2])};
}

// The demo run for kMapFrames with its sound captured; the camera follows the
// walker, who stands, and rests behind him from well before the last second.
constexpr int kMapFrames = 300;

// The campfire's crackle once the camera rests behind the walker: over the
// last second of the capture, its 1 kHz band (Hann-windowed, so the music's
// notes leak nothing into it) is louder on the left than on the right by the
// level difference the 5.1 placement gives the fire's place around the
// listener, folded to stereo (Sides), within 1 dB. The place comes from the
// run itself: the listener's position and right and forward rows from the
// summary, the fire where the content stands it (its sound is at the
// campfire's origin). For the demo as written (the listener at the camera,
// about 3 m behind the fire and 2 m to its right, looking steeply down at
// the floor) that is a heading of about 26 deg to the left and about 11 dB.
TEST(DemoSoundPlacement, TheCrackleAtRestIsLouderOnTheLeftByWhatItsPlaceAroundTheListenerGives)
{
    const std::string folder = MakeTempFolder("placement");
    ASSERT_FALSE(folder.empty());
    const std::string disc = folder + "/disc";
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc, &error)) << error;
    std::filesystem::remove_all(disc + "/Warning");
    const ProgramRun run = RunProgram("game", {"--retrace", "manual", "--disc", disc, "--flash", folder + "/flash",
                                               "--frames", std::to_string(kMapFrames), "--audio-capture",
                                               folder + "/sound.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Vec at, right, forward;
    ASSERT_TRUE(ReadListener(run.output, &at, &right, &forward)) << run.output;
    const std::vector<int16_t> sound = ReadStereoWave(folder + "/sound.wav");
    std::filesystem::remove_all(folder);

    const Vec up = {right[1] * forward[2] - right[2] * forward[1], right[2] * forward[0] - right[0] * forward[2],
                    right[0] * forward[1] - right[1] * forward[0]};
    const Vec fire = {kDemoCampfirePosition[0], kDemoCampfirePosition[1], kDemoCampfirePosition[2]};
    const Vec r = {fire[0] - at[0], fire[1] - at[1], fire[2] - at[2]};
    const Vec local = {Dot(r, right), Dot(r, forward), Dot(r, up)};
    const double distance = std::sqrt(Dot(local, local));
    const double heading = Heading(local[0], local[1]);
    const auto [l, rr] = Sides(distance, heading, kDemoCrackleMinDistance);

    const size_t frames = sound.size() / 2;
    const size_t second = static_cast<size_t>(kDemoWavRate);
    ASSERT_GE(frames, 4 * second) << "the capture holds the run";
    const double left = Amplitude(sound, 0, frames - second, second, kDemoCrackleHz, true);
    const double rightSide = Amplitude(sound, 1, frames - second, second, kDemoCrackleHz, true);
    ASSERT_GT(left, 50.0) << "the crackle is heard";
    const std::string where = "left " + std::to_string(left) + ", right " + std::to_string(rightSide) +
                              "; the fire at distance " + std::to_string(distance) + ", heading " +
                              std::to_string(heading) + " deg";
    if (rr <= 0.0)
    {
        // From 45 to 135 deg the placement gives the right side nothing.
        EXPECT_LE(rightSide, 0.01 * left) << where;
        return;
    }
    ASSERT_GT(rightSide, 0.0) << where;
    EXPECT_NEAR(20.0 * std::log10(left / rightSide), 20.0 * std::log10(l / rr), 1.0) << where;
}
} // namespace
} // namespace DemoSoundPlacementNs
