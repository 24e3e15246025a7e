// container: packs a file into the compressed container of the disc, or
// unpacks a disc file (container or plain) back to its plain bytes.
//
//   container pack   PLAIN CONTAINER
//   container unpack CONTAINER PLAIN
#include "tools/container/ContainerFile.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "unpack") != 0))
    {
        std::fprintf(stderr, "usage: container pack PLAIN CONTAINER\n"
                             "       container unpack CONTAINER PLAIN\n");
        return 2;
    }
    std::string error;
    bool ok = false;
    try
    {
        ok = std::strcmp(argv[1], "pack") == 0 ? PackContainerFile(argv[2], argv[3], &error)
                                               : UnpackContainerFile(argv[2], argv[3], &error);
    }
    catch (const std::exception& e)
    {
        error = e.what(); // out of memory for a file this large
    }
    if (!ok)
    {
        std::fprintf(stderr, "container: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
