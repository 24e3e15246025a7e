/*
 * Follows the file's chain of offsets from header to table to image header, keeping the
 * dimensions, format and texel offset. ReadData depends on that offset, so Open must succeed
 * first. ReadImage runs both on a local reader and compares dimensions and format before any
 * texels are read.
 */
#include "engine/platform/wii/eTPLReader.h"

#include "core/cEndian.h"

#include <cstring>

bool eTPLReader::ReadAt(uint32_t offset, void* out, uint32_t size)
{
    // The sum needs 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and
    // pass the test.
    const uint64_t end = static_cast<uint64_t>(offset) + size;
    if (end > m_file.GetSize())
        return false;
    m_file.SetCurrentPos(offset);
    return m_file.Read(out, size) == size;
}

bool eTPLReader::Open(const char* path)
{
    Close();
    if (!m_file.Open(path, cFileHandle::kFlagDoubleBuffered))
        return false;
    uint8_t header[kHeaderSize];
    uint8_t entry[kTableEntrySize];
    uint8_t image[kImageHeaderSize];
    // Order matters: each offset comes from the part just read, and || stops at the first failure.
    if (!ReadAt(0, header, sizeof header) || cLoadBE32(header + 4) != 1 ||
        !ReadAt(cLoadBE32(header + 8), entry, sizeof entry) ||
        !ReadAt(cLoadBE32(entry), image, sizeof image))
    {
        Close();
        return false;
    }
    m_height = cLoadBE16(image);
    m_width = cLoadBE16(image + 2);
    m_format = cLoadBE32(image + 4);
    m_dataOffset = cLoadBE32(image + 8);
    return true;
}

void eTPLReader::Close()
{
    m_file.Close();
    m_width = m_height = m_format = m_dataOffset = 0;
}

bool eTPLReader::ReadData(void* out, uint32_t size)
{
    return m_file.IsOpen() && ReadAt(m_dataOffset, out, size);
}

bool eTPLReader::ReadImage(const char* path, void* out, uint32_t size, uint32_t width, uint32_t height,
                           uint32_t format)
{
    eTPLReader reader;
    const bool ok = reader.Open(path) && reader.GetWidth() == width && reader.GetHeight() == height &&
                    reader.GetFormat() == format && reader.ReadData(out, size);
    if (!ok && out)
        std::memset(out, 0, size);
    return ok;
}
