// Any bytes as a texture-palette file: the reader checks its header, image
// table, image header and data range against the file before reading, for
// the banner's and the icon's sizes and for whatever size the file declares.
#include "engine/platform/wii/eTPLReader.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteDiscFile("input.tpl", data, size))
        return 0;
    std::vector<uint8_t> icon(48 * 48 * 2);
    std::vector<uint8_t> banner(192 * 64 * 2);
    eTPLReader::ReadImage("input.tpl", icon.data(), static_cast<uint32_t>(icon.size()), 48, 48,
                          eTPLReader::kFormatRGB5A3);
    eTPLReader::ReadImage("input.tpl", banner.data(), static_cast<uint32_t>(banner.size()), 192, 64,
                          eTPLReader::kFormatRGB5A3);
    eTPLReader reader;
    if (reader.Open("input.tpl"))
    {
        const uint64_t declared = static_cast<uint64_t>(reader.GetWidth()) * reader.GetHeight() * 2;
        if (declared <= (1u << 20))
        {
            std::vector<uint8_t> out(static_cast<size_t>(declared));
            reader.ReadData(out.data(), static_cast<uint32_t>(out.size()));
        }
    }
    return 0;
}
