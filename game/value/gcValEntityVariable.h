#pragma once
// The settable script value of an entity's per-instance data, by kind:
//   0  the entity's variable of the entry (0.0 when it has none); a write
//      reaches it when the entry is not replicated or this peer controls
//      the entity
//   1  1.0 when a player controls the entity
//   2-4 the model's material, collision-mask and surface set number; a
//      write (truncated toward zero) changes the set only on an entity this
//      peer controls, and only to one of the sets its skin has
//   5  the play position (0 to 1) of the animation on the model's first
//      layer; 0.0 without one
//   6  1.0 when an ancestor (from the parent up) is controlled by a player
//   7  the entity's player number, -1 for none
//   8  that ancestor's player number, -1 for none
// Other kinds read 0.0; kinds 1 and 5-8 ignore writes.
//
// Stored form: class-block versions 2 and 3; the entity reference, the
// variable's entry, and from version 3 the kind.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValEntityVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValEntityVariable, gcLValue)
    GC_NODE_FRAME(gcValEntityVariable)
public:
    explicit gcValEntityVariable(cBase* owner = nullptr) : gcLValue(owner), m_entity(this), m_variable(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEnumerationEntry& GetVariable() { return m_variable; }
    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }

private:
    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_variable;
    int32_t m_nKind = 0;
};
