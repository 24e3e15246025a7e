#pragma once
// Sets one of the four material variables (x, y, z, w) that an entity's
// model's materials read. Only a changed value marks the geometry's
// material variables for update.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntitySetMaterialVariable : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetMaterialVariable, gcAction)
    GC_NODE_FRAME(gcDoEntitySetMaterialVariable)
public:
    static constexpr int kNumVariables = 4;

    explicit gcDoEntitySetMaterialVariable(cBase* owner = nullptr) : gcAction(owner), m_entity(this), m_value(this) {}

    // 1 once a locally controlled entity with a model is found, also when
    // the index is outside 0-3 or the value is already stored; 0 without.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    gcDesiredValue m_value;
    int32_t m_nIndex = 0;
};
