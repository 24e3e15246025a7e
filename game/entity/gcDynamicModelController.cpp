#include "game/entity/gcDynamicModelController.h"

C_REFLECTED_TYPE(gcDynamicModelController, "DynamicModel Controller", 0xE2, &gcDynamicModelController::New, nullptr,
                 nullptr, 0)

void gcDynamicModelController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcDynamicModelController::Type()))
        return;
    gcSubGeomController::AssignCopy(source);
    m_scaleGroup = static_cast<const gcDynamicModelController*>(source)->m_scaleGroup;
}
