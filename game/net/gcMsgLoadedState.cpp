/*
 * Tells a peer which map instance and regions this one holds, and turns a peer's report into
 * send-mask bits on its connection. CurrentState builds the local report; Read decodes an incoming
 * one and passes it to Apply. Apply either points the sender to the right map with gcMsgLoadMap,
 * or rebuilds the sender's bits, lets a client follow the host's regions and answers if asked.
 */
#include "game/net/gcMsgLoadedState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

gcMsgLoadedState gcMsgLoadedState::CurrentState(bool reply)
{
    gcMsgLoadedState msg;
    msg.m_bReply = reply;
    const gcMap* map = gcMap::s_pMap;
    if (map && gcNetReceive::IsMapReady() && map->GetFlag(gcMap::kFlagStarted))
    {
        msg.m_nInstanceId = map->GetInstanceId();
        msg.m_map = map->GetGUID();
        map->GetLoadingRegions(msg.m_regions);
        msg.m_bMapStarted = true;
    }
    return msg;
}

void gcMsgLoadedState::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    out.Write(m_bReply);
    m_map.Write(out);
    out.Write(static_cast<unsigned>(m_nInstanceId), 32, true);
    m_regions[0].Write(out);
    m_regions[1].Write(out);
    out.Write(m_bMapStarted);
}

bool gcMsgLoadedState::Decode(cInStream& in)
{
    bool reply = false, started = false;
    cGUID map, regions[2];
    unsigned instance = 0;
    in.Read(reply);
    map.Read(in);
    in.Read(instance, 32, true);
    regions[0].Read(in);
    regions[1].Read(in);
    in.Read(started);
    if (in.HasOverrun())
        return false;
    m_bReply = reply;
    m_map = map;
    m_nInstanceId = instance;
    m_regions[0] = regions[0];
    m_regions[1] = regions[1];
    m_bMapStarted = started;
    return true;
}

void gcMsgLoadedState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) && Decode(in))
        Apply(from);
}

bool gcMsgLoadedState::AnswerOn(nwConnectionHandle connection, const nwMsg& answer)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    return socket && gcNetReceive::FindConnection(connection) &&
           socket->Send(connection, nwConnection::kSendReliable, answer);
}

uint32_t gcMsgLoadedState::GetContentBits() const
{
    // Bit 0 stands for the map itself. Regions at indices 0 and 3 add 2 and 16, giving 19; the
    // same region in both slots adds its bit once.
    uint32_t bits = 1;
    if (const gcMap* map = gcMap::s_pMap)
    {
        for (const cGUID& region : m_regions)
            bits |= gcMap::GetLoadedRegionBit(map->GetRegionIndex(region));
    }
    return bits;
}

void gcMsgLoadedState::ClearLoadedContent(nwConnectionHandle handle)
{
    // Only the low sixteen bits are cleared: a mask of 0x30005 becomes 0x30000.
    if (nwConnection* connection = gcNetReceive::FindConnection(handle))
        connection->SetSendMask(connection->GetSendMask() & ~kLoadedContentBits);
}

void gcMsgLoadedState::Apply(nwConnectionHandle from) const
{
    const gcGame* game = gcGame::s_pGame;
    const unsigned gameInstance = game ? game->GetNextMapInstanceId() : 0;
    // Comes before the tests of the local map, so the host can redirect a peer even while its own
    // map is not ready. A differing report that wants no reply passes on and stops at the instance
    // comparison below.
    if (gcNetReceive::FindConnection(from) && gcNetGame::IsServer() && m_bReply && m_nInstanceId != gameInstance)
    {
        AnswerOn(from, gcMsgLoadMap::Current());
        return;
    }
    gcMap* map = gcMap::s_pMap;
    // Returning here leaves the sender's bits as they were, since the clearing comes after.
    if (!map || !gcNetReceive::IsMapReady() || !map->GetFlag(gcMap::kFlagStarted) ||
        gcStreamedCinematic::IsFullscreenPlaying())
        return;
    // Clearing comes before the comparison so that a report of another map leaves no content bits,
    // and a region the sender no longer reports loses its bit before the new ones are merged in.
    ClearLoadedContent(from);
    if (m_map != map->GetGUID() || m_nInstanceId != gameInstance)
        return;
    if (nwConnection* connection = gcNetReceive::FindConnection(from))
        connection->SetSendMask(connection->GetSendMask() | GetContentBits());
    if (gcNetGame::IsClient())
    {
        map->LoadRegionsBackground(m_regions, nullptr, nullptr, true, false);
        map->SetFlag(gcMap::kFlagServerLoaded, m_bMapStarted);
    }
    const bool answering = map->GetFlag(gcMap::kFlagRunning) ||
                           (gcNetGame::IsClient() && map->GetFlag(gcMap::kFlagWaitingForNetwork));
    // The answer carries a reply flag of false, which keeps the two peers from answering each
    // other without end.
    if (m_bReply && answering && gcNetReceive::FindConnection(from))
        AnswerOn(from, CurrentState(false));
}
