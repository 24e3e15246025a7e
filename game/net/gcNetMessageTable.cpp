#include "game/net/gcNetMessageTable.h"

#include "core/cStr.h"
#include "network/nwMsgType.h"

// Every kind's class, grouped as RegisterAll lists them (one line each).
// Connection messages.
#include "game/net/gcMsgAssignPlayerId.h"
#include "game/net/gcMsgConnected.h"
#include "game/net/gcMsgRequestPlayerId.h"
// Entity, game, player, cinematic, movie and seed messages.
#include "game/net/gcMsgAckEntityState.h"
#include "game/net/gcMsgAckPlayerState.h"
#include "game/net/gcMsgAttachEntity.h"
#include "game/net/gcMsgCheckSynchronization.h"
#include "game/net/gcMsgCinematicEnded.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcMsgEntityMoveTo.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcMsgEntitySpawn.h"
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "game/net/gcMsgPlayCinematic.h"
#include "game/net/gcMsgPlayMovie.h"
#include "game/net/gcMsgSynchronize.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcMsgUpdateGameState.h"
#include "game/net/gcMsgUpdatePlayerState.h"

// Map, region and loaded-state messages.
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcMsgLoadRegions.h"
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcMsgRequestLoadedState.h"
#include "game/net/gcMsgUpdateMapState.h"
#include "game/net/gcMsgUpdateRegionState.h"

namespace
{
using gcRow = gcNetMessageTable::gcRow;
constexpr gcNetMessageTable::gcSender kAny = gcNetMessageTable::kFromAnyPeer;
constexpr gcNetMessageTable::gcSender kHost = gcNetMessageTable::kFromHost;
constexpr gcNetMessageTable::gcSender kClient = gcNetMessageTable::kFromClient;

// In id order. Kinds that only the host sends to its clients are taken on
// a client from its server connection alone (the end of the initial update
// among them: a host tells its guests, and is told by no one); the join
// request only on a host. Kinds that nothing sends keep the direction of
// their purpose.
constexpr gcRow kNetMessageRows[gcNetMessageTable::kNumKinds] = {
    {5, 0, "gcMsgPlayMovie", kHost},
    {6, 0, "gcMsgEntitySpawn", kAny},
    {7, 1, "gcMsgAckEntityState", kAny},
    {8, 1, "gcMsgAckPlayerState", kAny},
    {9, 0, "gcMsgUpdatePlayerState", kHost},
    {10, 0, "gcMsgRequestPlayerId", kClient},
    {11, 0, "gcMsgAssignPlayerId", kHost},
    {12, 0, "gcMsgLoadMap", kHost},
    {13, 0, "gcMsgLoadedState", kAny},
    {14, 0, "gcMsgUpdateGameState", kHost},
    {15, 0, "gcMsgUpdateMapState", kHost},
    {16, 0, "gcMsgUpdateRegionState", kHost},
    {17, 1, "gcMsgUpdateEntityState", kAny},
    {19, 0, "gcMsgConnected", kHost},
    {22, 0, "gcMsgEntityDestroy", kAny},
    {24, 0, "gcMsgEntitySendMessage", kAny},
    {25, 0, "gcMsgEntityMoveTo", kAny},
    {26, 0, "gcMsgAttachEntity", kAny},
    {27, 0, "gcMsgLoadRegions", kHost},
    {29, 0, "gcMsgPlayCinematic", kHost},
    {30, 0, "gcMsgCinematicEnded", kAny},
    {31, 0, "gcMsgRequestLoadedState", kHost},
    {34, 0, "gcMsgSynchronize", kHost},
    {35, 0, "gcMsgCheckSynchronization", kAny},
    {46, 0, "gcMsgInitialEntityReplicationComplete", kHost},
};

// Registers kind T; true when its record matches its row.
template <class T>
bool RegisterNetKind()
{
    const nwMsgType* type = T::Register();
    const gcRow* row = type ? gcNetMessageTable::Find(type->m_nId) : nullptr;
    return row && row->flags == type->m_nFlags && type->m_pName && cStrCompare(row->name, type->m_pName, false) == 0;
}
}  // namespace

const gcNetMessageTable::gcRow* gcNetMessageTable::GetRows()
{
    return kNetMessageRows;
}

const gcNetMessageTable::gcRow* gcNetMessageTable::Find(unsigned id)
{
    for (const gcRow& row : kNetMessageRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

bool gcNetMessageTable::RegisterAll()
{
    bool ok = true;
    // Connection messages.
    ok = RegisterNetKind<gcMsgRequestPlayerId>() && ok;
    ok = RegisterNetKind<gcMsgAssignPlayerId>() && ok;
    ok = RegisterNetKind<gcMsgConnected>() && ok;

    // Entity, game, player, cinematic, movie and seed messages.
    ok = RegisterNetKind<gcMsgPlayMovie>() && ok;
    ok = RegisterNetKind<gcMsgEntitySpawn>() && ok;
    ok = RegisterNetKind<gcMsgAckEntityState>() && ok;
    ok = RegisterNetKind<gcMsgAckPlayerState>() && ok;
    ok = RegisterNetKind<gcMsgUpdatePlayerState>() && ok;
    ok = RegisterNetKind<gcMsgUpdateGameState>() && ok;
    ok = RegisterNetKind<gcMsgUpdateEntityState>() && ok;
    ok = RegisterNetKind<gcMsgEntityDestroy>() && ok;
    ok = RegisterNetKind<gcMsgEntitySendMessage>() && ok;
    ok = RegisterNetKind<gcMsgEntityMoveTo>() && ok;
    ok = RegisterNetKind<gcMsgAttachEntity>() && ok;
    ok = RegisterNetKind<gcMsgPlayCinematic>() && ok;
    ok = RegisterNetKind<gcMsgCinematicEnded>() && ok;
    ok = RegisterNetKind<gcMsgSynchronize>() && ok;
    ok = RegisterNetKind<gcMsgCheckSynchronization>() && ok;
    ok = RegisterNetKind<gcMsgInitialEntityReplicationComplete>() && ok;

    // Map, region and loaded-state messages.
    ok = RegisterNetKind<gcMsgLoadMap>() && ok;
    ok = RegisterNetKind<gcMsgLoadedState>() && ok;
    ok = RegisterNetKind<gcMsgUpdateMapState>() && ok;
    ok = RegisterNetKind<gcMsgUpdateRegionState>() && ok;
    ok = RegisterNetKind<gcMsgLoadRegions>() && ok;
    ok = RegisterNetKind<gcMsgRequestLoadedState>() && ok;

    return ok;
}
