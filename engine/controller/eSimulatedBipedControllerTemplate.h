#pragma once
// The template of the biped controller.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eSimulatedControllerTemplate.h"

class eSimulatedBipedControllerTemplate : public eSimulatedControllerTemplate
{
    C_REFLECTED_CLASS(eSimulatedBipedControllerTemplate, eSimulatedControllerTemplate)
public:
    explicit eSimulatedBipedControllerTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
};
