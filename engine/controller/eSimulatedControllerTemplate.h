#pragma once
// The template of the simulated (rigid-body) controller.
// Its own stored part is not read yet: Read passes over the block and
// answers false.
#include "engine/controller/ePhysicsControllerTemplate.h"

class eSimulatedControllerTemplate : public ePhysicsControllerTemplate
{
    C_REFLECTED_CLASS(eSimulatedControllerTemplate, ePhysicsControllerTemplate)
public:
    explicit eSimulatedControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
    bool Read(cFile& file, cMemPool* pool) override;
};
