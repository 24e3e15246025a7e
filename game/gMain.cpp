// Entry point of the runtime executable.
//
// Host options (the stand-in's settings, never seen by the game) come first,
// each "--name value"; everything else is the game's own command line.
//   --disc FOLDER          the host folder that is the disc
//   --flash FOLDER         the host folder that is the flash (made when missing)
//   --sc-language NAME     console language (english, german, ..., or 0-255)
//   --sc-aspect 4:3|16:9   --sc-progressive on|off
//   --sc-sound mono|stereo|surround
//   --retrace real|manual  retraces follow the wall clock (the default), or
//                          come as fast as frames are made
//   --input FILE           a controller script plays the remotes
//   --audio-capture FILE   what the speakers play goes to a 32 kHz stereo WAV
#include "core/cCoreInit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sdk/ai/AIHost.h"
#include "sdk/dvd/DVD.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSReset.h"
#include "sdk/os/OSTime.h"
#include "sdk/sc/SCHost.h"
#include "sdk/vi/VIHost.h"
#include "sdk/wpad/WPADHost.h"

int main(int argc, char** argv)
{
    OSHostInstallSignalHandlers(); // SIGINT and SIGTERM press the power button
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--", 2) != 0)
            continue;
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "game: host option %s needs a value\n", argv[i]);
            return 2;
        }
        if (std::strcmp(argv[i], "--disc") == 0)
            DVDHostSetRoot(argv[i + 1]);
        else if (std::strcmp(argv[i], "--flash") == 0)
            NANDHostSetRoot(argv[i + 1]);
        else if (std::strcmp(argv[i], "--retrace") == 0)
        {
            // "real" (the default) paces frames by the wall clock; "manual"
            // runs them as fast as they are made, with the time base moved by
            // one retrace period at every retrace.
            if (std::strcmp(argv[i + 1], "manual") == 0)
            {
                OSSetManualTime(true);
                VIHostSetClockMode(VIClockMode::Manual);
            }
            else if (std::strcmp(argv[i + 1], "real") == 0)
            {
                VIHostSetClockMode(VIClockMode::RealTime);
            }
            else
            {
                std::fprintf(stderr, "game: --retrace takes real or manual\n");
                return 2;
            }
        }
        else if (std::strcmp(argv[i], "--audio-capture") == 0)
        {
            if (!AIHostSetCaptureFile(argv[i + 1]))
            {
                std::fprintf(stderr, "game: cannot write the audio capture %s\n", argv[i + 1]);
                return 2;
            }
        }
        else if (std::strcmp(argv[i], "--input") == 0)
        {
            WPADScriptError error;
            if (!WPADHostLoadScriptFile(argv[i + 1], &error))
            {
                if (error.line)
                    std::fprintf(stderr, "game: input script %s, line %u: %s\n", argv[i + 1], error.line, error.message);
                else
                    std::fprintf(stderr, "game: input script %s: %s\n", argv[i + 1], error.message);
                return 2;
            }
        }
        else
        {
            const int applied = SCHostApplyOption(argv[i], argv[i + 1]);
            if (applied == 0)
            {
                std::fprintf(stderr, "game: unknown host option %s\n", argv[i]);
                return 2;
            }
            if (applied < 0)
            {
                std::fprintf(stderr, "game: host option %s does not take the value %s\n", argv[i], argv[i + 1]);
                return 2;
            }
        }
        ++i;
    }
    // Until the start-up sequence exists, the runtime initialises the core and stops.
    return cCoreInit::Run() ? 0 : -1;
}
