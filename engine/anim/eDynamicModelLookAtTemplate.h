#pragma once
// The configuration of a dynamic model's look-at controller. So far only
// its type record.
#include "core/cBase.h"

class eDynamicModelLookAtTemplate : public cBase
{
    C_REFLECTED_CLASS(eDynamicModelLookAtTemplate, cBase)
public:
    explicit eDynamicModelLookAtTemplate(cBase* owner = nullptr) : cBase(owner) {}
    ~eDynamicModelLookAtTemplate() override = default;

    void AssignCopy(const cBase*) override {}
};
