#pragma once
// The settings of one support (wheel) of a ground vehicle. Only the type and
// the defaults are here so far: Read passes over the stored block and
// answers false.
#include "core/cBase.h"

class eGroundVehicleSupportConfig : public cBase
{
    C_REFLECTED_CLASS(eGroundVehicleSupportConfig, cBase)
public:
    explicit eGroundVehicleSupportConfig(cBase* owner = nullptr) : cBase(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}

    // Whether the support's wheel is placed by the mesh's animation.
    bool UsesMeshAnimation() const { return false; }
};
