#pragma once
// A short object name: at most 35 characters in a fixed 36-byte field, with
// its length and a 16-bit checksum so that names compare fast and copy as a
// plain record. After every operation that builds a name, the bytes from the
// length on are zero and the checksum matches the characters.
#include <cstdint>

class cFileHandle;
class cInStream;
class cReadBlock;
class cOutStream;

class cName
{
public:
    static constexpr int kMaxLength = 35;
    static constexpr int kFieldSize = 36;

    cName();
    // Stores the text as it stands (no formatting); longer texts are cut to 35.
    explicit cName(const char* text);

    // Formats like printf (into at most 71 characters) and keeps the first 35.
    // A null format gives the empty name.
    void Set(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Stores the text as it stands, cut to 35 characters; null gives the empty name.
    void SetText(const char* text);

    const char* Get() const { return m_text; }
    int GetLength() const { return m_length; }
    uint16_t GetChecksum() const { return m_checksum; }
    bool IsEmpty() const { return m_length == 0; }

    bool operator==(const cName& other) const;
    bool operator!=(const cName& other) const { return !(*this == other); }

    // Zeroes the bytes from the length on and recomputes the checksum.
    void PadAndBuildCRC();

    // The stored form inside an object-file block, read at the file's current
    // position: s32 byte count n, n bytes of text, s16 length, u16 checksum
    // (the checksum is recomputed, not trusted). A count above 36 keeps the
    // first 36 bytes and moves past the rest; a length above 35, or above the
    // bytes actually present, is cut. False when the file ends before the
    // fields do (the name is then built from what was there).
    bool ReadFields(cFileHandle& file);
    // The same stored form inside a block: the fields must lie inside the
    // block (a count reaching past it reads what the block holds and fails).
    bool Read(cReadBlock& block);

    // Bit-stream form: the character count as a compact 16-bit value, then
    // each character as 8 bits. Reading keeps the first 35 characters and
    // moves past the rest.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

private:
    // Reads the stored form with end as the position nothing is read at or past.
    bool ReadFieldsUpTo(cFileHandle& file, unsigned end);

    char m_text[kFieldSize];
    int16_t m_length;
    uint16_t m_checksum;
};
