// tpl: packs a picture into a texture-palette file of one RGB5A3 image, as
// the save banner and icon are stored on the disc, or unpacks one.
//
//   tpl pack   PICTURE.ppm FILE.tpl
//   tpl unpack FILE.tpl PICTURE.ppm
#include "tools/tpl/TplFile.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "unpack") != 0))
    {
        std::fprintf(stderr, "usage: tpl pack PICTURE.ppm FILE.tpl\n"
                             "       tpl unpack FILE.tpl PICTURE.ppm\n");
        return 2;
    }
    std::string error;
    const bool ok = std::strcmp(argv[1], "pack") == 0 ? PackTplFile(argv[2], argv[3], &error)
                                                      : UnpackTplFile(argv[2], argv[3], &error);
    if (!ok)
    {
        std::fprintf(stderr, "tpl: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
