#pragma once
// A named number that scripts read, stored in a file of its own
// ("Constants", "k").
#include "core/cObject.h"

class gcConstant : public cObject
{
    C_REFLECTED_CLASS(gcConstant, cObject)
public:
    explicit gcConstant(cBase* owner = nullptr) : cObject(owner) {}

    // A block of version 1: the object part, then the value (a raw float).
    // Another version, or a rejected object part, is skipped and the read
    // fails with the value as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part and the value of a source constant.
    void AssignCopy(const cBase* source) override;

    float GetValue() const { return m_fValue; }

private:
    float m_fValue = 0.0f;
};
