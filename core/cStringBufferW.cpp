/*
 * Appends wide text at a moving position and terminates after each append; the next append
 * overwrites that terminator, so chained calls build one string.
 */
#include "core/cStringBufferW.h"

cStringBufferW::cStringBufferW(char16_t* buffer, int capacity)
    : m_pos(buffer), m_end(capacity > 0 ? buffer + capacity : buffer)
{
}

cStringBufferW& cStringBufferW::operator<<(const char16_t* text)
{
    if (text == nullptr)
        return *this;
    for (; *text != 0 && m_end - m_pos > 1; ++text)
        Put(*text);
    Terminate();
    return *this;
}

cStringBufferW& cStringBufferW::operator<<(char16_t c)
{
    Put(c);
    Terminate();
    return *this;
}

void cStringBufferW::SkipToEnd()
{
    // An empty buffer has no slot to read or terminate.
    if (m_pos >= m_end)
        return;
    while (*m_pos != 0 && m_end - m_pos > 1)
        ++m_pos;
    *m_pos = 0;
}
