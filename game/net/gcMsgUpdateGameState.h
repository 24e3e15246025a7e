#pragma once
// The host brings a client's copy of the game object up to date: whether
// the update is full, then the groups the game object's update pass writes.
//
// Payload: full, 1 bit; the replication data.
#include "network/nwMsg.h"

class gcMsgUpdateGameState : public nwMsgT<gcMsgUpdateGameState>
{
public:
    static constexpr int kTypeId = 14;
    static constexpr const char* kTypeName = "gcMsgUpdateGameState";

    explicit gcMsgUpdateGameState(bool full = false) : m_bFullReplication(full) {}

    // With a game object, nothing is sent when its pass wrote no group.
    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    bool m_bFullReplication;
};
