#pragma once
// Sets a named blend parameter of an entity's model (an entry of a
// blend-node configuration) to a weight, at once or over a time in seconds.
// Records older than version 4 name no parameter: the action then always
// answers 0.
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoEntitySetAnimationBlendWeight : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetAnimationBlendWeight, gcAction)
    GC_NODE_FRAME(gcDoEntitySetAnimationBlendWeight)
public:
    explicit gcDoEntitySetAnimationBlendWeight(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_weight(this), m_time(this)
    {
    }

    // 1 when the weight was set; 0 without a locally controlled entity or
    // when the parameter is not a valid entry of its configuration. The
    // weight is evaluated before the parameter is tested.
    float Evaluate() const override;

    // Declared in walk order; read entity, weight, time, parameter.
    gcDesiredEntity m_entity;
    eAnimationBlendNodeRef m_blendNode;
    gcDesiredValue m_weight;
    // Seconds; 0 or empty sets the weight at once.
    gcDesiredValue m_time;

private:
    static const uint8_t s_walkOrder[];
};
