#pragma once
// The template of the ground vehicle controller.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eVehicleControllerTemplate.h"

class eGroundVehicleControllerTemplate : public eVehicleControllerTemplate
{
    C_REFLECTED_CLASS(eGroundVehicleControllerTemplate, eVehicleControllerTemplate)
public:
    explicit eGroundVehicleControllerTemplate(cBase* owner = nullptr) : eVehicleControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
};
