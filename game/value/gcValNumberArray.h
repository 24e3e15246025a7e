#pragma once
// The script value that picks one of its element values by an index value.
#include "core/cBaseArray.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValNumberArray : public gcValue
{
    C_REFLECTED_CLASS(gcValNumberArray, gcValue)
    GC_NODE_FRAME(gcValNumberArray)
public:
    explicit gcValNumberArray(cBase* owner = nullptr) : gcValue(owner), m_index(this), m_elements(this) {}

    // The element the index names (truncated toward zero); 0.0 for an index
    // outside the array or a null element. Only that element is evaluated.
    float Evaluate() const override;

    const gcDesiredValue& GetIndex() const { return m_index; }
    const cBaseArrayT<gcValue>& GetElements() const { return m_elements; }

private:
    // Declared in file order: the elements are freed before the index.
    gcDesiredValue m_index;
    cBaseArrayT<gcValue> m_elements;
};
