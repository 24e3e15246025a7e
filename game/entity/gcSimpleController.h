#pragma once
// The simplest primary controller: it moves its entity by the shared motion
// integration alone (the animation's root motion along the desired
// direction of travel, the turn toward the desired orientation and path
// following), with no physics body, and replicates only the default
// movement record.
#include "game/entity/gcEntityController.h"

class gcSimpleController : public gcEntityController
{
    C_REFLECTED_CLASS(gcSimpleController, gcEntityController)
public:
    explicit gcSimpleController(cBase* owner = nullptr) : gcEntityController(owner) {}

    // The stored form: a block of version 1 that holds the controller's own
    // block. Another version or an unreadable name skips the block and
    // fails with the controller unchanged.
    bool Read(cFile& file, cMemPool* pool) override;

    // Steps the speed scales, builds the new pose from the root motion, eases
    // its height toward a followed path that asks for it, keeps the present
    // position bit for bit for a move too small to count, and applies the
    // pose. A step of 0 ticks or less does nothing.
    void Move(cTimeValue step) override;

    // The share of the pose's height kept when it eases toward the followed
    // path's height.
    static constexpr float kPathHeightKeep = 0.85f;
    // A move whose square is at most this keeps the present position.
    static constexpr float kStillMoveSquared = 1e-8f;
};

class gcSimpleControllerTemplate : public gcEntityControllerTemplate
{
    C_REFLECTED_CLASS(gcSimpleControllerTemplate, gcEntityControllerTemplate)
public:
    explicit gcSimpleControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}

    // The stored form: a block of version 1 that holds the base template's
    // block. Another version skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    const cType* GetInstanceType() const override { return gcSimpleController::Type(); }
};
