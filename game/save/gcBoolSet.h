#pragma once
// A named set of flags: one bool per entry of its enumeration, false by
// default.
#include "core/cArray.h"
#include "game/save/gcNamedSet.h"

class gcBoolSet : public gcNamedSet
{
    C_REFLECTED_CLASS(gcBoolSet, gcNamedSet)
public:
    explicit gcBoolSet(cBase* owner = nullptr) : gcNamedSet(owner) {}

    // The stored form (see gcNamedSet), each value a byte, true when not 0.
    bool Read(cFile& file, cMemPool* pool) override;
    // The enumeration and the values of another bool set.
    void AssignCopy(const cBase* source) override;
    void SetSize(int n) override { m_values.SetSize(n < 0 ? 0 : n, false); }
    int GetSize() const override { return m_values.GetSize(); }

    bool Get(int i) const { return m_values[i]; }
    void Set(int i, bool value) { m_values[i] = value; }

private:
    cArray<bool> m_values;
};
