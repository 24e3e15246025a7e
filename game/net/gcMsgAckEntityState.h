#pragma once
// A peer acknowledges the state it holds of an entity: the entity's key, which
// byte of each group's checksum it sends (drawn at random), whether the
// entity was spawned at run time (then its template) and one checksum byte
// per group an acknowledgement pass writes.
//
// Payload: key, 32-bit compact unsigned; low byte, 1 bit; dynamic, 1 bit;
// when dynamic the template, object reference; the acknowledgement data.
#include "core/cHandle.h"
#include "network/nwMsg.h"

class gcEntity;

class gcMsgAckEntityState : public nwMsgT<gcMsgAckEntityState>
{
public:
    static constexpr int kTypeId = 7;
    static constexpr const char* kTypeName = "gcMsgAckEntityState";
    static constexpr unsigned char kTypeFlags = 1;

    gcMsgAckEntityState() = default;
    explicit gcMsgAckEntityState(cHandleT<gcEntity> entity) : m_entity(entity) {}

    // Nothing is sent for an entity that is gone, nor when the pass wrote
    // no acknowledgement.
    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // The entity reads the acknowledgements; for a key this peer does not
    // know the sender is told to destroy it.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    cHandleT<gcEntity> m_entity;
};
