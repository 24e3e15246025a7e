/*
 * Advances a file position over the space each block would take. The constructor aligns to 4 and
 * skips three header words, and the destructor pads and skips the trailer, so nested blocks must
 * close first.
 */
#include "core/cWriteBlock.h"

#include "core/cFilename.h"

#include <cstring>

namespace
{
uint32_t Align4(uint32_t pos)
{
    return (pos + 3u) & ~3u;
}
} // namespace

cWriteBlock::cWriteBlock(cFile& file, unsigned) : m_file(file)
{
    const uint32_t start = Align4(file.GetCurrentPos());
    file.SetCurrentPos(start);
    m_endOffsetPos = start + 4;
    file.SetCurrentPos(start + 12);
}

cWriteBlock::~cWriteBlock()
{
    const uint32_t trailer = Align4(m_file.GetCurrentPos());
    m_file.SetCurrentPos(m_endOffsetPos + 4);
    m_file.SetCurrentPos(trailer + 4);
}

void cWriteBlock::Write(int)
{
    m_file.SetCurrentPos(m_file.GetCurrentPos() + 4);
}

void cWriteBlock::Write(unsigned int)
{
    m_file.SetCurrentPos(m_file.GetCurrentPos() + 4);
}

void cWriteBlock::Write(const cGUID&)
{
    m_file.SetCurrentPos(m_file.GetCurrentPos() + 8);
}

void cWriteBlock::WriteString(const char* text)
{
    // The inner block closes on return. From position 0, "abc" moves to 12, then 19, pads to 20
    // and ends at 24.
    cWriteBlock block(m_file, 1);
    const uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    m_file.SetCurrentPos(m_file.GetCurrentPos() + 4 + length);
}

void cWriteBlock::Write(const cStr& text)
{
    WriteString(text.Get());
}

void cWriteBlock::Write(const cFilename& name)
{
    WriteString(name.Get());
}
