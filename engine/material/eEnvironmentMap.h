#pragma once
// A placed environment map; rooms name theirs by handle.
#include "core/cObject.h"

class alignas(16) eEnvironmentMap : public cObject
{
    C_REFLECTED_CLASS(eEnvironmentMap, cObject)
public:
    explicit eEnvironmentMap(cBase* owner = nullptr) : cObject(owner) {}
    ~eEnvironmentMap() override = default;

    // The cObject part.
    void AssignCopy(const cBase* source) override;
};
