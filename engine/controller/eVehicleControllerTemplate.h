#pragma once
// What the vehicle controller templates share.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eSimulatedControllerTemplate.h"

class eVehicleControllerTemplate : public eSimulatedControllerTemplate
{
    C_REFLECTED_CLASS(eVehicleControllerTemplate, eSimulatedControllerTemplate)
public:
    explicit eVehicleControllerTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
};
