/*
 * Formatting, copying, comparing, searching and number conversion for zero-terminated narrow and
 * 16-bit strings, plus the reading of stored strings. The public functions are mostly thin
 * overloads over the templates in the unnamed namespace, so a change to one template reaches both
 * character widths. Narrow formatting goes through vsnprintf. Wide formatting walks the format
 * itself, hands each numeric conversion to snprintf and widens the result. Where a capacity is
 * given it counts the terminator: text that does not fit is cut, the result stays terminated, and
 * a capacity below 1 writes nothing.
 */
#include "core/cStr.h"

#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

namespace
{
// Only ASCII A to Z are folded; accented and other letters come back unchanged, so comparisons
// that ignore case still tell those apart.
template <class C>
unsigned Fold(C c)
{
    unsigned u = static_cast<unsigned>(c);
    return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
}

template <class C>
bool IsNullOrEmpty(const C* s)
{
    return s == nullptr || s[0] == 0;
}

// Keeps just the low bits the target can hold: 0x0141 stored as a char becomes 0x41. A wide
// character whose low byte is 0, such as 0x0100, therefore becomes a terminator in a narrow copy
// and ends it early.
template <class D, class S>
D Narrow(S c)
{
    return static_cast<D>(static_cast<unsigned>(c) & (sizeof(D) == 1 ? 0xFFu : 0xFFFFu));
}

// The caller must provide room for the whole source and its terminator; no limit is checked here.
// A null source gives an empty string.
template <class D, class S>
void CopyUnbounded(D* dst, const S* src)
{
    if (src == nullptr)
    {
        dst[0] = 0;
        return;
    }
    for (;;)
    {
        D c = Narrow<D>(*src++);
        *dst++ = c;
        // Tested on the narrowed character and after the store, so the terminator has been written
        // by the time the loop ends.
        if (c == 0)
            return;
    }
}

// n is the size of dst in characters, terminator included: with n = 4, "abcdef" is stored as
// "abc". With n = 1 just the terminator is written, and with n below 1 dst is not touched. A null
// source gives an empty string.
template <class D, class S>
void CopyBounded(D* dst, const S* src, int n)
{
    if (n < 1)
        return;
    int i = 0;
    if (src != nullptr)
    {
        for (; i < n - 1; ++i)
        {
            D c = Narrow<D>(src[i]);
            if (c == 0)
                break;
            dst[i] = c;
        }
    }
    dst[i] = 0;
}

// capacity is the size of the whole of dst, not the room left in it. With capacity 6, "abc" and
// "xyz" give len = 3 and 3 slots for the copy, so the result is "abcxy". A null source leaves dst
// as it was.
template <class C>
void Cat(C* dst, const C* src, int capacity)
{
    if (src == nullptr || capacity < 1)
        return;
    int len = 0;
    // The search stops at the last slot even when dst has no terminator; the copy then gets one
    // slot and merely terminates dst there.
    while (len < capacity - 1 && dst[len] != 0)
        ++len;
    CopyBounded(dst + len, src, capacity - len);
}

template <class C>
int Compare(const C* a, const C* b, bool ignoreCase)
{
    // Null and empty count as equal. This has to come before the null tests below, which would
    // otherwise order a null string before an empty one.
    if (IsNullOrEmpty(a) && IsNullOrEmpty(b))
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    if (ignoreCase)
    {
        for (;; ++a, ++b)
        {
            unsigned ca = Fold(*a), cb = Fold(*b);
            // Equal characters reach the zero test, so two strings that end together return 0; a
            // string that is a prefix of the other differs at its terminator.
            if (ca != cb || ca == 0)
                return static_cast<int>(ca) - static_cast<int>(cb);
        }
    }
    for (;; ++a, ++b)
    {
        unsigned ca = static_cast<unsigned>(*a), cb = static_cast<unsigned>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// Compares at most n characters; an n of 0 or less means no limit. With n = 3, "abcd" and "abcx"
// stop at i = 2 on equal characters and give 0.
template <class C>
int NCompare(const C* a, const C* b, int n, bool ignoreCase)
{
    if (IsNullOrEmpty(a) && IsNullOrEmpty(b))
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    for (int i = 0;; ++i)
    {
        unsigned ca = static_cast<unsigned>(a[i]), cb = static_cast<unsigned>(b[i]);
        if (ignoreCase)
        {
            ca = Fold(ca);
            cb = Fold(cb);
        }
        if (ca != cb || ca == 0 || (n > 0 && i == n - 1))
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

// Strict decimal: an optional minus followed by digits alone. A space, a plus sign or trailing
// text makes the whole result 0, so "12a" gives 0 and not 12.
template <class C>
int AtoI(const C* s)
{
    if (IsNullOrEmpty(s))
        return 0;
    bool negative = s[0] == '-';
    const C* digits = negative ? s + 1 : s;
    // Accumulated unsigned so that too many digits wrap around instead of overflowing a signed
    // int: "4294967297" gives 1.
    unsigned value = 0;
    for (const C* p = digits; *p != 0; ++p)
    {
        unsigned c = static_cast<unsigned>(*p);
        if (c < '0' || c > '9')
            return 0;
        value = value * 10u + (c - '0');
    }
    // Negating in unsigned arithmetic also covers "-2147483648", whose magnitude has no positive
    // int.
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// Returns the number of characters stored, without the terminator. A null format or a formatting
// error leaves an empty string and returns 0.
int FormatV(char* dst, int capacity, const char* format, va_list args)
{
    if (capacity < 1)
        return 0;
    if (format == nullptr)
    {
        dst[0] = 0;
        return 0;
    }
    int n = std::vsnprintf(dst, static_cast<size_t>(capacity), format, args);
    dst[capacity - 1] = 0;
    if (n < 0)
    {
        dst[0] = 0;
        return 0;
    }
    // vsnprintf reports the length the full text would have had. With capacity 4 and "abcdef" it
    // returns 6, of which 3 were stored, so 3 is returned.
    return n < capacity ? n : capacity - 1;
}

// --- wide formatting -------------------------------------------------------

struct WideOut
{
    // pos never passes last, so the terminator can be written at pos without a further check once
    // formatting ends.
    char16_t* pos;
    char16_t* last;  // the slot kept for the terminator

    void Put(char16_t c)
    {
        if (pos < last)
            *pos++ = c;
    }
    // Stops as soon as the output is full, so a huge width costs no more steps than there are free
    // slots. A count of 0 or less writes nothing, which lets callers pass width minus length
    // unchecked.
    void Pad(int count, char16_t c)
    {
        for (; count > 0 && pos < last; --count)
            *pos++ = c;
    }
};

// Padding is always made of spaces and goes before the text, or after it when left is set. A
// negative precision means no limit. A null string prints as "(null)", itself cut by the
// precision: 3 gives "(nu".
template <class C>
void PutString(WideOut& out, const C* s, int width, int precision, bool left)
{
    static const char kNull[] = "(null)";
    int len = 0;
    if (s == nullptr)
    {
        const char* t = kNull;
        len = 6;
        if (precision >= 0 && precision < len)
            len = precision;
        if (!left)
            out.Pad(width - len, u' ');
        for (int i = 0; i < len; ++i)
            out.Put(static_cast<unsigned char>(t[i]));
        if (left)
            out.Pad(width - len, u' ');
        return;
    }
    while (s[len] != 0 && (precision < 0 || len < precision))
        ++len;
    if (!left)
        out.Pad(width - len, u' ');
    for (int i = 0; i < len; ++i)
        out.Put(static_cast<char16_t>(static_cast<unsigned>(s[i]) & 0xFFFFu));
    if (left)
        out.Pad(width - len, u' ');
}

// The format is parsed by hand because the arguments and output are 16-bit strings, which snprintf
// does not handle. Each argument must be taken with the type its conversion asks for and in order,
// since one wrong va_arg shifts the ones after it.
int FormatWideV(char16_t* dst, int capacity, const char16_t* format, va_list args)
{
    constexpr int kLimit = 4096;
    if (capacity < 1)
        return 0;
    // However large the buffer, one call stores at most 4095 characters and the terminator.
    if (capacity > kLimit)
        capacity = kLimit;
    WideOut out{dst, dst + capacity - 1};
    if (format != nullptr)
    {
        for (const char16_t* f = format; *f != 0;)
        {
            if (*f != u'%')
            {
                out.Put(*f++);
                continue;
            }
            const char16_t* start = f++;
            // A narrow copy of the conversion for the C library's formatter.
            char spec[32];
            int specLen = 0;
            spec[specLen++] = '%';
            bool left = false;
            while (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'#' || *f == u'0')
            {
                if (*f == u'-')
                    left = true;
                // At most seven flags are copied, which keeps spec within its 32 bytes whatever
                // the format holds; further ones are skipped, though a minus still sets left for
                // the conversions padded here.
                if (specLen < 8)
                    spec[specLen++] = static_cast<char>(*f);
                ++f;
            }
            int width = 0;
            if (*f == u'*')
            {
                width = va_arg(args, int);
                if (width < 0)
                {
                    // A negative width means left-aligned (INT_MIN has no
                    // positive counterpart: the largest width stands for it).
                    left = true;
                    width = width == INT_MIN ? INT_MAX : -width;
                    spec[specLen++] = '-';
                }
                ++f;
            }
            else
            {
                while (*f >= u'0' && *f <= u'9')
                {
                    // Further digits are skipped once the width reaches 100000, so the
                    // multiplication cannot overflow an int. The precision below is limited in the
                    // same way.
                    if (width < 100000)
                        width = width * 10 + (*f - u'0');
                    ++f;
                }
            }
            // A negative precision counts as not given, both for snprintf's '*' argument and for
            // PutString. A lone '.' means precision 0.
            int precision = -1;
            if (*f == u'.')
            {
                ++f;
                precision = 0;
                if (*f == u'*')
                {
                    precision = va_arg(args, int);
                    ++f;
                }
                else
                {
                    while (*f >= u'0' && *f <= u'9')
                    {
                        if (precision < 100000)
                            precision = precision * 10 + (*f - u'0');
                        ++f;
                    }
                }
            }
            // Width and precision go into the narrow spec as '*' arguments.
            spec[specLen++] = '*';
            // The spec can have this one shape for every number because a width of 0 and a
            // precision of -1 act as if neither were written: "%5d" becomes "%*.*lld" with the
            // arguments 5 and -1.
            spec[specLen++] = '.';
            spec[specLen++] = '*';
            int longs = 0;
            bool shorts = false, chars = false, sizeT = false, maxT = false, ptrdiff = false, longDouble = false;
            for (;; ++f)
            {
                if (*f == u'l')
                    ++longs;
                else if (*f == u'h')
                {
                    // The first h sets shorts alone; a second finds shorts already set and marks
                    // the argument as a char, so "hh" is told from "h" without looking ahead.
                    chars = shorts;
                    shorts = true;
                }
                else if (*f == u'z')
                    sizeT = true;
                else if (*f == u'j')
                    maxT = true;
                else if (*f == u't')
                    ptrdiff = true;
                else if (*f == u'L')
                    longDouble = true;
                else
                    break;
            }
            char16_t conv = *f;
            if (conv == 0)
            {
                // A conversion cut off by the end of the format is kept as text.
                for (const char16_t* p = start; p < f; ++p)
                    out.Put(*p);
                break;
            }
            ++f;
            char num[512];
            // Stays at -1 for conversions that write straight to out, so the copy after the switch
            // is skipped for them.
            int numLen = -1;
            switch (conv)
            {
            case u'%':
                out.Put(u'%');
                break;
            // A plain %s takes a narrow string even in this wide format; 16-bit strings need %ls
            // or %S. Passing the wrong kind makes PutString read the memory at the wrong character
            // width.
            case u's':
                if (longs > 0)
                    PutString(out, va_arg(args, const char16_t*), width, precision, left);
                else
                    PutString(out, va_arg(args, const char*), width, precision, left);
                break;
            case u'S':
                PutString(out, va_arg(args, const char16_t*), width, precision, left);
                break;
            case u'c':
            case u'C':
            {
                // A character argument arrives promoted to int. Plain %c keeps its low 8 bits; %lc
                // and %C keep 16.
                unsigned c = static_cast<unsigned>(va_arg(args, int));
                char16_t one[2] = {static_cast<char16_t>((longs > 0 || conv == u'C') ? (c & 0xFFFFu) : (c & 0xFFu)), 0};
                if (!left)
                    out.Pad(width - 1, u' ');
                out.Put(one[0]);
                if (left)
                    out.Pad(width - 1, u' ');
                break;
            }
            case u'd':
            case u'i':
            case u'u':
            case u'o':
            case u'x':
            case u'X':
            {
                bool isSigned = conv == u'd' || conv == u'i';
                // Whatever size the argument had, it is widened to long long and printed with
                // "ll", so one snprintf call serves each signed size and another each unsigned
                // one.
                spec[specLen++] = 'l';
                spec[specLen++] = 'l';
                spec[specLen++] = static_cast<char>(conv);
                spec[specLen] = 0;
                long long sv = 0;
                unsigned long long uv = 0;
                // The argument is fetched as a signed type of the right size even for unsigned
                // conversions; the masks below remove the sign extension this brings.
                if (longs >= 2 || maxT)
                    sv = va_arg(args, long long);
                else if (longs == 1 || sizeT || ptrdiff)
                    sv = va_arg(args, long);
                else
                    sv = va_arg(args, int);
                if (isSigned)
                {
                    // Cuts the value to the size the format names, as char and short arguments
                    // arrive promoted to int: 300 under "%hhd" prints as 44.
                    if (chars)
                        sv = static_cast<signed char>(sv);
                    else if (shorts)
                        sv = static_cast<short>(sv);
                    else if (longs == 0 && !sizeT && !maxT && !ptrdiff)
                        sv = static_cast<int>(sv);
                    numLen = std::snprintf(num, sizeof num, spec, width, precision, sv);
                }
                else
                {
                    uv = static_cast<unsigned long long>(sv);
                    if (chars)
                        uv &= 0xFFu;
                    else if (shorts)
                        uv &= 0xFFFFu;
                    else if (longs == 0 && !sizeT && !maxT && !ptrdiff)
                        uv &= 0xFFFFFFFFu;
                    // By now the sign extension is masked off: 0xFFFFFFFF passed to %u was read as
                    // -1, widened to 64 one bits, and masked back to 4294967295.
                    numLen = std::snprintf(num, sizeof num, spec, width, precision, uv);
                }
                break;
            }
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G':
            case u'a':
            case u'A':
                // A float argument arrives promoted to double, so L is the sole modifier that
                // changes what is fetched here.
                if (longDouble)
                {
                    spec[specLen++] = 'L';
                    spec[specLen++] = static_cast<char>(conv);
                    spec[specLen] = 0;
                    numLen = std::snprintf(num, sizeof num, spec, width, precision, va_arg(args, long double));
                }
                else
                {
                    spec[specLen++] = static_cast<char>(conv);
                    spec[specLen] = 0;
                    numLen = std::snprintf(num, sizeof num, spec, width, precision, va_arg(args, double));
                }
                break;
            case u'p':
                spec[specLen++] = 'p';
                spec[specLen] = 0;
                numLen = std::snprintf(num, sizeof num, spec, width, precision, va_arg(args, void*));
                break;
            case u'n':
                // Writing through an argument is not supported; the pointer is
                // consumed so that later arguments stay in step.
                (void)va_arg(args, void*);
                break;
            default:
                // Unknown conversion: keep the text as it stands.
                for (const char16_t* p = start; p < f; ++p)
                    out.Put(*p);
                break;
            }
            if (numLen > 0)
            {
                // snprintf returns the full length even when it had to cut the text, so one number
                // adds at most the 511 characters num really holds.
                int stored = numLen < static_cast<int>(sizeof num) ? numLen : static_cast<int>(sizeof num) - 1;
                for (int i = 0; i < stored; ++i)
                    out.Put(static_cast<unsigned char>(num[i]));
            }
        }
    }
    *out.pos = 0;
    return static_cast<int>(out.pos - dst);
}
}  // namespace

// --- cStr ------------------------------------------------------------------

cStr::cStr(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(m_str, SIZE, format, args);
    va_end(args);
}

// Replaces the contents. The arguments must not point into this string's own buffer, because
// vsnprintf would be reading it while writing it.
char* cStr::Set(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(m_str, SIZE, format, args);
    va_end(args);
    return m_str;
}

void cStr::Append(const char* format, ...)
{
    if (format == nullptr)
        return;
    int len = cStrLength(m_str);
    va_list args;
    va_start(args, format);
    // Formats over the old terminator, with the space that is left. On a full string that is one
    // slot, so the text stays as it was. As with Set, the arguments must not point into this
    // string.
    FormatV(m_str + len, SIZE - len, format, args);
    va_end(args);
}

// --- cStrW ----------------------------------------------------------------

void cStrW::Read(cInStream& stream)
{
    // The stream holds a 16-bit character count followed by that many 16-bit characters.
    unsigned length = 0;
    stream.Read(length, 16, true);
    unsigned kept = 0;
    for (unsigned i = 0; i < length; ++i)
    {
        // Past the end every read gives 0; a corrupt length need not be
        // walked to its end.
        if (stream.HasOverrun())
            break;
        unsigned c = 0;
        stream.Read(c, 16, false);
        // Characters beyond the buffer are still read but dropped, so the stream ends up behind
        // the whole string and what follows it is read from the right place.
        if (kept < SIZE - 1)
            m_str[kept++] = static_cast<char16_t>(c);
    }
    m_str[kept] = 0;
}

// --- free functions --------------------------------------------------------

int cStrLength(const char* s)
{
    return s == nullptr ? 0 : static_cast<int>(std::strlen(s));
}

int cStrLength(const char16_t* s)
{
    if (s == nullptr)
        return 0;
    int n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

void cStrCopy(char* dst, const char* src) { CopyUnbounded(dst, src); }
void cStrCopy(char16_t* dst, const char16_t* src) { CopyUnbounded(dst, src); }
void cStrCopy(char* dst, const char16_t* src) { CopyUnbounded(dst, src); }
void cStrCopy(char16_t* dst, const char* src) { CopyUnbounded(dst, src); }

// For these four n counts characters of dst, not bytes, so a char16_t buffer must not be passed
// with its sizeof.
void cStrCopy(char* dst, const char* src, int n) { CopyBounded(dst, src, n); }
void cStrCopy(char16_t* dst, const char16_t* src, int n) { CopyBounded(dst, src, n); }
void cStrCopy(char* dst, const char16_t* src, int n) { CopyBounded(dst, src, n); }
void cStrCopy(char16_t* dst, const char* src, int n) { CopyBounded(dst, src, n); }

void cStrCat(char* dst, const char* src, int capacity) { Cat(dst, src, capacity); }
void cStrCat(char16_t* dst, const char16_t* src, int capacity) { Cat(dst, src, capacity); }

int cStrCompare(const char* a, const char* b, bool ignoreCase) { return Compare(a, b, ignoreCase); }
int cStrCompare(const char16_t* a, const char16_t* b, bool ignoreCase) { return Compare(a, b, ignoreCase); }

int cStrNCompare(const char* a, const char* b, int n, bool ignoreCase) { return NCompare(a, b, n, ignoreCase); }
int cStrNCompare(const char16_t* a, const char16_t* b, int n, bool ignoreCase)
{
    return NCompare(a, b, n, ignoreCase);
}

// Unlike cStrCompare this does not test for null: both strings must exist.
int stricmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned ca = Fold(*a), cb = Fold(*b);
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

const char16_t* cStrChr(const char16_t* s, int c)
{
    if (s == nullptr)
        return nullptr;
    const char16_t want = static_cast<char16_t>(static_cast<unsigned>(c) & 0xFFFFu);
    for (;; ++s)
    {
        // Tested before the end of the string, so searching for 0 finds the terminator rather than
        // returning null.
        if (*s == want)
            return s;
        if (*s == 0)
            return nullptr;
    }
}

char16_t* cStrChr(char16_t* s, int c)
{
    // Casting const away is sound because the result points into s, which the caller passed as
    // writable.
    return const_cast<char16_t*>(cStrChr(static_cast<const char16_t*>(s), c));
}

int cStrFormat(char* dst, int capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FormatV(dst, capacity, format, args);
    va_end(args);
    return n;
}

int cStrFormat(char16_t* dst, int capacity, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FormatWideV(dst, capacity, format, args);
    va_end(args);
    return n;
}

// capacity is the size of the whole buffer, as for cStrCat. A null format leaves the text already
// there untouched.
void cStrAppend(char* dst, int capacity, const char* format, ...)
{
    if (format == nullptr || capacity < 1)
        return;
    int len = 0;
    while (len < capacity - 1 && dst[len] != 0)
        ++len;
    va_list args;
    va_start(args, format);
    FormatV(dst + len, capacity - len, format, args);
    va_end(args);
}

// Returns the length without the terminator. out needs room for 12 characters: a sign, ten digits
// and the terminator.
int cItoA(int value, char16_t* out)
{
    char16_t digits[10];
    int count = 0;
    // Negated as unsigned, since the smallest int has no positive counterpart: -2147483648 gives
    // the magnitude 2147483648.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // The digits come out lowest first and are reversed below. The body runs at least once, so 0
    // prints as "0".
    do
    {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    int n = 0;
    if (value < 0)
        out[n++] = u'-';
    while (count > 0)
        out[n++] = digits[--count];
    out[n] = 0;
    return n;
}

int cAtoI(const char* s) { return AtoI(s); }
int cAtoI(const char16_t* s) { return AtoI(s); }

float cAtoF(const char16_t* s)
{
    char narrow[255];
    // Numbers are plain ASCII, so narrowing loses nothing; text beyond 254 characters is ignored
    // and a null s reads as empty, giving 0.
    cStrCopy(narrow, s, static_cast<int>(sizeof narrow));
    // Data is written with a decimal point whatever locale the host runs
    // in: read through the "C" locale, never the process's.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return static_cast<float>(c ? strtod_l(narrow, nullptr, c) : std::strtod(narrow, nullptr));
}

// Digits are cut off, not rounded: 2.75 with one decimal gives "2.7". out needs decimals + 13
// characters at most: sign, ten digits, point, decimals and terminator. With decimals of 0 or less
// no point is written.
int cFtoA(float value, char16_t* out, int decimals)
{
    int n = 0;
    if (value < 0.0f)
    {
        out[n++] = u'-';
        value = -value;
    }
    // Saturating: a value beyond 32 bits prints as the largest integer part
    // and NaN as 0 rather than reaching undefined behaviour.
    unsigned whole = cFloatToUInt(value);
    char16_t digits[10];
    int count = 0;
    unsigned m = whole;
    do
    {
        digits[count++] = static_cast<char16_t>(u'0' + m % 10u);
        m /= 10u;
    } while (m != 0);
    while (count > 0)
        out[n++] = digits[--count];
    if (decimals > 0)
    {
        out[n++] = u'.';
        for (int i = 0; i < decimals; ++i)
        {
            // Drops the integer part and moves the next decimal in front of the point: 2.75
            // becomes 7.5 and gives 7, then 5.0 and gives 5.
            value = (value - static_cast<float>(cFloatToUInt(value))) * 10.0f;
            unsigned digit = cFloatToUInt(value);
            // The limit of 9 matters for values beyond 32 bits: the saturated integer part leaves
            // a large remainder, which would otherwise give a character outside '0' to '9'.
            out[n++] = static_cast<char16_t>(u'0' + (digit > 9u ? 9u : digit));
        }
    }
    out[n] = 0;
    return n;
}

// Stores the name without directory and extension: "data/maps/level.one.bin" gives "level.one".
// path must not point into out, whose text is cleared before path is looked at.
cStr* cGetFilename(const char* path, cStr* out)
{
    char* dst = out->Get();
    dst[0] = 0;
    if (IsNullOrEmpty(path))
        return out;
    int len = cStrLength(path);
    int start = len;
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\' && path[start - 1] != ':')
        --start;
    int end = len;
    // Searches backwards for the last dot and stops at the start of the name, so a dot in a
    // directory name is not taken for an extension. A name such as ".cfg" comes out empty.
    for (int i = len; i > start; --i)
    {
        if (path[i - 1] == '.')
        {
            end = i - 1;
            break;
        }
    }
    int keep = end - start;
    if (keep > cStr::SIZE - 1)
        keep = cStr::SIZE - 1;
    std::memcpy(dst, path + start, static_cast<size_t>(keep));
    dst[keep] = 0;
    return out;
}

// Reverses the four bytes, 0x11223344 becoming 0x44332211; the casts keep the bit pattern of
// negative values.
int cSwapEndianess(int value)
{
    return static_cast<int>(__builtin_bswap32(static_cast<uint32_t>(value)));
}

unsigned int cSwapEndianess(unsigned int value)
{
    return __builtin_bswap32(value);
}

// Accepts two stored forms: a nested block holding a length and the text, or a plain array of SIZE
// bytes. Which one it is shows in the word at the next 4-byte boundary, so that word is read ahead
// first. False means the data was broken or short; the string is terminated either way.
bool cStr::Read(cReadBlock& block)
{
    cFile& file = block.GetFile();
    const uint32_t start = file.GetCurrentPos();
    // Rounds up to a multiple of 4: 5 becomes 8, while 8 stays 8.
    const uint32_t aligned = (start + 3u) & ~3u;
    file.SetCurrentPos(aligned);
    // The word looked at lies inside the block, or it is no string block.
    uint8_t head[4] = {0, 0, 0, 0};
    const bool haveHead = uint64_t(aligned - start) + 4 <= block.GetRemaining() && file.ReadBytes(head, 4) == 4;
    // The look ahead must leave no trace, because both forms are read from the original position.
    file.SetCurrentPos(start);

    if (haveHead && cLoadBE32(head) == 0xBBBBBBBBu)
    {
        cReadBlock strBlock(file, 1, false);
        uint32_t length = 0;
        if (!strBlock.IsValid() || !strBlock.Read(length))
        {
            m_str[0] = 0;
            strBlock.Skip();
            return false;
        }
        const unsigned remaining = strBlock.GetRemaining();
        unsigned want = length < static_cast<uint32_t>(SIZE - 1) ? length : SIZE - 1;
        // A length larger than the block marks the data as broken, yet the text that is there is
        // still kept. A string merely too long for the buffer is cut and still counts as read
        // correctly.
        bool ok = length <= remaining;
        if (want > remaining)
            want = remaining;
        const unsigned got = file.ReadBytes(m_str, want);
        m_str[got] = 0;
        if (got != want)
            ok = false;
        // Text that was not copied is passed over, so that it is not taken for the data behind the
        // block.
        if (length > want)
            strBlock.Skip();
        return ok;
    }

    // The fixed form never takes bytes past the block that holds it.
    const unsigned got = block.ReadBytes(m_str, SIZE);
    // A full array loses its last byte to the terminator, as the stored bytes need not contain
    // one; a short read is terminated right after the bytes that came.
    m_str[got < static_cast<unsigned>(SIZE) ? got : SIZE - 1] = 0;
    return got == static_cast<unsigned>(SIZE);
}
