#pragma once
// A ground vehicle controller's per-collider config. So far its supports
// (owned, in support order); the stored part is passed over as its
// parent's is.
#include "core/cBaseArray.h"
#include "engine/controller/eGroundVehicleSupportConfig.h"
#include "engine/controller/eVehicleControllerConfig.h"

class eGroundVehicleControllerConfig : public eVehicleControllerConfig
{
    C_REFLECTED_CLASS(eGroundVehicleControllerConfig, eVehicleControllerConfig)
public:
    explicit eGroundVehicleControllerConfig(cBase* owner = nullptr) : eVehicleControllerConfig(owner) {}

    // The parent's fields and copies of the supports.
    void AssignCopy(const cBase* source) override;

    cBaseArrayT<eGroundVehicleSupportConfig> m_supports{this};
};
