// Any listing of the home folder: a 16-bit big-endian entry count, then the
// listing's bytes (names meant to be separated by zero bytes). The finder
// walks it within its own buffer, whatever the count and the bytes say; some
// names are real files and folders of the flash.
#include "core/cStr.h"
#include "engine/platform/wii/eMemCardFinder.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/nand/NAND.h"
#include "sdk/nand/NANDHost.h"

#include <cstdint>
#include <string>

namespace
{
bool Prepare()
{
    if (!FuzzFlashFolder() || NANDGetHomeDir(eMemCardPlatform::s_sHomeDir) != NAND_RESULT_OK)
        return false;
    const std::string home = eMemCardPlatform::s_sHomeDir;
    const uint8_t byte = 1;
    // Three matching files, one other, and a matching folder.
    for (const char* name : {"/AB1.SAV", "/AB2.SAV", "/ABC", "/CD1.SAV", "/AB9/x"})
        FuzzWriteFlashFile((home + name).c_str(), &byte, 1);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Prepare();
    if (!ready || size < 2)
        return 0;
    NANDHostSetListing(data + 2, size - 2, static_cast<uint32_t>(data[0]) << 8 | data[1]);
    eMemCardFinder finder(0, "AB", nullptr);
    cStr name;
    for (int i = 0; i < 300 && finder.Find(&name, nullptr); ++i)
    {
    }
    NANDHostReset();
    return 0;
}
