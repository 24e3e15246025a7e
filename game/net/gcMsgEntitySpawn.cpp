#include "game/net/gcMsgEntitySpawn.h"

#include "core/cManager.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

gcEntity* gcMsgEntitySpawn::Create(cHandleT<gcEntityTemplate> entityTemplate, cObjectKey key,
                                   nwConnectionHandle connection)
{
    const gcEntityTemplate* resolved = entityTemplate.Get();
    if (!resolved)
        return nullptr;
    if (cObject* existing = cManager::Find(key))
        return existing->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(existing) : nullptr;
    int owner = -1;
    if (const nwSocket* socket = nwNetworkManager::GetGameSocket())
        if (const nwConnection* peer = socket->FindConnection(connection))
            owner = peer->GetIndex();
    // The key is the exclusive or of the GUID's two words.
    return resolved->CreateDynamicInstance(cGUID(key.GetKey(), 0), gcEntity::tInitialState(), owner,
                                           cHandleT<gcEntity>());
}
