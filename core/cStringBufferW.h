#pragma once
// A bounded writer of wide text into a caller's buffer (not owned). The text
// is kept terminated; characters that do not fit are dropped.

class cStringBufferW
{
public:
    cStringBufferW(char16_t* buffer, int capacity);

    cStringBufferW& operator<<(const char16_t* text);
    cStringBufferW& operator<<(char16_t c);
    // Moves the position over the text already in the buffer, to its
    // terminator or to the last slot, and terminates there.
    void SkipToEnd();

    char16_t* GetPosition() const { return m_pos; }
    // Places left from the position to the end of the buffer, the
    // terminator's included.
    int GetRoom() const { return static_cast<int>(m_end - m_pos); }

private:
    void Put(char16_t c)
    {
        if (m_end - m_pos > 1)
            *m_pos++ = c;
    }
    void Terminate()
    {
        if (m_pos < m_end)
            *m_pos = 0;
    }

    char16_t* m_pos;
    char16_t* m_end;
};
