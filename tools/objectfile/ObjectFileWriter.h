#pragma once
// Builds object files in memory, big-endian, exactly as the runtime reads
// them: the file header, nested versioned blocks padded to 4 bytes with their
// end offsets and trailer words, string blocks and the other stored forms.
// Tests use it to feed every reader real bytes; it writes files into a
// folder that stands in for the disc.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class ObjectFileWriter
{
public:
    static constexpr uint32_t kPlainMagic = 0xFBBFFBBF;
    static constexpr uint32_t kPackedMagic = 0xFAAFFAAF;
    static constexpr uint32_t kFileVersion = 3;
    static constexpr uint32_t kStringBlockHead = 0xBBBBBBBB;
    // The file stamp FileHeader writes.
    static constexpr uint32_t kFileStamp = 0x12345;

    // Starts a file with the given header; Raw() starts one with no header at all.
    explicit ObjectFileWriter(bool packed = false, uint32_t version = kFileVersion);
    static ObjectFileWriter Raw();

    ObjectFileWriter& U8(uint8_t v);
    ObjectFileWriter& U16(uint16_t v);
    ObjectFileWriter& S16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    ObjectFileWriter& U32(uint32_t v);
    ObjectFileWriter& S32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    ObjectFileWriter& F32(float v);
    ObjectFileWriter& Bool(bool v) { return U8(v ? 1 : 0); }
    ObjectFileWriter& Bytes(const void* data, size_t size);
    ObjectFileWriter& Zeros(size_t count);
    ObjectFileWriter& Guid(uint32_t first, uint32_t second) { return U32(first).U32(second); }
    ObjectFileWriter& Vec3(float x, float y, float z) { return F32(x).F32(y).F32(z); }

    // Pads with zeros to a multiple of 4, as a block start or end does.
    ObjectFileWriter& Align4();

    // Opens a block at the next multiple of 4: head word, end offset (patched
    // by EndBlock), version.
    ObjectFileWriter& BeginBlock(uint32_t version, uint32_t head = 0);
    // Pads to 4, points the block's end offset here and writes the trailer word.
    ObjectFileWriter& EndBlock();

    // A string in its block form (head 0xBBBBBBBB, version, u32 length, characters).
    ObjectFileWriter& StrBlock(std::string_view text, uint32_t version = 1);
    // A string in the older fixed form: 256 bytes, zero-filled after the text.
    ObjectFileWriter& StrFixed(std::string_view text);
    // A name: s32 count, the characters, s16 length, u16 checksum.
    ObjectFileWriter& Name(std::string_view text, uint16_t checksum, int16_t length = -1);
    // A stored handle (record version 2) naming an object of typeId; the
    // name is stored only in unpacked files. A negative shortId stores no
    // reference. Any inline object data is written by the caller after it.
    ObjectFileWriter& StoredHandle(int16_t shortId, uint32_t typeId, uint32_t high, uint32_t low, uint32_t size,
                                   std::string_view name, bool isInline);
    bool IsPacked() const { return m_packed; }
    // A polymorphic sub-object header: its type id (0xFFFFFFFF for none).
    ObjectFileWriter& TypeId(uint32_t id) { return U32(id); }
    // The part every stored object's block starts with: a block of version
    // 2 holding the name's block (version 1) and a 16-bit flags word.
    ObjectFileWriter& ObjectPart(std::string_view name, uint16_t flags = 0);
    // The header block of a stand-alone object file: no dependencies, a file
    // stamp, the GUID, a name, the type id, the user-data word and, from
    // version 2, the recorded memory size.
    ObjectFileWriter& FileHeader(uint32_t guidHigh, uint32_t guidLow, uint32_t typeId, std::string_view name,
                                 uint32_t memorySize = 0, uint32_t userData = 0, uint32_t version = 2);

    size_t Size() const { return m_bytes.size(); }
    size_t OpenBlocks() const { return m_open.size(); }

    // The bytes so far; Finish() adds the file trailer word after them.
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t> Finish(uint32_t trailer = 0) const;

    // Writes Finish() to root/relative, creating folders.
    void WriteTo(const std::filesystem::path& root, const std::string& relative) const;

private:
    struct RawTag {};
    explicit ObjectFileWriter(RawTag) {}

    std::vector<uint8_t> m_bytes;
    bool m_packed = false;
    std::vector<size_t> m_open;  // offsets of the end-offset words of open blocks
};

// A stand-alone file of one object: the header block (the user-data word
// given), then body writes the object's block.
template <class Body>
std::vector<uint8_t> ObjectFile(uint32_t guidHigh, uint32_t guidLow, uint32_t typeId, Body body,
                                uint32_t userData = 0, bool packed = false)
{
    ObjectFileWriter w(packed);
    w.BeginBlock(1);
    w.FileHeader(guidHigh, guidLow, typeId, "", 0, userData);
    body(w);
    w.EndBlock();
    return w.Finish();
}

// Appends size bytes to out (in place of vector::insert, which GCC 12 at -O3
// wrongly warns about for short ranges).
void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t size);

// Writes bytes as a file below root, creating folders.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
