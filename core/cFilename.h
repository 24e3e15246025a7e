#pragma once
// A file path of at most 255 characters, built printf-style.

class cFilename
{
public:
    static constexpr int kMaxLength = 255;

    cFilename() { m_path[0] = 0; }
    // Formats into the path; a result longer than 255 characters keeps its
    // first 255; a null format gives the empty path.
    explicit cFilename(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* Get() const { return m_path; }
    operator const char*() const { return m_path; }

private:
    char m_path[kMaxLength + 1];
};
