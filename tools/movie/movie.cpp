// movie: packs pictures and a sound into a movie file the player plays.
//
//   movie pack OUT.thp FRAME.ppm... [--audio IN.wav] [--fps F]
//
// Frames are binary PPM pictures of one size (a multiple of 16 wide and 8 high, at most 1024 a side);
// the sound is a 16-bit 32 kHz WAV of one or two channels; 30 frames a
// second unless --fps says otherwise.
#include "tools/movie/MovieFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> pictures;
    std::string wave;
    float fps = 30.0f;
    bool ok = argc >= 4 && std::strcmp(argv[1], "pack") == 0;
    for (int i = 3; ok && i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--audio") == 0 && i + 1 < argc)
            wave = argv[++i];
        else if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc)
            fps = std::strtof(argv[++i], nullptr);
        else if (argv[i][0] == '-')
            ok = false;
        else
            pictures.emplace_back(argv[i]);
    }
    if (!ok || pictures.empty())
    {
        std::fprintf(stderr, "usage: movie pack OUT.thp FRAME.ppm... [--audio IN.wav] [--fps F]\n");
        return 2;
    }
    std::string error;
    if (!PackMovieFile(argv[2], pictures, wave, fps, &error))
    {
        std::fprintf(stderr, "movie: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
