/*
 * Decides whether a received game message may be applied, and turns connection handles and object
 * keys into live objects. Accept tests the sender first, then the map if the caller asks for it. A
 * refusal adds one to its reason's count in s_drops and moves the stream to its end, so after
 * false nothing is left to read.
 */
#include "game/net/gcNetReceive.h"

#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cObject.h"
#include "core/cType.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetMessageTable.h"
#include "game/runtime/gcMap.h"
#include "network/nwMsg.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

uint64_t gcNetReceive::s_drops[gcNetReceive::kNumDropReasons] = {};

bool gcNetReceive::Accept(cInStream& in, const nwMsg& message, nwConnectionHandle from, int needs)
{
    const nwMsgType* type = message.GetType();
    // A message without a type counts as id 0, which has no row and so passes the sender test.
    if (!IsSenderAllowed(type ? type->m_nId : 0u, from))
    {
        CountDrop(kDropWrongSender);
        Skip(in);
        return false;
    }
    if ((needs & kNeedsMap) && !IsMapReady())
    {
        CountDrop(kDropMapNotReady);
        Skip(in);
        return false;
    }
    return true;
}

bool gcNetReceive::IsSenderAllowed(unsigned typeId, nwConnectionHandle from)
{
    const gcNetMessageTable::gcRow* row = gcNetMessageTable::Find(typeId);
    if (!row)
        return true;
    switch (row->sender)
    {
    case gcNetMessageTable::kFromHost:
        // s_hServerConnection is 0 while there is no host link, so without the zero test a null
        // sender would match it.
        return gcNetGame::IsClient() && from != 0 && from == gcNetGame::s_hServerConnection;
    case gcNetMessageTable::kFromClient:
        return !gcNetGame::IsClient() && from != 0;
    case gcNetMessageTable::kFromAnyPeer:
        break;
    }
    return true;
}

bool gcNetReceive::IsMapReady()
{
    return gcMap::IsMapLoaded(false);
}

void gcNetReceive::Skip(cInStream& in)
{
    // size is in bytes and bitPos in bits: a 12-byte stream ends at bit 96.
    in.bitPos = in.size * 8;
}

nwConnection* gcNetReceive::FindConnection(nwConnectionHandle from)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    return socket && from ? socket->FindConnection(from) : nullptr;
}

int gcNetReceive::GetConnectionIndex(nwConnectionHandle from)
{
    const nwConnection* connection = FindConnection(from);
    // -1 keeps "no connection" apart from slot 0, a real slot.
    return connection ? connection->GetIndex() : -1;
}

cObject* gcNetReceive::FindObject(cObjectKey key, const cType* type)
{
    if (!key.IsValid() || !type)
        return nullptr;
    cObject* object = cManager::Find(key);
    // An object of another class is answered like a missing one.
    return object && object->IsA(type) ? object : nullptr;
}

gcEntity* gcNetReceive::FindEntity(cObjectKey key)
{
    return Find<gcEntity>(key);
}

uint64_t gcNetReceive::GetDropCount(gcDropReason reason)
{
    return reason >= 0 && reason < kNumDropReasons ? s_drops[reason] : 0;
}

void gcNetReceive::ResetDropCounts()
{
    for (uint64_t& count : s_drops)
        count = 0;
}

void gcNetReceive::CountDrop(gcDropReason reason)
{
    if (reason >= 0 && reason < kNumDropReasons)
        ++s_drops[reason];
}
