#pragma once
// The block writer. This console writes no object files: each operation
// moves the file position exactly as writing the block layout would (head
// word, end offset, version, contents, padding, trailer word) and stores no
// byte.
#include "core/cFile.h"
#include "core/cGUID.h"

#include <cstdint>

class cFilename;

class cWriteBlock
{
public:
    cWriteBlock(cFile& file, unsigned version);
    ~cWriteBlock();
    cWriteBlock(const cWriteBlock&) = delete;
    cWriteBlock& operator=(const cWriteBlock&) = delete;

    void Write(int value);
    void Write(unsigned int value);
    void Write(const cGUID& guid);
    // A string block: header, 32-bit length, the characters without
    // terminator (a null string has length 0), padding and trailer.
    void Write(const cStr& text);
    void Write(const cFilename& name);

    cFile& GetFile() const { return m_file; }

private:
    void WriteString(const char* text);

    cFile& m_file;
    uint32_t m_endOffsetPos;
};
