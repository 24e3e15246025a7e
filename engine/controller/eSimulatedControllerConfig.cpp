#include "engine/controller/eSimulatedControllerConfig.h"

#include "engine/controller/ePhysicsController.h"

C_REFLECTED_TYPE(eSimulatedControllerConfig, "Rigid Body Controller Config", 0x23F, &eSimulatedControllerConfig::New, nullptr, nullptr, 0)

bool eSimulatedControllerConfig::Read(cFile& file, cMemPool*)
{
    return ePhysicsSkipBlock(file);
}
