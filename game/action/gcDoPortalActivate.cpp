/*
 * Passes the stored open or closed state to the portal its reference finds when the action runs.
 */
#include "game/action/gcDoPortalActivate.h"

C_REFLECTED_TYPE(gcDoPortalActivate, "Portal Activate", 0x226, &gcDoPortalActivate::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoPortalActivate::s_members[] = {
    gcNodeField<&gcDoPortalActivate::m_bActivate>(),
    gcNodeField<&gcDoPortalActivate::m_portal>(),
};
constinit const gcNodeDescription gcDoPortalActivate::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoPortalActivate, gcAction)

float gcDoPortalActivate::Evaluate() const
{
    // The reference is resolved anew on each run, and the result does not show whether a portal
    // was found.
    if (ePortal* portal = m_portal.Get(true))
        portal->Activate(m_bActivate);
    return 1.0f;
}
