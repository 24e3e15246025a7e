#pragma once
// The base of the stored DSP effects (reverbs and filters) that rooms and
// mixer buses name by handle.
#include "core/cObject.h"

class eSoundDSP : public cObject
{
    C_REFLECTED_CLASS(eSoundDSP, cObject)
public:
    explicit eSoundDSP(cBase* owner = nullptr) : cObject(owner) {}
    ~eSoundDSP() override = default;

    // The cObject part.
    void AssignCopy(const cBase* source) override;
};
