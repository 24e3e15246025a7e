/*
 * Reads, copies and edits a node's text, kept as one character array whose size is the length plus
 * one for the terminator. An empty text drops the array altogether, so that the header's getters
 * answer null and 0.
 */
#include "game/script/gcNodeText.h"

#include "core/cReadBlock.h"

#include <cstring>

gcNodeText& gcNodeText::operator=(const gcNodeText& other)
{
    if (&other != this)
        m_chars = other.m_chars;
    return *this;
}

bool gcNodeText::Read(cReadBlock& block)
{
    uint32_t length = 0;
    if (!block.Read(length))
        return false;
    // The count is checked before anything is allocated; one more character
    // holds the terminator.
    if (length >= cArrayStorage::kCountMask || !block.CanHold(length, 1))
        return false;
    if (length == 0)
    {
        m_chars.RemoveAll();
        return true;
    }
    const int size = static_cast<int>(length) + 1;
    m_chars.SetSize(size);
    if (m_chars.GetSize() != size)
        return false;
    // The terminator goes in before the bytes are read, so a short read still leaves a terminated
    // array. Length 3 gives size 4 with the zero at index 3.
    m_chars[size - 1] = '\0';
    return block.ReadBytes(m_chars.GetData(), length) == length;
}

void gcNodeText::Set(const char* text)
{
    if (!text || !*text)
    {
        m_chars.RemoveAll();
        return;
    }
    const size_t length = std::strlen(text);
    if (length >= cArrayStorage::kCountMask)
        return;
    const int size = static_cast<int>(length) + 1;
    m_chars.SetSize(size);
    if (m_chars.GetSize() == size)
        std::memcpy(m_chars.GetData(), text, static_cast<size_t>(size));
}

void gcNodeText::Append(const char* text)
{
    const size_t added = text ? std::strlen(text) : 0;
    const size_t length = static_cast<size_t>(GetLength());
    if (added == 0 || length + added >= cArrayStorage::kCountMask)
        return;
    const int size = static_cast<int>(length + added) + 1;
    m_chars.SetSize(size);
    // Copying starts on the old terminator and brings the new one: "ab" plus "cd" copies 3
    // characters to offset 2.
    if (m_chars.GetSize() == size)
        std::memcpy(m_chars.GetData() + length, text, added + 1);
}
