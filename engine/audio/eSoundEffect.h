#pragma once
// A stored sound effect; rooms name their ambience by handle.
#include "core/cObject.h"

class eSoundEffect : public cObject
{
    C_REFLECTED_CLASS(eSoundEffect, cObject)
public:
    explicit eSoundEffect(cBase* owner = nullptr) : cObject(owner) {}
    ~eSoundEffect() override = default;

    // The cObject part.
    void AssignCopy(const cBase* source) override;
};
