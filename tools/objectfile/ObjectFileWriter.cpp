/*
 * Builds an object file in memory as big-endian bytes and can write it to disk. The append methods
 * return the writer, so calls chain in file order. Blocks nest through m_open, a stack of the
 * places where end offsets are still owed: BeginBlock pushes one and EndBlock fills in the latest,
 * so the two must be called in pairs. Finish adds the trailer to a copy of the bytes.
 */
#include "tools/objectfile/ObjectFileWriter.h"

#include "core/cEndian.h"

#include <cstring>
#include <fstream>

ObjectFileWriter::ObjectFileWriter(bool packed, uint32_t version) : m_packed(packed)
{
    U32(packed ? kPackedMagic : kPlainMagic);
    U32(version);
}

ObjectFileWriter ObjectFileWriter::Raw()
{
    return ObjectFileWriter(RawTag{});
}

ObjectFileWriter& ObjectFileWriter::U8(uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

ObjectFileWriter& ObjectFileWriter::U16(uint16_t v)
{
    uint8_t b[2];
    cStoreBE16(b, v);
    return Bytes(b, sizeof b);
}

ObjectFileWriter& ObjectFileWriter::U32(uint32_t v)
{
    uint8_t b[4];
    cStoreBE32(b, v);
    return Bytes(b, sizeof b);
}

ObjectFileWriter& ObjectFileWriter::F32(float v)
{
    uint8_t b[4];
    cStoreBEFloat(b, v);
    return Bytes(b, sizeof b);
}

ObjectFileWriter& ObjectFileWriter::Bytes(const void* data, size_t size)
{
    AppendBytes(m_bytes, data, size);
    return *this;
}

ObjectFileWriter& ObjectFileWriter::Zeros(size_t count)
{
    m_bytes.resize(m_bytes.size() + count, 0);
    return *this;
}

// Alignment is measured from the start of the buffer: at size 5 three zeros are added, at size 8
// none.
ObjectFileWriter& ObjectFileWriter::Align4()
{
    while (m_bytes.size() % 4 != 0)
        m_bytes.push_back(0);
    return *this;
}

// In a buffer of 8 bytes the head goes to 8, the end offset to 12, the version to 16 and the
// contents start at 20.
ObjectFileWriter& ObjectFileWriter::BeginBlock(uint32_t version, uint32_t head)
{
    Align4();
    U32(head);
    // Kept as an index, not a pointer, because the vector may move its bytes as it grows.
    m_open.push_back(m_bytes.size());
    U32(0);
    return U32(version);
}

ObjectFileWriter& ObjectFileWriter::EndBlock()
{
    Align4();
    if (!m_open.empty())
    {
        // The end is an offset from the buffer's start, not a length, and excludes the zero word
        // written below. A block begun at 8 with one 32-bit value stores 24.
        cStoreBE32(&m_bytes[m_open.back()], static_cast<uint32_t>(m_bytes.size()));
        m_open.pop_back();
    }
    return U32(0);
}

ObjectFileWriter& ObjectFileWriter::StrBlock(std::string_view text, uint32_t version)
{
    BeginBlock(version, kStringBlockHead);
    U32(static_cast<uint32_t>(text.size()));
    Bytes(text.data(), text.size());
    return EndBlock();
}

// At most 255 characters are copied, so the last byte stays zero and ends the text.
ObjectFileWriter& ObjectFileWriter::StrFixed(std::string_view text)
{
    uint8_t fixed[256] = {};
    std::memcpy(fixed, text.data(), text.size() < 255 ? text.size() : 255);
    return Bytes(fixed, sizeof fixed);
}

// The length is stored twice, in 32 bits before the text and in 16 bits after it. A length of zero
// or more replaces the second one alone.
ObjectFileWriter& ObjectFileWriter::Name(std::string_view text, uint16_t checksum, int16_t length)
{
    S32(static_cast<int32_t>(text.size()));
    Bytes(text.data(), text.size());
    S16(length < 0 ? static_cast<int16_t>(text.size()) : length);
    return U16(checksum);
}

ObjectFileWriter& ObjectFileWriter::StoredHandle(int16_t shortId, uint32_t typeId, uint32_t high, uint32_t low,
                                                 uint32_t size, std::string_view name, bool isInline)
{
    S16(shortId).S16(2).U32(typeId);
    // A negative short id ends the handle after its type id.
    if (shortId < 0)
        return *this;
    Guid(high, low).U32(size);
    if (!m_packed)
        Name(name, 0);
    return Bool(isInline);
}

ObjectFileWriter& ObjectFileWriter::ObjectPart(std::string_view name, uint16_t flags)
{
    BeginBlock(2);
    BeginBlock(1).Name(name, 0).EndBlock();
    U16(flags);
    return EndBlock();
}

ObjectFileWriter& ObjectFileWriter::FileHeader(uint32_t guidHigh, uint32_t guidLow, uint32_t typeId,
                                               std::string_view name, uint32_t memorySize, uint32_t userData,
                                               uint32_t version)
{
    BeginBlock(version);
    S32(0).U32(kFileStamp).Guid(guidHigh, guidLow).Name(name, 0).U32(typeId).U32(userData);
    if (version >= 2)
        U32(memorySize);
    return EndBlock();
}

// Blocks still open are not closed here; their end offset stays 0.
std::vector<uint8_t> ObjectFileWriter::Finish(uint32_t trailer) const
{
    std::vector<uint8_t> out = m_bytes;
    uint8_t b[4];
    cStoreBE32(b, trailer);
    AppendBytes(out, b, sizeof b);
    return out;
}

void ObjectFileWriter::WriteTo(const std::filesystem::path& root, const std::string& relative) const
{
    WriteFileBytes(root / relative, Finish());
}

void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    if (size == 0)
        return;
    // The resize may move the buffer, so data must not point into out.
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
