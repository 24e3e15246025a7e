#pragma once
// The script test of whether two object references find the same object:
// 1.0 when both give the same object, also when both give nothing (an
// empty slot gives nothing); 0.0 otherwise.
//
// Stored form: class-block version 3 only; the first and the second
// reference, each polymorphic as for Object Is Valid.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValObjectCompare : public gcValue
{
    C_REFLECTED_CLASS(gcValObjectCompare, gcValue)
    GC_NODE_FRAME(gcValObjectCompare)
public:
    explicit gcValObjectCompare(cBase* owner = nullptr) : gcValue(owner), m_first(this), m_second(this) {}

    float Evaluate() const override;

    void SetFirst(gcDesiredObject* object) { gcNodeFrame::Take(m_first, object, this); }
    void SetSecond(gcDesiredObject* object) { gcNodeFrame::Take(m_second, object, this); }
    gcDesiredObject* GetFirst() const { return m_first.Get(); }
    gcDesiredObject* GetSecond() const { return m_second.Get(); }

private:
    cBasePtrT<gcDesiredObject> m_first;
    cBasePtrT<gcDesiredObject> m_second;
};
