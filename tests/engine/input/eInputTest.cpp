// The button rule: values and dead zones, press and release edges, double
// presses and auto-repeat, frame by frame on the input clock.
#include "engine/input/eInput.h"

#include "engine/platform/wii/eEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// One frame of input and what it should give. The defaults turn checks off, so a case states only
// the results it is about.
struct Step
{
    int time;
    int raw;
    const char* edges; // P pressed, R released, D double, T repeated; null: not checked
    float value = NAN; // NaN: not checked
    // A raw byte is never negative, so -1 cannot be mistaken for an expected value; 0 can be
    // expected and is checked.
    int rawAfter = -1; // -1: not checked
};

struct Case
{
    const char* name;
    bool repeat;
    bool centred;
    unsigned char deadZone;
    std::vector<Step> steps;
};

// A button held from `from` to `to` in steps of `every`; the frames listed
// in `presses` must show a press (the first one the real press).
std::vector<Step> Held(int from, int to, int every, std::vector<int> presses)
{
    std::vector<Step> steps;
    for (int t = from; t <= to; t += every)
    {
        // A time in presses that does not fall on a step matches no frame and so expects nothing.
        // Frames without a press get an empty string, which checks that there are no edges,
        // whereas null would skip the check.
        const bool press = std::find(presses.begin(), presses.end(), t) != presses.end();
        steps.push_back({t, 255, press ? (t == from ? "P" : "PT") : ""});
    }
    return steps;
}
} // namespace

TEST(eInputButtonState, TheRule)
{
    // Repeats count from the frame that last fired. After the press at 1000, 1300 is exactly 300
    // and too early, so 1320 fires; 1340 is only 20 later, so 1360 is next. The double-press gap
    // runs from press to press: 1149 - 1000 = 149, whatever the release time.
    const Case cases[] = {
        {"auto-repeat 300 ticks after the press, then above every 37", true, false, 0,
         Held(1000, 1440, 20, {1000, 1320, 1360, 1400, 1440})},
        {"no repeat without the range's flag", false, false, 0, Held(1000, 1440, 20, {1000})},
        {"presses 149 ticks apart make a double press", false, false, 0,
         {{1000, 255, "P"}, {1020, 0, "R"}, {1149, 255, "PD"}, {1169, 255, ""}}},
        {"150 ticks apart do not", false, false, 0, {{1000, 255, "P"}, {1020, 0, "R"}, {1150, 255, "P"}}},
        {"a trigger inside the button dead zone reads nothing", false, false, 10,
         {{1000, 10, "", 0.0f, 0}, {1020, 11, "P", 1.0f / 245.0f, 1}}},
        {"a full trigger reads 1 with the dead zone taken off its raw byte", false, false, 10,
         {{1000, 255, "P", 1.0f, 245}}},
        {"a stick's ends and its dead zone (raw kept)", false, true, 25,
         {{1000, 0, nullptr, -1.0f, 0}, {1020, 153, nullptr, 0.0f, 153}, {1040, 255, nullptr, 1.0f, 255},
          {1060, 128, nullptr, 0.0f, 128}, {1080, 200, nullptr, 47.0f / 102.0f, 200}}},
        {"a dead zone as wide as the axis leaves only its far end", false, true, 127,
         {{1000, 0, nullptr, -1.0f}, {1020, 100, nullptr, 0.0f}, {1040, 255, nullptr, 0.0f}}},
        {"a dead zone of 255 reads nothing", false, false, 255, {{1000, 255, "", 0.0f, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new state for each case keeps the last press of one case from turning the first press
        // of the next into a double press.
        eInput::eButtonState b;
        for (const Step& s : c.steps)
        {
            SCOPED_TRACE("time " + std::to_string(s.time));
            eInput::s_curTime = s.time;
            // The copy must be taken before the new byte is assigned, because Update finds the
            // edges by comparing the two states.
            const eInput::eButtonState previous = b;
            b = static_cast<unsigned char>(s.raw);
            b.Update(previous, c.repeat, c.centred, c.deadZone);
            if (s.edges)
            {
                const std::string e = s.edges;
                EXPECT_EQ(b.pressed, e.find('P') != std::string::npos);
                EXPECT_EQ(b.released, e.find('R') != std::string::npos);
                EXPECT_EQ(b.doublePressed, e.find('D') != std::string::npos);
                EXPECT_EQ(b.repeated, e.find('T') != std::string::npos);
            }
            if (!std::isnan(s.value))
            {
                // A trigger with dead zone 10 scales over 255 - 10 = 245, so raw 11 gives 1/245. A
                // stick is measured from 128: with dead zone 25 the upper side starts at 153 and
                // spans 102, so raw 200 gives 47/102. With dead zone 127 the upper side has no
                // room left and 255 reads 0.
                EXPECT_FLOAT_EQ(b.value, s.value);
            }
            if (s.rawAfter >= 0)
            {
                EXPECT_EQ(b.raw, s.rawAfter);
            }
        }
    }
    // The clock is shared static state, so it is put back to 0 for the tests that follow.
    eInput::s_curTime = 0;
}

TEST(eInputButtonState, HoldTimeRunsFromThePressAndStopsAtRest)
{
    eInput::eButtonState b;
    // The uneven steps show that hold time is the clock minus the press time: 560 - 500 = 60. It
    // drops to 0 on the release frame.
    const int times[] = {500, 520, 560, 580};
    const int raws[] = {255, 255, 255, 0};
    const int held[] = {0, 20, 60, 0};
    for (int i = 0; i < 4; ++i)
    {
        eInput::s_curTime = times[i];
        const eInput::eButtonState previous = b;
        b = static_cast<unsigned char>(raws[i]);
        b.Update(previous, false, false, 0);
        EXPECT_EQ(static_cast<int>(b.heldTime), held[i]) << i;
    }
    // The press time outlasts the release; a later press needs it to be recognised as a double
    // press.
    EXPECT_EQ(static_cast<int>(b.pressTime), 500);
    eInput::s_curTime = 0;
}

TEST(eInput, VideoStartsAndStopsTheInputDevices)
{
    int found = 0;
    const eEngine::eInitializer* first = eEngine::s_pFirst;
    const eEngine::eInitializer* e = first;
    // The initializers form a ring, so the walk ends on returning to the first one. The null check
    // stops the test if the list is empty or not closed.
    do
    {
        ASSERT_NE(e, nullptr);
        if (e->m_initialize == &eInput::Initialize && e->m_uninitialize == &eInput::Uninitialize && !e->m_flip)
            ++found;
        e = e->m_next;
    } while (e != first);
    // Exactly one entry must pair the two functions: none would leave the devices unstarted, and
    // two would start them twice.
    EXPECT_EQ(found, 1);
}
