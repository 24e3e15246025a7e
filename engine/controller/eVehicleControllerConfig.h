#pragma once
// What the vehicle controller configs share: one level of stored block and
// no field of its own.
#include "engine/controller/eSimulatedControllerConfig.h"

class eVehicleControllerConfig : public eSimulatedControllerConfig
{
    C_REFLECTED_CLASS(eVehicleControllerConfig, eSimulatedControllerConfig)
public:
    static constexpr unsigned kVersion = 1;

    explicit eVehicleControllerConfig(cBase* owner = nullptr) : eSimulatedControllerConfig(owner) {}

    // Version 1 holding the simulated config's block. Any other version or a
    // failing inner block passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
};
