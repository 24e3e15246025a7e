#pragma once
// Fixed-size strings and the free text functions.
//
// 8-bit text is Latin-1: widening zero-extends each byte, narrowing keeps the
// low byte of each wide character. Wide text is 16-bit (char16_t). Every
// function treats a null pointer as an empty string unless noted, and none
// allocates memory.
//
// Formatting, concatenation and appending take the capacity of the buffer
// they write (in characters, terminator included) and never write past it;
// the overloads taking an array deduce it.
#include <cstddef>
#include <cstdint>

class cInStream;
class cReadBlock;

#define C_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

// 256 bytes: at most 255 characters and a terminating zero.
class cStr
{
public:
    static constexpr int SIZE = 256;

    cStr() { m_str[0] = 0; }
    // Formats printf-style; at most 255 characters are kept. A null format
    // gives the empty string.
    cStr(const char* format, ...) C_PRINTF_FORMAT(2, 3);

    char* Set(const char* format, ...) C_PRINTF_FORMAT(2, 3);
    // Formats after the current text into the room that is left; a null
    // format changes nothing.
    void Append(const char* format, ...) C_PRINTF_FORMAT(2, 3);

    // Reads the string from an object-file block: a string block (head word
    // 0xBBBBBBBB at the position rounded up to 4, a 32-bit length, the
    // characters) or else the older fixed form, 256 bytes at the position. A
    // stored length of 256 or more keeps the first 255 characters and skips
    // the rest of the block. False when the data ended or the string block is
    // broken (the text then holds what was read).
    bool Read(cReadBlock& block);

    char* Get() { return m_str; }
    const char* Get() const { return m_str; }
    operator char*() { return m_str; }
    operator const char*() const { return m_str; }

private:
    char m_str[SIZE];
};

// 256 wide characters: at most 255 characters and a terminating zero.
class cStrW
{
public:
    static constexpr int SIZE = 256;

    cStrW() { m_str[0] = 0; }

    char16_t* Get() { return m_str; }
    const char16_t* Get() const { return m_str; }
    operator char16_t*() { return m_str; }
    operator const char16_t*() const { return m_str; }

    // Reads a compact 16-bit length and that many 16-bit characters; the
    // first 255 are kept, the rest are read and dropped.
    void Read(cInStream& stream);

private:
    char16_t m_str[SIZE];
};

int cStrLength(const char* s);
int cStrLength(const char16_t* s);

// Unbounded copies up to and including the terminator; the destination must
// hold the source. Wide to 8-bit keeps the low byte of each character and
// stops after the first character whose low byte is 0.
void cStrCopy(char* dst, const char* src);
void cStrCopy(char16_t* dst, const char16_t* src);
void cStrCopy(char* dst, const char16_t* src);
void cStrCopy(char16_t* dst, const char* src);

// Bounded copies: at most n - 1 characters, always terminated (n < 1 writes
// nothing).
void cStrCopy(char* dst, const char* src, int n);
void cStrCopy(char16_t* dst, const char16_t* src, int n);
void cStrCopy(char* dst, const char16_t* src, int n);
void cStrCopy(char16_t* dst, const char* src, int n);

// Appends src after the terminator of dst, keeping at most capacity - 1
// characters in all; a null src leaves dst unchanged.
void cStrCat(char* dst, const char* src, int capacity);
void cStrCat(char16_t* dst, const char16_t* src, int capacity);
template <size_t N>
void cStrCat(char (&dst)[N], const char* src) { cStrCat(dst, src, static_cast<int>(N)); }
template <size_t N>
void cStrCat(char16_t (&dst)[N], const char16_t* src) { cStrCat(dst, src, static_cast<int>(N)); }

// Null and empty compare equal; null sorts before anything non-empty.
// Case-sensitive: -1, 0 or +1 by unsigned character value. Ignoring case
// (only 'A'-'Z' fold): the difference of the first differing folded
// characters.
int cStrCompare(const char* a, const char* b, bool ignoreCase);
int cStrCompare(const char16_t* a, const char16_t* b, bool ignoreCase);
// Compares at most n characters (no limit for n <= 0); the result is the
// difference of the characters where the scan stopped, in both modes.
int cStrNCompare(const char* a, const char* b, int n, bool ignoreCase);
int cStrNCompare(const char16_t* a, const char16_t* b, int n, bool ignoreCase);
// Case-insensitive comparison of two valid strings (the null rules do not
// apply).
int stricmp(const char* a, const char* b);

// First character equal to c (as a 16-bit value), or null; searching for 0
// gives the terminator's address.
const char16_t* cStrChr(const char16_t* s, int c);
char16_t* cStrChr(char16_t* s, int c);

// printf-style formatting into dst (capacity characters, terminator
// included; truncates). Returns the number of characters stored.
int cStrFormat(char* dst, int capacity, const char* format, ...) C_PRINTF_FORMAT(3, 4);
template <size_t N, class... Args>
int cStrFormat(char (&dst)[N], const char* format, Args... args)
{
    return cStrFormat(static_cast<char*>(dst), static_cast<int>(N), format, args...);
}

// Wide printf-style formatting, bounded by capacity and by 4096 characters
// (terminator included). As in the C library's wide formatter, %s and %c
// take 8-bit text and characters, %ls and %lc wide ones (16-bit here).
// %n is not supported.
int cStrFormat(char16_t* dst, int capacity, const char16_t* format, ...);
template <size_t N, class... Args>
int cStrFormat(char16_t (&dst)[N], const char16_t* format, Args... args)
{
    return cStrFormat(static_cast<char16_t*>(dst), static_cast<int>(N), format, args...);
}

// Formats printf-style after the current text of dst (capacity characters in
// all, terminator included; truncates).
void cStrAppend(char* dst, int capacity, const char* format, ...) C_PRINTF_FORMAT(3, 4);
template <size_t N, class... Args>
void cStrAppend(char (&dst)[N], const char* format, Args... args)
{
    cStrAppend(static_cast<char*>(dst), static_cast<int>(N), format, args...);
}

// Decimal text of value; returns the number of characters (terminator not
// counted). out needs room for 12 characters.
int cItoA(int value, char16_t* out);

// An optional '-' and nothing but digits, else 0. 32-bit wrap-around.
int cAtoI(const char* s);
int cAtoI(const char16_t* s);
// Narrows up to 254 characters and parses them as the C library's atof does.
float cAtoF(const char16_t* s);
// Integer part, then '.' and decimals truncated digits (none when decimals
// <= 0). Returns the number of characters written.
int cFtoA(float value, char16_t* out, int decimals);

// The file name of path without its directory and its last extension.
cStr* cGetFilename(const char* path, cStr* out);

int cSwapEndianess(int value);
unsigned int cSwapEndianess(unsigned int value);
