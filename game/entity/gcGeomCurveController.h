#pragma once
// The controller of a beam sub-geometry (an eGeomCurve): the fade of every
// sub-geometry controller and the beam's target, a node of another entity's
// model or a point, replicated in a target group of its own.
#include "core/cHandle.h"
#include "game/entity/gcSubGeomController.h"

#include <cstdint>

class ePoint;

// The target of a beam or particle-system controller.
struct gcSubGeomTarget
{
    // What the target is.
    static constexpr int16_t kEntityNode = 0;
    static constexpr int16_t kPoint = 1;

    cHandleT<ePoint> m_point;
    cHandleT<gcEntity> m_entity;
    int16_t m_nKind = kEntityNode;
    // The node on the target entity's model; -1 when none was found.
    int16_t m_nNode = -1;
};

class gcGeomCurveController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcGeomCurveController, gcSubGeomController)
public:
    explicit gcGeomCurveController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, the target and its replication record of another controller.
    void AssignCopy(const cBase* source) override;

    const gcSubGeomTarget& GetTarget() const { return m_target; }
    gcSubGeomTarget& GetTarget() { return m_target; }

private:
    gcSubGeomTarget m_target;
    gcReplicationGroup m_targetGroup;
};
