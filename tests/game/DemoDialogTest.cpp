// The demo's list dialog as a player sees it on viewport 0: a run without
// input shows the title in the text colour and the first row in the focused
// colour, the second in the text colour; a run whose controller presses
// down once shows the two rows' colours swapped. The summary reports the
// open dialog, its five text boxes drawn and the list's selection (the
// restored dialog is DemoRestoreTest's).
#include "tests/game/DemoDialogPictures.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace DemoDialogTestNs
{
namespace
{
using namespace DemoDialogPictures;
constexpr int kCaptureEvery = 30;

struct DialogRun
{
    ProgramRun run;
    CapturedFrame last;
};

class DemoDialogRun : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = MakeTempFolder("dialog");
        if (s_folder.empty())
            return;
        // Without input: a disc without the health-and-safety pages, so
        // the map starts at once.
        s_still = Run("still", 60, false);
        // Down pressed once: the pages are there, and A dismisses them as
        // the script says.
        s_down = Run("down", static_cast<int>(DemoDialogFrames()), true);
    }
    static void TearDownTestSuite()
    {
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder);
        s_folder.clear();
        s_still = {};
        s_down = {};
    }
    void SetUp() override { ASSERT_FALSE(s_folder.empty()); }

    static DialogRun Run(const std::string& name, int frames, bool input)
    {
        const std::string disc = s_folder + "/" + name;
        DialogRun out;
        std::string error;
        if (!WriteDemoDisc(disc, &error))
        {
            out.run.output = error;
            return out;
        }
        std::vector<std::string> args = {"--retrace", "manual", "--disc", disc, "--flash", disc + "-flash",
                                         "--frames", std::to_string(frames), "--capture", disc + "-frames",
                                         "--capture-every", std::to_string(kCaptureEvery)};
        if (input)
        {
            const std::string script = disc + "-input.txt";
            std::ofstream(script, std::ios::binary) << DialogInputScript();
            args.push_back("--input");
            args.push_back(script);
        }
        else
            std::filesystem::remove_all(disc + "/Warning");
        out.run = RunProgram("game", args);
        if (out.run.exitCode == 0)
            out.last = LastCapturedFrame(disc + "-frames", kWidth, kHeight);
        return out;
    }

    static std::string s_folder;
    static DialogRun s_still;
    static DialogRun s_down;
};
std::string DemoDialogRun::s_folder;
DialogRun DemoDialogRun::s_still;
DialogRun DemoDialogRun::s_down;

TEST_F(DemoDialogRun, TheDialogOpensWithItsFirstRowFocusedAndDownMovesTheFocusToTheSecond)
{
    struct Case
    {
        const char* name;
        const DialogRun& run;
        int selection;
    };
    const Case cases[] = {{"no input", s_still, 0}, {"down pressed once", s_down, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string& output = c.run.run.output;
        ASSERT_EQ(c.run.run.exitCode, 0) << output;
        EXPECT_GE(SummaryField(output, "open dialogs"), 1) << output;
        EXPECT_GE(SummaryField(output, "text boxes drawn"), 5) << "the title and the four rows: " << output;
        EXPECT_EQ(SummaryField(output, "list selection"), c.selection) << output;

        ASSERT_FALSE(c.run.last.rgb.empty()) << "a last frame";
        const TextPixels title = CountTextPixels(c.run.last, kDemoTitleZ);
        EXPECT_GT(title.text, 60) << "the title is drawn in the text colour";
        EXPECT_LT(title.focused, 5);
        for (int row = 0; row < 2; ++row)
        {
            const TextPixels n = CountTextPixels(c.run.last, kDemoListZ + kDemoRowZ[row]);
            if (row == c.selection)
            {
                EXPECT_GT(n.focused, 60) << "row " << row << " is drawn in the focused colour";
                EXPECT_LT(n.text, 5) << "row " << row;
            }
            else
            {
                EXPECT_GT(n.text, 60) << "row " << row << " is drawn in the text colour";
                EXPECT_LT(n.focused, 5) << "row " << row;
            }
        }
    }
}
} // namespace
} // namespace DemoDialogTestNs
