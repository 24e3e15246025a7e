#include "engine/controller/eSimulatedControllerTemplate.h"

#include "engine/controller/eSimulatedController.h"

C_REFLECTED_TYPE(eSimulatedControllerTemplate, "Rigid Body Controller Template", 0x231, &eSimulatedControllerTemplate::New, nullptr, nullptr, 0)

const cType* eSimulatedControllerTemplate::GetInstanceType() const
{
    return eSimulatedController::Type();
}

bool eSimulatedControllerTemplate::Read(cFile& file, cMemPool*)
{
    return ePhysicsSkipBlock(file);
}
