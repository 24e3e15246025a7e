#include "engine/render/eCameraEffectMgr.h"

void eCameraEffectMgr::Reset()
{
    for (eSlot& slot : m_slots)
        slot.m_bActive = false;
}

int eCameraEffectMgr::AddDrawInfos(eDrawContext&, const eCamera&) const
{
    int active = 0;
    for (const eSlot& slot : m_slots)
    {
        if (slot.m_bActive && slot.m_effect.cHandle::Get())
            ++active;
    }
    return active;
}
