#include "game/entity/gcLightController.h"

C_REFLECTED_TYPE(gcLightController, "Light Controller", 0x29F, &gcLightController::New, nullptr, nullptr, 0)

void gcLightController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcLightController::Type()))
        return;
    gcSubGeomController::AssignCopy(source);
    m_lightGroup = static_cast<const gcLightController*>(source)->m_lightGroup;
}
