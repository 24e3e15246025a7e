#pragma once
// The controller of a child model sub-geometry: the fade of every sub-geometry
// controller and a second replication record, the scale group (the scale
// itself lives on the geometry).
#include "game/entity/gcSubGeomController.h"

class gcDynamicModelController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcDynamicModelController, gcSubGeomController)
public:
    explicit gcDynamicModelController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, then the scale group, of another controller.
    void AssignCopy(const cBase* source) override;

private:
    // Replication record of the model's scale (which lives on the geometry).
    gcReplicationGroup m_scaleGroup;
};
