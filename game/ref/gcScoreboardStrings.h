#pragma once
// A string value on a scoreboard row's text: selector 0 the name in the row
// of the user the operand numbers, 1 the name in row number operand. The
// rows are the network layer's one table; the scoreboard reference only
// decides whether anything is written (nothing without a scoreboard, an
// unknown selector or a row).
//
// Stored form: a block of version 1 holding the string-value block, the
// selector (signed 32 bits), the scoreboard reference in its own form and
// the index operand's block.
#include "game/ref/gcDesiredScoreboard.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"

class gcScoreboardStrings : public gcStringValue
{
    C_REFLECTED_CLASS(gcScoreboardStrings, gcStringValue)
public:
    static constexpr int32_t kUserRowName = 0;
    static constexpr int32_t kRowName = 1;

    explicit gcScoreboardStrings(cBase* owner = nullptr) : gcStringValue(owner), m_scoreboard(this), m_index(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the reference and the operand.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Appends "Scoreboard[reference][operand].???" (the reference's text
    // left out when it holds a relationship).
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;

    gcDesiredScoreboard& GetScoreboard() { return m_scoreboard; }
    gcDesiredValue& GetIndex() { return m_index; }
    int32_t m_selector = kUserRowName;

private:
    gcDesiredScoreboard m_scoreboard;
    gcDesiredValue m_index;
};
