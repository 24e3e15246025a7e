/*
 * Keeps the table that leads from a message id to its record: InitializeType fills records during
 * registration and Find looks them up. The first InitializeType call clears the whole table, so a
 * record written by other means before it would be lost.
 */
#include "network/nwMsgType.h"

#include "network/nwMsg.h"

namespace
{
// Zero-initialised before any code runs, so registration works from any
// static initialiser.
nwMsgType g_msgTypeTable[nwMsgType::kNumTypes];
}  // namespace

nwMsgType* nwMsgType::s_types = g_msgTypeTable;
bool nwMsgType::s_bInitialized;

nwMsgType* nwMsgType::InitializeType(unsigned char id, unsigned char flags, const char* name, tFactory factory)
{
    if (!s_bInitialized)
    {
        for (int i = 0; i < kNumTypes; ++i)
            s_types[i] = nwMsgType{};
        s_bInitialized = true;
    }
    if (id >= kNumTypes)
        return nullptr;
    nwMsgType& record = s_types[id];
    // A free record holds id 0. For id 0 itself the two are equal from the start, so the base
    // record is never filled.
    if (record.m_nId != id)
    {
        record.m_nId = id;
        record.m_pName = name;
        record.m_factory = factory;
        record.m_nFlags = flags;
    }
    return &record;
}

const nwMsgType* nwMsgType::Find(unsigned id)
{
    if (id == 0 || id >= kNumTypes)
        return nullptr;
    const nwMsgType& record = s_types[id];
    return record.m_nId == id ? &record : nullptr;
}

// The base class's record: entry 0, left unnamed.
nwMsgType* nwMsg::s_pType = nwMsgType::InitializeType(0, 0, nullptr, nullptr);
