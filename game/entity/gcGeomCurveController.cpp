#include "game/entity/gcGeomCurveController.h"

C_REFLECTED_TYPE(gcGeomCurveController, "Geom Curve Controller", 0x1D7, &gcGeomCurveController::New, nullptr, nullptr,
                 0)

void gcGeomCurveController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcGeomCurveController::Type()))
        return;
    gcSubGeomController::AssignCopy(source);
    const gcGeomCurveController* other = static_cast<const gcGeomCurveController*>(source);
    m_target = other->m_target;
    m_targetGroup = other->m_targetGroup;
}
