#pragma once
// Reader of single-image texture-palette (TPL) disc files: the save banner
// and icon, the warning screens and the HOME-button icon.
//
// Layout, big-endian:
//   file header   u32 identifier (not checked), u32 image count, u32 offset
//                 of the image table
//   image table   per image: u32 offset of its image header, u32 offset of
//                 its palette header (0: none)
//   image header  u16 height, u16 width, u32 format, u32 offset of the texel
//                 data, then sampling settings this reader does not use
// Every part is checked against the file's size before it is read.
#include "core/cFileHandle.h"

#include <cstdint>

class eTPLReader
{
public:
    static constexpr uint32_t kIdentifier = 0x0020AF30;
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr uint32_t kTableEntrySize = 8;
    static constexpr uint32_t kImageHeaderSize = 12; // the part that is read
    static constexpr uint32_t kFormatRGB5A3 = 5;

    // Opens a disc file and reads its header, image table and image header.
    // False unless the file holds exactly one image and each part lies
    // inside it.
    bool Open(const char* path);
    void Close();

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }

    // Bytes of a width x height RGB5A3 image in its tiled layout (tiles of
    // 4 x 4 texels, two bytes a texel).
    static uint64_t RGB5A3Size(uint32_t width, uint32_t height)
    {
        return uint64_t((width + 3) & ~3u) * ((height + 3) & ~3u) * 2;
    }

    // Reads size bytes of texel data into out; false when they do not lie
    // inside the file (out is then untouched) or could not all be read.
    bool ReadData(void* out, uint32_t size);

    // Reads the image of a file that holds exactly one image of width x
    // height texels in format: size bytes of texel data into out. On any
    // failure out is cleared and the answer is false.
    static bool ReadImage(const char* path, void* out, uint32_t size, uint32_t width, uint32_t height,
                          uint32_t format);

private:
    bool ReadAt(uint32_t offset, void* out, uint32_t size);

    cFileHandle m_file;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_format = 0;
    uint32_t m_dataOffset = 0;
};
