#pragma once
// The template of the air vehicle controller: one air config per shape and
// no field of its own.
#include "engine/controller/eVehicleControllerTemplate.h"

class eAirVehicleControllerTemplate : public eVehicleControllerTemplate
{
    C_REFLECTED_CLASS(eAirVehicleControllerTemplate, eVehicleControllerTemplate)
public:
    static constexpr unsigned kVersion = 1;

    explicit eAirVehicleControllerTemplate(cBase* owner = nullptr) : eVehicleControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
    // Version 1 holding the vehicle template's block. Any other version or a
    // failing inner block passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
};
