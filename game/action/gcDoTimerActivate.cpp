/*
 * Forwards the stored activate and restart flags to a timer once the authority test has passed and
 * the reference has resolved.
 */
#include "game/action/gcDoTimerActivate.h"

#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoTimerActivate, "Timer Activate", 0xDF, &gcDoTimerActivate::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoTimerActivate::s_members[] = {
    gcNodeField<&gcDoTimerActivate::m_timer>(),
    gcNodeField<&gcDoTimerActivate::m_bActivate>(),
    gcNodeField<&gcDoTimerActivate::m_bRestart>(),
};
constinit const gcNodeDescription gcDoTimerActivate::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoTimerActivate, gcAction)

float gcDoTimerActivate::Evaluate() const
{
    // Comes first, so a refused peer does not even resolve the reference.
    if (!gcNetGame::HasFullAuthority())
        return 0.0f;
    gcTimer* timer = m_timer.Get(true);
    if (!timer)
        return 0.0f;
    // The restart flag is passed along when stopping too.
    timer->Activate(m_bActivate, m_bRestart);
    return 1.0f;
}
