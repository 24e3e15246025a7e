#pragma once
// A number operand of an action or value: an owned expression evaluated on
// demand, or nothing (0.0). Embedded by value in its owner; the empty holder
// keeps the owner that an expression read or copied into it receives.
#include "core/cBasePtr.h"
#include "core/cSaturate.h"
#include "game/script/gcExpression.h"

class cReadBlock;

class gcDesiredValue
{
public:
    explicit gcDesiredValue(cBase* owner = nullptr) : m_value(owner) {}
    gcDesiredValue(const gcDesiredValue&) = delete;
    // Unless both are the same holder: deletes the held expression, then
    // holds a copy of the other's (made in the pool that holds this holder,
    // with this holder's owner), or nothing.
    gcDesiredValue& operator=(const gcDesiredValue& other);

    // The holder's nested block (any version) holding the expression as a
    // polymorphic object; an expression already held is read again when the
    // stored one has its type. A stored object that is not an expression,
    // none, or an expression whose own read rejects its block (it is
    // deleted) leaves the holder empty. False when the data ended or the
    // block is broken.
    bool Read(cReadBlock& block);
    // Passes over the holder's nested block without making anything.
    static bool SkipRead(cReadBlock& block);

    // The expression's value; 0.0 without one.
    float Evaluate() const
    {
        const gcExpression* value = m_value.Get();
        return value ? value->Evaluate() : 0.0f;
    }
    gcExpression* GetValue() const { return m_value.Get(); }
    // Appends the expression's script name, or "0" without one, to out
    // (capacity characters, terminator included).
    void AppendName(char* out, int capacity) const;
    // Moves pair (an owner handle and the sub-handle of one of its entries)
    // by the expression's value truncated toward zero, through the owner's
    // GetSubObjectHandle; the empty pair when the owner does not resolve or
    // names no entry. Without an expression the pair stays as it is.
    template <class Pair>
    void Move(Pair* pair) const
    {
        if (!GetValue())
            return;
        const int offset = cFloatToInt(Evaluate());
        const auto* owner = pair->Get();
        if (owner && static_cast<uint32_t>(pair->GetSubHandle()) != 0)
            *pair = owner->GetSubObjectHandle(pair->GetSubHandle(), offset);
        else
            pair->Empty();
    }
    // Takes value (deleting the one held before) and gives it the holder's
    // owner; null empties the holder.
    void SetValue(gcExpression* value)
    {
        cBase* owner = m_value.GetOwner();
        m_value.Set(value);
        if (value)
            value->SetOwner(owner);
    }
    cBase* GetOwner() const { return m_value.GetOwner(); }

private:
    cBasePtrT<gcExpression> m_value;
};
