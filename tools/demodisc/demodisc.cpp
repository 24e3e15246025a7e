// demodisc: writes the demo disc, the data the runtime reads so far, into a
// folder that `game --disc FOLDER` then runs on, and beside that folder the
// controller script that walks the demo's walker (walk-input.txt).
//
//   demodisc OUTDIR
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoWalker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
    const std::filesystem::path script = folder.parent_path() / kDemoWalkInputName;
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    out << WalkInputScript();
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "demodisc: cannot write %s\n", script.string().c_str());
        return 1;
    }
    return 0;
}
