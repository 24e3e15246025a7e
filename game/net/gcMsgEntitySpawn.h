#pragma once
// Makes an entity exist on a peer: the entity's template and its object
// key. The receiver finds the entity with that key or spawns one of the
// template with the GUID (key, 0), owned by the sending connection's peer.
//
// Payload: template, object reference; key, 32-bit compact unsigned.
#include "core/cHandle.h"
#include "core/cObjectKey.h"
#include "network/nwConnection.h"
#include "network/nwMsg.h"

class gcEntity;
class gcEntityTemplate;

class gcMsgEntitySpawn : public nwMsgT<gcMsgEntitySpawn>
{
public:
    static constexpr int kTypeId = 6;
    static constexpr const char* kTypeName = "gcMsgEntitySpawn";

    gcMsgEntitySpawn() = default;
    explicit gcMsgEntitySpawn(cHandleT<gcEntity> entity) : m_entity(entity) {}

    // An entity of the template with the object key, owned by the peer of
    // the connection (this peer without one). A live entity that already
    // has the key is answered instead: two objects never share a key. Null
    // when the template does not resolve or the spawn fails.
    static gcEntity* Create(cHandleT<gcEntityTemplate> entityTemplate, cObjectKey key, nwConnectionHandle connection);

    // Nothing is sent for an entity that is gone.
    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    // The entity made or found.
    cHandleT<gcEntity> m_entity;
};
