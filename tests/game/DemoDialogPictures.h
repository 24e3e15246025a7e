#pragma once
// The demo's list dialog (tools/demodisc/DemoDialog.h) as the captured
// pictures of a run show it: how many pixels of a text are drawn in the
// style's text colour and how many in its focused colour, which row is the
// yellow one, and the check of a run that restored a checkpoint with the
// dialog on screen and then pressed down once.
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tools/demodisc/DemoDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace DemoDialogPictures
{
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

// The pixels of a rectangle whose colour is the style's text colour (white
// blended over the dark panel: a grey of at least 90, its channels within
// 30 of each other) or its focused colour (yellow blended: red and green of
// at least 90, blue below 40). The panel is (24, 40, 72).
struct TextPixels
{
    int text = 0;
    int focused = 0;
};

// The rectangle of a text box centred at height z on the panel (the
// interface's centre at the screen's centre, z up, a unit a pixel), as wide
// as the box and as high as a line.
inline TextPixels CountTextPixels(const CapturedFrame& frame, float z)
{
    const int cy = static_cast<int>(kHeight / 2) - static_cast<int>(kDemoPanelZ + z);
    const int cx = static_cast<int>(kWidth / 2) + static_cast<int>(kDemoPanelX);
    const int half = static_cast<int>(kDemoTextBoxSize[0] / 2);
    TextPixels n;
    if (frame.rgb.size() != size_t(kWidth) * kHeight * 3)
        return n;
    for (int y = cy - 11; y <= cy + 11; ++y)
        for (int x = cx - half; x < cx + half; ++x)
        {
            const uint8_t* p = &frame.rgb[(size_t(y) * kWidth + size_t(x)) * 3];
            const int lo = std::min({p[0], p[1], p[2]});
            const int hi = std::max({p[0], p[1], p[2]});
            if (lo >= 90 && hi - lo < 30)
                ++n.text;
            else if (p[0] >= 90 && p[1] >= 90 && p[2] < 40)
                ++n.focused;
        }
    return n;
}

// A text drawn in one colour: more than 60 of its pixels in it and fewer
// than 5 in the other.
inline bool DrawnInTextColour(const TextPixels& n)
{
    return n.text > 60 && n.focused < 5;
}
inline bool DrawnInFocusedColour(const TextPixels& n)
{
    return n.focused > 60 && n.text < 5;
}

constexpr int kNoYellowRow = -1;
constexpr int kRowsUnclear = -2;

// The row (0 "Alpha" to 3 "Delta") drawn in the focused colour while every
// other row is drawn in the text colour; kNoYellowRow when all four are in
// the text colour; kRowsUnclear otherwise (two yellow rows, or a row in
// neither colour: no dialog, a black picture).
inline int YellowRow(const CapturedFrame& frame)
{
    int yellow = kNoYellowRow;
    for (int row = 0; row < kDemoListItems; ++row)
    {
        const TextPixels n = CountTextPixels(frame, kDemoListZ + kDemoRowZ[row]);
        if (DrawnInFocusedColour(n) && yellow == kNoYellowRow)
            yellow = row;
        else if (!DrawnInTextColour(n))
            return kRowsUnclear;
    }
    return yellow;
}

// The picture a capture folder holds for shown frame n (empty when none).
inline CapturedFrame CapturedFrameAt(const std::string& folder, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", n);
    uint32_t w = 0, h = 0;
    CapturedFrame frame{name, ReadPngRgb(folder + "/" + name, &w, &h)};
    if (w != kWidth || h != kHeight)
        frame.rgb.clear();
    return frame;
}

// A run whose script presses down once after its restore brought the list
// dialog back on screen, its pictures captured every `every` shown frames
// into `frames`, `output` what it printed: every picture captured from
// shown frame `afterRestore` until before `press` shows the row above the
// summary's `list selection` in yellow, and the last picture shows that
// selection's row. The yellow row is thus the one the summary names, and
// the press moved it by one.
inline testing::AssertionResult RestoredListFollowsThePress(const std::string& frames, const std::string& output,
                                                            int afterRestore, int press, int every)
{
    const long long selection = SummaryField(output, "list selection");
    if (selection < 1 || selection >= kDemoListItems)
        return testing::AssertionFailure() << "the summary names list selection " << selection
                                           << ", not a row below the first: " << output;
    const int before = static_cast<int>(selection) - 1;
    int looked = 0;
    for (int n = (afterRestore + every - 1) / every * every; n < press; n += every)
    {
        const CapturedFrame frame = CapturedFrameAt(frames, n);
        if (frame.rgb.empty())
            return testing::AssertionFailure() << "no picture " << frame.name << " in " << frames;
        const int yellow = YellowRow(frame);
        if (yellow != before)
            return testing::AssertionFailure() << frame.name << " before the press shows row " << yellow
                                               << " in yellow, not row " << before;
        ++looked;
    }
    if (looked == 0)
        return testing::AssertionFailure() << "no picture captured between the restore and the press";
    const CapturedFrame last = LastCapturedFrame(frames, kWidth, kHeight);
    if (last.rgb.empty())
        return testing::AssertionFailure() << "no last picture in " << frames;
    const int yellow = YellowRow(last);
    if (yellow != selection)
        return testing::AssertionFailure() << "the last picture " << last.name << " shows row " << yellow
                                           << " in yellow, the summary list selection " << selection;
    return testing::AssertionSuccess() << looked << " pictures before the press show row " << before
                                       << ", the last row " << selection;
}
} // namespace DemoDialogPictures
