#pragma once
// The script value of how an entity moves: one component of its velocity
// (world units per second) in world axes or along the entity's own axes,
// its heading or pitch in degrees, or its speed. 0.0 when no entity
// resolves or the component is not one of the table's.
//
// Stored form: class-block version 1 only; the entity reference, the
// component (s32).
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValEntityVelocity : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityVelocity, gcValue)
    GC_NODE_FRAME(gcValEntityVelocity)
public:
    enum eComponent : int32_t
    {
        kWorldX = 0,
        kWorldY = 1,
        kWorldZ = 2,
        kHeading = 3,         // degrees in (-180, 180], 0 along +Y
        kPitch = 4,           // degrees
        kRight = 5,           // along the entity's right axis
        kForward = 6,         // along its forward axis
        kUp = 7,              // along its up axis
        kSpeed = 8,           // the length (the default)
        kHorizontalSpeed = 9, // the length of (x, y)
    };

    explicit gcValEntityVelocity(cBase* owner = nullptr) : gcValue(owner), m_entity(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    int32_t GetComponent() const { return m_nComponent; }
    void SetComponent(int32_t component) { m_nComponent = component; }

private:
    gcDesiredEntity m_entity;
    int32_t m_nComponent = kSpeed;
};
