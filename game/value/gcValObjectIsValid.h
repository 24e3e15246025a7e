#pragma once
// The script test of whether an object reference finds an object: 1.0 when
// the slot holds a reference (any kind) that resolves, else 0.0.
//
// Stored form: class-block version 1 only; the reference as a polymorphic
// object (a stored object that is not a reference is passed over and the
// slot stays empty).
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValObjectIsValid : public gcValue
{
    C_REFLECTED_CLASS(gcValObjectIsValid, gcValue)
    GC_NODE_FRAME(gcValObjectIsValid)
public:
    explicit gcValObjectIsValid(cBase* owner = nullptr) : gcValue(owner), m_object(this) {}

    float Evaluate() const override;

    // Takes the reference (null: none), owned by this value.
    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }
    gcDesiredObject* GetObject() const { return m_object.Get(); }

private:
    cBasePtrT<gcDesiredObject> m_object;
};
