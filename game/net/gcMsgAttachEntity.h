#pragma once
// Asks the peer that controls a parent entity to hang a child entity from
// it: the child, the parent, the parent's node, whether the child is to be
// activated, whether the frame relative to the parent is the identity, and
// otherwise that frame.
//
// Payload: child, parent, object references; node, 9-bit compact signed;
// activate, 1 bit; identity, 1 bit; when identity is 0 the frame as 64
// bytes at the next byte boundary (rows right, forward, up and position,
// four big-endian floats each, the fourth 0).
#include "core/cHandle.h"
#include "math/mOCS.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcEntity;

class gcMsgAttachEntity : public nwMsgT<gcMsgAttachEntity>
{
public:
    static constexpr int kTypeId = 26;
    static constexpr const char* kTypeName = "gcMsgAttachEntity";

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Attaches when child and parent resolve; a frame that is not finite
    // drops the message.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    cHandleT<gcEntity> m_child;
    cHandleT<gcEntity> m_parent;
    int16_t m_nNode = -1;
    bool m_bActivate = false;
    bool m_bIdentity = true;
    mOCS m_localToParent = mOCS::Identity();
};
