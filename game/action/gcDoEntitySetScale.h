#pragma once
// Scales an entity's model by one factor on all three axes or on a chosen
// subset: the geometry keeps the factor and which axes it applies to, and
// is listed as changed for drawing.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntitySetScale : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetScale, gcAction)
    GC_NODE_FRAME(gcDoEntitySetScale)
public:
    // The geometry's scale-axis bits.
    static constexpr unsigned kAxisX = 0x20;
    static constexpr unsigned kAxisY = 0x40;
    static constexpr unsigned kAxisZ = 0x80;
    static constexpr unsigned kAxesAll = kAxisX | kAxisY | kAxisZ;

    explicit gcDoEntitySetScale(cBase* owner = nullptr) : gcAction(owner), m_entity(this), m_scale(this) {}

    // 1 when a locally controlled entity with a model was scaled; 0 without.
    float Evaluate() const override;

    // The axis bits of m_nAxes: 0 all, 1 X, 2 Y, 3 Z, 4 X and Y, 5 Y and Z,
    // 6 X and Z; any other value all three.
    static unsigned AxisBits(int32_t axes);

    gcDesiredEntity m_entity;
    // At least 0.00001 (an empty operand, NaN and the infinities give that).
    gcDesiredValue m_scale;
    int32_t m_nAxes = 0;
};
