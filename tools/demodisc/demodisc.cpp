// demodisc: writes the demo disc, the data the runtime reads so far, into a
// folder that `game --disc FOLDER` then runs on, and beside that folder the
// controller scripts that walk the demo's walker (walk-input.txt), open,
// navigate and close its pause dialog (pause-input.txt), and walk the walker
// for the length of the run that watches the opening (opening-input.txt),
// and move the list dialog's selection (dialog-input.txt).
//
//   demodisc OUTDIR
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoPause.h"
#include "tools/demodisc/DemoWalker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: demodisc OUTDIR\n");
        return 2;
    }
    std::string error;
    if (!WriteDemoDisc(argv[1], &error))
    {
        std::fprintf(stderr, "demodisc: %s\n", error.c_str());
        return 1;
    }
    // Beside the disc: the parent of the folder as given.
    std::filesystem::path folder = std::filesystem::path(argv[1]).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::pair<const char*, std::string> scripts[] = {
        {kDemoWalkInputName, WalkInputScript()},
        {kDemoPauseInputName, PauseInputScript()},     // DemoPause.h
        {kDemoOpeningInputName, OpeningInputScript()}, // DemoOpening.h
        {kDemoDialogInputName, DialogInputScript()},   // DemoDialog.h
    };
    for (const auto& [name, text] : scripts)
    {
        const std::filesystem::path script = folder.parent_path() / name;
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out)
        {
            std::fprintf(stderr, "demodisc: cannot write %s\n", script.string().c_str());
            return 1;
        }
    }
    return 0;
}
