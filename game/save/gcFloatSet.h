#pragma once
// A named set of floats: one value per entry of its enumeration, 0.0 by
// default. UI templates keep their variable sets as float sets.
#include "core/cArray.h"
#include "game/save/gcNamedSet.h"

class gcFloatSet : public gcNamedSet
{
    C_REFLECTED_CLASS(gcFloatSet, gcNamedSet)
public:
    explicit gcFloatSet(cBase* owner = nullptr) : gcNamedSet(owner) {}

    // The set's block (version 1): the named-set block, a u32 count and that
    // many floats; then Reset, which sizes the values to the enumeration. A
    // block or named-set block of another version is skipped whole and the
    // read fails with the values untouched; so does a count the block cannot
    // hold (or storage the pool cannot supply) and data that ends early.
    bool Read(cFile& file, cMemPool* pool) override;
    // The enumeration and the values of another float set.
    void AssignCopy(const cBase* source) override;
    void SetSize(int n) override { m_values.SetSize(n < 0 ? 0 : n, 0.0f); }
    int GetSize() const override { return m_values.GetSize(); }

    float Get(int i) const { return m_values[i]; }
    void Set(int i, float value) { m_values[i] = value; }

private:
    cArray<float> m_values;
};
