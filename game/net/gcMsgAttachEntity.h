#pragma once
// Asks the peer that controls a parent entity to hang a child entity from
// it: the child, a flag (1), the parent, the parent's node, whether the
// child is to be activated, whether the frame relative to the parent is the
// identity, and that frame. So far its fields; writing and reading come
// with the network game's messages.
#include "core/cHandle.h"
#include "math/mOCS.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcEntity;

class gcMsgAttachEntity : public nwMsg
{
public:
    cHandleT<gcEntity> m_child;
    uint8_t m_nFlag = 1;
    cHandleT<gcEntity> m_parent;
    int16_t m_nNode = -1;
    bool m_bActivate = false;
    bool m_bIdentity = true;
    mOCS m_localToParent = mOCS::Identity();
};
