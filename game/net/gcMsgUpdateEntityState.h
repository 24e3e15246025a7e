#pragma once
// The owner of an entity sends its replicated state: whether the update is
// full, the entity's key, whether it was spawned at run time (then its
// template, so that a peer that lacks it can spawn it) and the groups an
// update pass writes for the connection.
//
// Payload: full, 1 bit; key, 32-bit compact unsigned; dynamic, 1 bit;
// when dynamic the template, object reference; the replication data.
#include "core/cHandle.h"
#include "network/nwMsg.h"

class gcEntity;

class gcMsgUpdateEntityState : public nwMsgT<gcMsgUpdateEntityState>
{
public:
    static constexpr int kTypeId = 17;
    static constexpr const char* kTypeName = "gcMsgUpdateEntityState";
    static constexpr unsigned char kTypeFlags = 1;

    gcMsgUpdateEntityState() = default;
    gcMsgUpdateEntityState(cHandleT<gcEntity> entity, bool full) : m_entity(entity), m_bFullReplication(full) {}

    // Nothing is sent for an entity that is gone or has no owner, nor when
    // the pass wrote no group. A full update that would pass a message's
    // payload with the entity's followed navigation path in it records the
    // path as no path.
    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Follows the owner: the entity (spawned with the GUID (key, 0) when it
    // is unknown here, dynamic and of a template that resolves) reads the
    // groups. An entity this peer controls keeps its own state; one of
    // another template is left alone; the state of an entity counts only
    // from its owner's connection or the server connection. A full update
    // confirms the entity.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    cHandleT<gcEntity> m_entity;
    bool m_bFullReplication = false;

private:
    // The update pass of the entity for the connection.
    void WriteGroups(gcEntity& entity, cOutStream& out, nwConnectionHandle connection, bool withoutNavPaths) const;
};
