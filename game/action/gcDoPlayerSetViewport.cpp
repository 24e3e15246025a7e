/*
 * Looks up a player and hands it a viewport number once both have passed their checks; the result
 * does not tell success from failure.
 */
#include "game/action/gcDoPlayerSetViewport.h"

#include "core/cSaturate.h"
#include "game/entity/gcPlayer.h"
#include "game/ui/gcViewport.h"

C_REFLECTED_TYPE(gcDoPlayerSetViewport, "Player Set Viewport", 0xA8, &gcDoPlayerSetViewport::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoPlayerSetViewport::s_members[] = {
    gcNodeField<&gcDoPlayerSetViewport::m_player>(),
    gcNodeField<&gcDoPlayerSetViewport::m_viewport>(),
};
constinit const gcNodeDescription gcDoPlayerSetViewport::s_frame = gcNodeDescribe(gcNodeVersions(4, 4), s_members);
GC_NODE_FRAME_DEFINE(gcDoPlayerSetViewport, gcAction)

float gcDoPlayerSetViewport::Evaluate() const
{
    gcPlayer* player = gcPlayer::Get(cFloatToInt(m_player.Evaluate()));
    if (!player)
        return 0.0f;
    const int32_t viewport = cFloatToInt(m_viewport.Evaluate());
    // The player is handed only numbers from 0 to kNumViewports - 1. With five viewports, 4 passes
    // and 5 leaves the old viewport in place.
    if (viewport < 0 || viewport >= gcViewport::kNumViewports)
        return 0.0f;
    player->SetViewport(viewport);
    return 0.0f;
}
