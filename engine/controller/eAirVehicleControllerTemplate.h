#pragma once
// The template of the air vehicle controller.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eVehicleControllerTemplate.h"

class eAirVehicleControllerTemplate : public eVehicleControllerTemplate
{
    C_REFLECTED_CLASS(eAirVehicleControllerTemplate, eVehicleControllerTemplate)
public:
    explicit eAirVehicleControllerTemplate(cBase* owner = nullptr) : eVehicleControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
};
