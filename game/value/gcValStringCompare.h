#pragma once
// The script value that compares two texts as 8-bit text (the low byte of
// each character, at most kMaxCompared characters), unsigned codes, first
// before second. With equality (the default): 1.0 when equal, else 0.0.
// Without: the comparison's sign (-1, 0, 1), or with ignore case (letters
// A-Z as a-z) the difference of the first differing codes, first minus
// second. An empty slot gives the empty text.
#include "core/cBasePtr.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValStringCompare : public gcValue
{
    C_REFLECTED_CLASS(gcValStringCompare, gcValue)
    GC_NODE_FRAME(gcValStringCompare)
public:
    static constexpr int kMaxCompared = 255;

    explicit gcValStringCompare(cBase* owner = nullptr) : gcValue(owner), m_first(this), m_second(this) {}

    float Evaluate() const override;

    bool IgnoresCase() const { return m_bIgnoreCase; }
    bool TestsEquality() const { return m_bEquality; }

private:
    cBasePtrT<gcStringValue> m_first;
    cBasePtrT<gcStringValue> m_second;
    bool m_bIgnoreCase = true;
    // Read from version-2 blocks; a version-1 compare tests equality.
    bool m_bEquality = true;
};
