#pragma once
// A named number that scripts read and set, stored in a file of its own
// ("External Variables", "ekv"). Its current value is part of the game's
// replicated state. Its group is made only by factories that ask for such
// groups (the game).
#include "core/cObject.h"

class gcExternalVariable : public cObject
{
    C_REFLECTED_CLASS(gcExternalVariable, cObject)
public:
    explicit gcExternalVariable(cBase* owner = nullptr) : cObject(owner) {}

    // A block of version 1: the object part, then the value (a raw float).
    // Another version, or a rejected object part, is skipped and the read
    // fails with the value as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part and the value of a source variable.
    void AssignCopy(const cBase* source) override;

    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

private:
    float m_fValue = 0.0f;
};
