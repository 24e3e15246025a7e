#pragma once
// The script value of an enumeration entry's index (the low 16 bits of its
// sub-handle), so that scripts can compute with and compare enumeration
// values. -1.0 when nothing is named, the enumeration is gone, the index
// expression leads outside the enumeration or the entry no longer exists
// (0.0 is the first entry).
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEnumerationEntry : public gcValue
{
    C_REFLECTED_CLASS(gcValEnumerationEntry, gcValue)
    GC_NODE_FRAME(gcValEnumerationEntry)
public:
    explicit gcValEnumerationEntry(cBase* owner = nullptr) : gcValue(owner), m_entry(this) {}

    float Evaluate() const override;

    gcDesiredEnumerationEntry& GetEntry() { return m_entry; }

private:
    gcDesiredEnumerationEntry m_entry;
};
