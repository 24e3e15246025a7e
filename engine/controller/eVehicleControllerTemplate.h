#pragma once
// What the vehicle controller templates share: one level of stored block
// and no field of its own.
#include "engine/controller/eSimulatedControllerTemplate.h"

class eVehicleControllerTemplate : public eSimulatedControllerTemplate
{
    C_REFLECTED_CLASS(eVehicleControllerTemplate, eSimulatedControllerTemplate)
public:
    static constexpr unsigned kVersion = 1;

    explicit eVehicleControllerTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
    // Version 1 holding the simulated template's block. Any other version or
    // a failing inner block passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
};
