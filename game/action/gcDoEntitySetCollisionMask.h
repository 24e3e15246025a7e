#pragma once
// Sets one mask word of an entity's current physics controller: its
// collision mask, its ignore mask or a simulated biped's support mask,
// from a fixed value or copied from the same word of another entity. Who
// controls the entity is not tested.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class ePhysicsController;

class gcDoEntitySetCollisionMask : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetCollisionMask, gcAction)
    GC_NODE_FRAME(gcDoEntitySetCollisionMask)
public:
    // Which word; any other kind is the collision mask.
    enum : int32_t
    {
        kKindCollision = 0,
        kKindIgnore = 1,
        kKindSupport = 2,
    };

    explicit gcDoEntitySetCollisionMask(cBase* owner = nullptr);

    // 1 when the mask was set; 0 when an entity, its primary controller, its
    // physics controller or (support masks) a simulated biped is missing.
    float Evaluate() const override;

    uint32_t m_nMask = 0;
    // 0: m_nMask; any other value: copied from m_copyFrom.
    int32_t m_nMaskSource = 0;
    gcDesiredEntity m_entity;
    gcDesiredEntity m_copyFrom;
    int32_t m_nMaskKind = kKindCollision;

private:
    // The current physics controller of an entity with a primary controller.
    static ePhysicsController* PhysicsOf(const gcDesiredEntity& reference);
};
