#pragma once
// Sets or clears the attractor that an entity's controllers share: a node
// of another entity, by name (a name and an index operand build it) or by
// index alone. An entity without a shared controller state is left as it
// is and the action answers 0.
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntitySetAttractor : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetAttractor, gcAction)
    GC_NODE_FRAME(gcDoEntitySetAttractor)
public:
    enum : int32_t
    {
        kSet = 0,
        kClear = 1,
    };

    // Both entity references name nothing until read.
    explicit gcDoEntitySetAttractor(cBase* owner = nullptr);

    // 1 when the action ran (also when the attracting entity is missing);
    // 0 without a locally controlled entity or its shared controller state.
    float Evaluate() const override;

    int32_t m_nAttractorMode = kSet;
    gcDesiredEntity m_entity;
    gcDesiredEntity m_attractor;
    cName m_attractorNode;
    // The node's index, or a suffix to the name.
    gcDesiredValue m_attractorNodeIndex;
};
