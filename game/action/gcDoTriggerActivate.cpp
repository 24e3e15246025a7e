/*
 * Applies one on/off flag to triggers found either through the stored reference or by scanning the
 * map and its region slots. Evaluate checks authority and picks the way; ActivateMasked scans the
 * trigger group of a single factory.
 */
#include "game/action/gcDoTriggerActivate.h"

#include "core/cGroup.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoTriggerActivate, "Trigger Activate", 0xFB, &gcDoTriggerActivate::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoTriggerActivate::s_members[] = {
    gcNodeField<&gcDoTriggerActivate::m_trigger>(),
    gcNodeField<&gcDoTriggerActivate::m_bActivate>(),
    gcNodeField<&gcDoTriggerActivate::m_nMask>(2),
    gcNodeField<&gcDoTriggerActivate::m_nSelectionMode>(2),
};
constinit const gcNodeDescription gcDoTriggerActivate::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoTriggerActivate, gcAction)

void gcDoTriggerActivate::ActivateMasked(const cFactory* factory) const
{
    // Accepts null, so Evaluate can pass a region slot's result without testing it.
    const cGroup* group = factory ? factory->FindGroup(gcTrigger::Type()) : nullptr;
    if (!group)
        return;
    const uint32_t mask = m_nMask;
    const bool on = m_bActivate;
    group->ForEach<gcTrigger>([mask, on](gcTrigger* trigger) {
        // One common bit is enough: 0x6 and 0x3 share 0x2 and match, 0x6 and 0x1 do not. An action
        // mask of 0, the initial value, matches no trigger.
        if ((trigger->GetGroupMask() & mask) != 0)
            trigger->Activate(on);
    });
}

float gcDoTriggerActivate::Evaluate() const
{
    if (!gcNetGame::HasFullAuthority())
        return 0.0f;
    // Any other mode uses the reference, as does a version-1 block, which stores no mode and
    // leaves the initial 0.
    if (m_nSelectionMode == kSelectByMask)
    {
        const gcMap* map = gcMap::s_pMap;
        if (!map)
            return 0.0f;
        ActivateMasked(map);
        for (int slot = 0; slot < 2; ++slot)
            ActivateMasked(map->GetLoadedRegion(slot));
        return 1.0f;
    }
    gcTrigger* trigger = m_trigger.Get(true);
    if (!trigger)
        return 0.0f;
    trigger->Activate(m_bActivate);
    return 1.0f;
}
