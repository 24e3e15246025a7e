#pragma once
// A text held by a script node: its characters in the pool that holds the
// node, always followed by a terminating zero; empty (null) when there is
// none (a stored length of 0 is none). The stored form is a u32 length n and
// n bytes.
#include "core/cArray.h"

class cReadBlock;

class gcNodeText
{
public:
    gcNodeText() = default;
    gcNodeText(const gcNodeText&) = delete;
    // Copies the other's characters into the pool that holds this text (new
    // storage only when the lengths differ).
    gcNodeText& operator=(const gcNodeText& other);

    // Reads the stored form. A length the rest of the block cannot hold, or
    // storage the pool cannot supply, fails with the text unchanged; a text
    // cut off by its block fails too.
    bool Read(cReadBlock& block);
    // Copies text (null or empty: none) into the pool that holds this text.
    void Set(const char* text);
    // Appends text in the pool that holds this text; unchanged when the
    // pool cannot supply the longer storage.
    void Append(const char* text);

    // The characters, terminated; null when there is no text.
    const char* Get() const { return m_chars.GetSize() ? m_chars.GetData() : nullptr; }
    // The stored length (the terminator not counted).
    int GetLength() const { return m_chars.GetSize() ? m_chars.GetSize() - 1 : 0; }

private:
    cArray<char> m_chars;
};
