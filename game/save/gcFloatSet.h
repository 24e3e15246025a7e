#pragma once
// A named set of floats: one value per entry of its enumeration, 0.0 by
// default. UI templates keep their variable sets as float sets; the game
// settings define the float variables of profiles and save games with them.
#include "core/cArray.h"
#include "game/save/gcNamedSet.h"

class gcFloatSet : public gcNamedSet
{
    C_REFLECTED_CLASS(gcFloatSet, gcNamedSet)
public:
    explicit gcFloatSet(cBase* owner = nullptr) : gcNamedSet(owner) {}

    // The stored form (see gcNamedSet), each value a 4-byte float.
    bool Read(cFile& file, cMemPool* pool) override;
    // The enumeration and the values of another float set.
    void AssignCopy(const cBase* source) override;
    void SetSize(int n) override { m_values.SetSize(n < 0 ? 0 : n, 0.0f); }
    int GetSize() const override { return m_values.GetSize(); }

    float Get(int i) const { return m_values[i]; }
    void Set(int i, float value) { m_values[i] = value; }
    const cArray<float>& GetValues() const { return m_values; }

private:
    cArray<float> m_values;
};
