// demodisc: writes the demo disc, the data the runtime reads so far, into a
// folder that `game --disc FOLDER` then runs on.
//
//   demodisc OUTDIR
#include "tools/demodisc/DemoDisc.h"

#include <cstdio>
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
    return 0;
}
