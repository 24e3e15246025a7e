#pragma once
// Spawning an entity for a peer. So far Create, which the players' records
// use; the message itself comes with the network game's messages.
#include "core/cHandle.h"
#include "core/cObjectKey.h"
#include "network/nwConnection.h"
#include "network/nwMsg.h"

class gcEntity;
class gcEntityTemplate;

class gcMsgEntitySpawn : public nwMsg
{
public:
    // An entity of the template with the object key, owned by the peer of
    // the connection (this peer without one). A live entity that already
    // has the key is answered instead: two objects never share a key. Null
    // when the template does not resolve or the spawn fails.
    static gcEntity* Create(cHandleT<gcEntityTemplate> entityTemplate, cObjectKey key, nwConnectionHandle connection);
};
