#pragma once
// The controller of a light sub-geometry: the fade of every sub-geometry
// controller and a second replication record, the light group (the light's
// switch, colour and intensity live in the eLight).
#include "game/entity/gcSubGeomController.h"

class gcLightController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcLightController, gcSubGeomController)
public:
    explicit gcLightController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, then the light group, of another controller.
    void AssignCopy(const cBase* source) override;

private:
    // Replication record of the light's switch, colour and intensity (which
    // live in the eLight).
    gcReplicationGroup m_lightGroup;
};
