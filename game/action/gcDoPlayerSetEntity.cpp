/*
 * Resolves a player slot and an entity reference and binds the two, on any machine that is not a
 * network client.
 */
#include "game/action/gcDoPlayerSetEntity.h"

#include "core/cSaturate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoPlayerSetEntity, "Player Set Entity", 0xA7, &gcDoPlayerSetEntity::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoPlayerSetEntity::s_members[] = {
    gcNodeField<&gcDoPlayerSetEntity::m_player>(),
    gcNodeField<&gcDoPlayerSetEntity::m_entity>(),
};
constinit const gcNodeDescription gcDoPlayerSetEntity::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoPlayerSetEntity, gcAction)

float gcDoPlayerSetEntity::Evaluate() const
{
    if (gcNetGame::IsClient())
        return 0.0f;
    // An index without a player ends here, before the entity reference is resolved.
    gcPlayer* player = gcPlayer::Get(cFloatToInt(m_player.Evaluate()));
    if (!player)
        return 0.0f;
    // A reference that finds nothing gives an empty handle, which clears the binding and still
    // answers 1.0.
    player->SetEntity(cHandleT<gcEntity>(m_entity.Get(true)));
    return 1.0f;
}
