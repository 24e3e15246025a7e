#pragma once
// Tells a peer about an entity's ownership: the entity and a flag byte; the
// receiver marks the entity confirmed by the host. So far its fields;
// writing and reading come with the network game's messages.
#include "core/cHandle.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcEntity;

class gcMsgUpdateEntityState : public nwMsg
{
public:
    cHandleT<gcEntity> m_entity;
    uint8_t m_nFlags = 0;
};
