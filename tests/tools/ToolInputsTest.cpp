// The file tools as a person runs them with inputs they cannot use: a folder
// where a file belongs, and a movie frame rate no display has. Each says
// what is wrong and ends with exit code 1, writing nothing.
#include "tools/adpcm/AudioFiles.h"
#include "tools/movie/MovieFile.h"
#include "tools/tpl/TplFile.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct Case
{
    const char* tool;
    std::vector<std::string> args; // "{in}" a folder, "{ppm}" / "{wav}" good inputs, "{out}" the output
    const char* says;
};

std::string Expand(const std::string& arg, const std::string& folder)
{
    if (arg == "{in}")
        return folder + "/a-folder";
    if (arg == "{ppm}")
        return folder + "/frame.ppm";
    if (arg == "{wav}")
        return folder + "/sound.wav";
    if (arg == "{out}")
        return folder + "/out";
    return arg;
}
} // namespace

TEST(ToolInputs, UnusableInputsAreNamedAndFail)
{
    const std::string folder = MakeTempFolder("tool-inputs");
    std::filesystem::create_directory(folder + "/a-folder");
    TplImage picture;
    picture.width = 16;
    picture.height = 8;
    picture.rgba.assign(16 * 8 * 4, 200);
    WriteHostFile(folder + "/frame.ppm", BuildPpm(picture));
    PcmSound sound;
    sound.channels = 1;
    sound.samples.assign(3200, 0);
    WriteHostFile(folder + "/sound.wav", WriteWave(sound));

    const Case cases[] = {
        {"tpl", {"pack", "{in}", "{out}"}, "Is a directory"},
        {"adpcm", {"encode", "{in}", "{out}"}, "Is a directory"},
        {"adpcm", {"decode", "{in}", "{out}"}, "Is a directory"},
        {"movie", {"pack", "{out}", "{in}"}, "Is a directory"},
        {"movie", {"pack", "{out}", "{ppm}", "--audio", "{in}"}, "Is a directory"},
        {"movie", {"pack", "{out}", "{ppm}", "--fps", "inf"}, "frame rate"},
        {"movie", {"pack", "{out}", "{ppm}", "--fps", "1e30"}, "frame rate"},
        {"movie", {"pack", "{out}", "{ppm}", "--fps", "1e-30"}, "frame rate"},
        {"movie", {"pack", "{out}", "{ppm}", "--fps", "nan"}, "frame rate"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(Expand(arg, folder));
        SCOPED_TRACE(testing::PrintToString(args));
        std::filesystem::remove(folder + "/out");
        const ProgramRun run = RunProgram(c.tool, args);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(folder + "/out"));
    }
    // The same movie at a sane rate is made.
    const ProgramRun made = RunProgram("movie", {"pack", folder + "/out", folder + "/frame.ppm", "--fps", "1000"});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    std::filesystem::remove_all(folder);
}
