#pragma once
// A stored object that holds one number (constants, external variables).
// Its block, version 1: the object part, then the value as a raw float.
#include "core/cObject.h"
#include "game/script/gcReadBlockOf.h"

template <class Self>
class gcNumberObjectT : public cObject
{
public:
    explicit gcNumberObjectT(cBase* owner = nullptr) : cObject(owner) {}

    // Another version, or a rejected object part, is skipped and the read
    // fails with the value as it was.
    bool Read(cFile& file, cMemPool* pool) override
    {
        return gcReadBlockOf(file, 1, [&](cReadBlock& block) { return cObject::Read(file, pool) && block.Read(m_fValue); });
    }
    // The object part and the value of a source of the same class.
    void AssignCopy(const cBase* source) override
    {
        if (!source || !source->IsA(Self::Type()))
            return;
        cObject::AssignCopy(source);
        m_fValue = static_cast<const gcNumberObjectT*>(source)->m_fValue;
    }

    float GetValue() const { return m_fValue; }

protected:
    float m_fValue = 0.0f;
};
