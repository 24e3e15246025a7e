/*
 * Lets script read which network client an entity belongs to and pass the entity to another
 * client. Evaluate just converts the stored id, while Set works through a chain of refusals and
 * changes nothing until all of them have passed. The new id and its connection handle go to the
 * entity in a single call.
 */
#include "game/value/gcValEntityNetClientId.h"

#include "core/cSaturate.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

#include <cstdint>
#include <limits>

C_REFLECTED_TYPE(gcValEntityNetClientId, "Entity Net Client Id", 0x4E2FFFCE, &gcValEntityNetClientId::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcValEntityNetClientId::s_members[] = {
    gcNodeField<&gcValEntityNetClientId::m_entity>(),
};
constinit const gcNodeDescription gcValEntityNetClientId::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityNetClientId, gcLValue)

float gcValEntityNetClientId::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(false);
    return entity ? static_cast<float>(entity->GetNetClientId()) : 0.0f;
}

void gcValEntityNetClientId::Set(float value)
{
    gcEntity* entity = m_entity.Get(false);
    if (!entity || !entity->IsLocallyControlled())
        return;
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    // Local control alone is not enough: the entity must also carry this peer's own client id.
    if (!socket || entity->GetNetClientId() != gcNetGame::s_nClientId)
        return;
    const int client = cFloatToInt(value);
    if (client == gcNetGame::s_nClientId)
        return;
    // Only a slot of the socket is asked for its connection, and only a
    // client number the entity's id can hold.
    if (client < 0 || client >= socket->GetMaxConnections() || client > std::numeric_limits<int8_t>::max())
        return;
    // An empty slot yields a handle that tests false, so the entity stays with its present client.
    if (const nwConnectionHandle connection = socket->GetConnection(client))
        entity->SetNetClientId(client, connection);
}
