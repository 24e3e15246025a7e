// Any bytes as a save file: a load checks the header against the request,
// reads the data piece by piece and checks the CRC. The buffer is exactly the
// size asked for, so a write past it is caught.
#include "core/cEndian.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/nand/NAND.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzFlashFolder() && NANDGetHomeDir(eMemCardPlatform::s_sHomeDir) == NAND_RESULT_OK;
    char path[eMemCardPlatform::kPathSize];
    if (!ready || !eMemCardPlatform::MakePath(path, eMemCardPlatform::s_sHomeDir, "FUZZ", ".SAV") ||
        !FuzzWriteFlashFile(path, data, size))
        return 0;
    const uint32_t tag = size >= 8 ? cLoadBE32(data + 4) : 0;
    const uint32_t claimed = size >= 12 ? cLoadBE32(data + 8) : 0;
    // What the header claims (bounded), and what the file's length suggests.
    const uint32_t sizes[] = {std::min<uint32_t>(claimed, 1u << 16),
                              static_cast<uint32_t>(std::min<size_t>(size > 32 ? size - 32 : 0, 1u << 16))};
    for (uint32_t want : sizes)
    {
        std::vector<uint8_t> buffer(want);
        eMemCard::eSaveParams params;
        params.name = "FUZZ";
        params.tag = tag;
        params.buffer = buffer.data();
        params.size = want;
        eMemCardPlatform::Load(params);
    }
    return 0;
}
