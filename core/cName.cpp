/*
 * Builds fixed-field names from text, printf formats, file blocks and bit streams. The routes that
 * store characters end in PadAndBuildCRC, which limits the length, zeroes the tail and recomputes
 * the checksum. Comparison depends on that, since it compares whole groups of four bytes. The file
 * readers share ReadFieldsUpTo and differ only in the end position they pass.
 */
#include "core/cName.h"

#include "core/cEndian.h"
#include "core/cFileHandle.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

cName::cName() : m_length(0), m_checksum(0)
{
    std::memset(m_text, 0, sizeof m_text);
}

cName::cName(const char* text) : cName()
{
    SetText(text);
}

void cName::SetText(const char* text)
{
    // strnlen looks at 35 characters at most, so a longer or unterminated text is not read further
    // and the 36th byte stays free for the terminator.
    size_t length = text ? strnlen(text, kMaxLength) : 0;
    std::memcpy(m_text, text ? text : "", length);
    m_length = static_cast<int16_t>(length);
    PadAndBuildCRC();
}

void cName::Set(const char* format, ...)
{
    if (!format)
    {
        SetText(nullptr);
        return;
    }
    char buffer[72];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[sizeof buffer - 1] = 0;
    SetText(buffer);
}

void cName::PadAndBuildCRC()
{
    // The length must be in range before the loop, which uses it to tell characters from padding.
    // The limit of 35 also makes byte 35 zero, so Get() returns a terminated string.
    if (m_length < 0)
        m_length = 0;
    if (m_length > kMaxLength)
        m_length = kMaxLength;
    unsigned sum = 0;
    for (int i = 0; i < kFieldSize; ++i)
    {
        // Even positions weigh 7 and odd ones 3: "AB" gives 65 * 7 + 66 * 3 = 653. Characters
        // count as signed, so bytes from 0x80 up subtract; the sum wraps and its low 16 bits are
        // kept.
        if (i < m_length)
            sum += static_cast<unsigned>(static_cast<signed char>(m_text[i]) * ((i & 1) ? 3 : 7));
        else
            m_text[i] = 0;
    }
    m_checksum = static_cast<uint16_t>(sum);
}

bool cName::operator==(const cName& other) const
{
    if (m_length == 0 && other.m_length == 0)
        return true;
    if (m_length != other.m_length || m_checksum != other.m_checksum)
        return false;
    // Rounds up to a multiple of four: length 5 compares 8 bytes, length 35 the whole field. The
    // extra bytes are zero in both names.
    const size_t bytes = (static_cast<size_t>(m_length) + 3) & ~size_t(3);
    return std::memcmp(m_text, other.m_text, bytes) == 0;
}

bool cName::ReadFields(cFileHandle& file)
{
    return ReadFieldsUpTo(file, file.GetSize());
}

bool cName::Read(cReadBlock& block)
{
    cFile& file = block.GetFile();
    return ReadFieldsUpTo(file, file.GetCurrentPos() + block.GetRemaining());
}

bool cName::ReadFieldsUpTo(cFileHandle& file, unsigned end)
{
    std::memset(m_text, 0, sizeof m_text);
    m_length = 0;
    if (end > file.GetSize())
        end = file.GetSize();
    // Bytes left before the end; reads never pass it.
    auto left = [&file, end]() {
        // A position at or past the end gives 0; the plain subtraction would wrap to a huge count.
        const unsigned pos = file.GetCurrentPos();
        return pos < end ? end - pos : 0u;
    };
    bool complete = true;

    uint8_t word[4];
    int32_t count = 0;
    if (left() >= 4 && file.Read(word, 4) == 4)
        count = static_cast<int32_t>(cLoadBE32(word));
    else
        complete = false;

    unsigned present = 0;
    if (complete && count > 0)
    {
        const unsigned wanted = static_cast<unsigned>(count);
        // A count of 40 keeps 36 bytes and skips 4. A zero or negative count reads no text and
        // goes straight to the length.
        unsigned kept = wanted < kFieldSize ? wanted : kFieldSize;
        if (kept > left())
        {
            kept = left();
            complete = false;
        }
        present = file.Read(m_text, kept);
        if (present < kept)
            complete = false;
        else if (complete && wanted > kept)
        {
            // Text beyond the field: move past it, as far as the data goes.
            const unsigned skip = wanted - kept;
            if (skip > left())
            {
                file.SetCurrentPos(end);
                complete = false;
            }
            else
                file.SetCurrentPos(file.GetCurrentPos() + skip);
        }
    }

    // The length stays 0 when anything before or in the tail was cut short, and PadAndBuildCRC
    // then clears the text already read, leaving the empty name. Of the four tail bytes only the
    // first two are used.
    int length = 0;
    uint8_t tail[4];
    if (complete && left() >= 4 && file.Read(tail, 4) == 4)
        length = static_cast<int16_t>(cLoadBE16(tail));
    else
        complete = false;
    if (length > static_cast<int>(present))
        length = static_cast<int>(present);
    m_length = static_cast<int16_t>(length);
    PadAndBuildCRC();
    return complete;
}

void cName::Write(cOutStream& stream) const
{
    stream.Write(static_cast<unsigned>(m_length), 16, true);
    for (int i = 0; i < m_length; ++i)
        stream.Write(static_cast<int>(static_cast<signed char>(m_text[i])), 8, false);
}

void cName::Read(cInStream& stream)
{
    unsigned count = 0;
    stream.Read(count, 16, true);
    std::memset(m_text, 0, sizeof m_text);
    int length = 0;
    // Characters past the 35th are still read, so the stream ends up behind the whole name. The
    // second overrun test keeps a character from a failed read out of the text.
    for (unsigned i = 0; i < count && !stream.HasOverrun(); ++i)
    {
        int c = 0;
        stream.Read(c, 8, false);
        if (stream.HasOverrun())
            break;
        if (length < kMaxLength)
            m_text[length++] = static_cast<char>(c);
    }
    m_length = static_cast<int16_t>(length);
    PadAndBuildCRC();
}
