#pragma once
// The template of the ground vehicle controller: one ground vehicle config
// per shape and no field of its own.
#include "engine/controller/eVehicleControllerTemplate.h"

class eGroundVehicleControllerTemplate : public eVehicleControllerTemplate
{
    C_REFLECTED_CLASS(eGroundVehicleControllerTemplate, eVehicleControllerTemplate)
public:
    static constexpr unsigned kVersion = 1;

    explicit eGroundVehicleControllerTemplate(cBase* owner = nullptr) : eVehicleControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
    // Version 1 holding the vehicle template's block. Any other version or a
    // failing inner block passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
};
