#include "game/entity/gcSubGeomController.h"

#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGeomConfig.h"

C_REFLECTED_TYPE(gcSubGeomController, "Sub Geom Controller", 0x1D5, nullptr, nullptr, nullptr, 0)

void gcSubGeomController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcSubGeomController::Type()))
        return;
    const gcSubGeomController* other = static_cast<const gcSubGeomController*>(source);
    m_fFade = other->m_fFade;
    m_fFadeTarget = other->m_fFadeTarget;
    m_fFadeRate = other->m_fFadeRate;
}

void gcSubGeomController::CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityGeomConfig* config,
                                                 eDynamicGeom* geom, gcSubGeomController** slot)
{
    gcSubGeomController* held = *slot;
    if (!held || held->m_pConfig != config || held->m_pGeom != geom)
    {
        delete held;
        *slot = nullptr;
        const cType* type = config && config->HasController() ? config->GetControllerType() : nullptr;
        cBase* made = type ? type->New(pool, entity) : nullptr;
        if (made && !made->IsA(gcSubGeomController::Type()))
        {
            delete made;
            made = nullptr;
        }
        if (!made)
            return;
        held = static_cast<gcSubGeomController*>(made);
        held->m_pConfig = config;
        held->m_pGeom = geom;
        *slot = held;
    }
    held->Reset(pool, true);
}
