#pragma once
// The settable script value of the movement settings that every primary
// controller of an entity shares (its common controller state), chosen by
// a variable number:
//   0-2  desired heading, pitch, roll (world; a write turns in world mode)
//   3-4  move heading and pitch (world)
//   5-6  relative move heading and pitch (read 0.0; a write turns them
//        through the entity's frame into the move heading and pitch)
//   7    turn smoothing (0 to 1)
//   10   root-motion scale target      11  step limit (negative: none)
//   12   scale smoothing               13  the entity's movement time scale
//   14   path look-ahead factor        15  vertical root-motion scale target
//   16-18 relative desired heading, pitch, roll (read 0.0; a write turns
//        in relative mode and recomputes the desired angles)
//   19   face the path (1.0 when set)
// Other numbers (8 and 9 among them) read 0.0 and ignore writes. Angles are
// in degrees; headings wrap by one turn, pitches clamp to +-89.9.
//
// Everything but 13 needs a selected primary controller; writes change
// nothing on an entity another peer controls, and a NaN is never stored.
//
// Stored form: class-block version 2 only; the entity reference, then the
// variable number.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValEntityControllerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValEntityControllerVariable, gcLValue)
    GC_NODE_FRAME(gcValEntityControllerVariable)
public:
    explicit gcValEntityControllerVariable(cBase* owner = nullptr) : gcLValue(owner), m_entity(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    int GetVariable() const { return m_nVariable; }
    void SetVariable(int variable) { m_nVariable = variable; }

    // One correction step toward [-180, 180].
    static float Wrap(float degrees);
    // lo at or below lo, hi at or above hi.
    static float Clamp(float v, float lo, float hi);

private:
    gcDesiredEntity m_entity;
    int32_t m_nVariable = 0;
};
