#pragma once
// A small tokenizer over wide text. The text is not owned.

class cParserW
{
public:
    explicit cParserW(const char16_t* text = nullptr) : m_pos(text) {}

    const char16_t* GetPosition() const { return m_pos; }
    void SetPosition(const char16_t* pos) { m_pos = pos; }

    // Skips separators, then moves past the next delimiter and returns it;
    // 0 (position left after the separators) when the text ends first.
    char16_t NextAny(const char16_t* delimiters, const char16_t* separators);
    // Skips separators, then copies text up to the next delimiter or the end
    // into out (at most capacity - 1 characters kept, always terminated).
    // Stops on the delimiter and returns it, or returns 0 at the end.
    char16_t ValueAny(char16_t* out, int capacity, const char16_t* delimiters, const char16_t* separators);

private:
    const char16_t* m_pos;
};
