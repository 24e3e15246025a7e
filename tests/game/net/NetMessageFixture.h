#pragma once
// A running map with entities and a recording game socket, as a host
// (client id 0, a client on connection 1) or a client (client id 1, the
// host on connection 0), and helpers that write a message as a connection
// would and read a payload on this peer.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcNetDropReport.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcReplicationVisitor.h"
#include "network/nwDropCounts.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/RecordingSocket.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The network game's statics a test changes, kept when made and put back
// by Restore.
struct NetGameStatics
{
    uint32_t flags = gcNetGame::s_nFlags;
    int32_t clientId = gcNetGame::s_nClientId;
    nwConnectionHandle server = gcNetGame::s_hServerConnection;
    int32_t maxConnections = gcNetGame::s_nMaxConnections;

    void Restore() const
    {
        gcNetGame::s_nFlags = flags;
        gcNetGame::s_nClientId = clientId;
        gcNetGame::s_hServerConnection = server;
        gcNetGame::s_nMaxConnections = maxConnections;
    }
};

// A map made in the pool, loaded and running: the running map from then on.
inline gcMap* NewRunningMap(cMemPool& pool)
{
    gcMap* map = cPoolNew<gcMap>(&pool);
    if (map)
    {
        map->AddFlags(cObject::kFlagLoaded);
        map->SetFlag(gcMap::kFlagRunning, true);
    }
    return map;
}

// The replication walk's cursors, which name a test's entities, and every
// slot's record of what its peer was sent start afresh.
inline void ForgetReplicationPasses()
{
    gcEntity::s_pNextNetReplicate = nullptr;
    gcEntity::s_pNextNetAck = nullptr;
    for (int slot = 0; slot < gcReplicationGroup::kNumConnections; ++slot)
        gcEntity::ResetNetConnection(slot);
}

// The lines the end-of-run summary's report of dropped and skipped network
// input writes.
inline std::string NetDropReportLines()
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (!out)
        return "(no memory stream)";
    gcNetDropReport::WriteLines(out);
    std::fclose(out);
    std::string lines(text, size);
    std::free(text);
    return lines;
}

class NetMessageFixture : public EntityLifeFixture
{
protected:
    static constexpr uint32_t kHost = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    static constexpr uint32_t kClient = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;

    // A payload as the connection's stream holds it.
    struct Wire
    {
        std::vector<uint8_t> bytes;
        int bits = 0;
        bool written = true;
    };

    void SetUp() override
    {
        EntityLifeFixture::SetUp();
        m_saved = NetGameStatics();
        map = NewRunningMap(m_mapPool);
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(gcMap::s_pMap, map);
        if (installRecording)
            socket.Install();
        nwDropCounts::Reset();
        gcNetReceive::ResetDropCounts();
        gcNetEntityReceive::ResetDropCounts();
        entityTemplate = SizedTemplate(0x400);
        entityTemplate->AddFlags(cObject::kFlagLoaded);
    }
    void TearDown() override
    {
        m_saved.Restore();
        EntityLifeFixture::TearDown();
    }

    // This peer hosts; the client's connection is number 1.
    nwConnectionHandle BeHost()
    {
        gcNetGame::s_nFlags = kHost;
        gcNetGame::s_nClientId = 0;
        gcNetGame::s_hServerConnection = 0;
        return socket.Open(1);
    }
    // This peer is client 1; the host's connection is number 0.
    nwConnectionHandle BeClient()
    {
        gcNetGame::s_nFlags = kClient;
        gcNetGame::s_nClientId = 1;
        gcNetGame::s_hServerConnection = socket.Open(0);
        return gcNetGame::s_hServerConnection;
    }

    // A loaded entity in the world, replicated, owned by client owner.
    LoggingEntity* Placed(int owner, uint32_t extraFlags = 0)
    {
        LoggingEntity* entity = Logged(entityTemplate);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagNetReplicated | extraFlags);
        entity->SetNetClientId(owner, 0);
        return entity;
    }

    // A loaded entity of the template that is in no world.
    gcEntity* Loose()
    {
        gcEntity* entity = EntityOf(entityTemplate);
        entity->AddFlags(cObject::kFlagLoaded);
        return entity;
    }

    static Wire Encode(const nwMsg& message, nwConnectionHandle to = 0, bool fullFloats = false)
    {
        Wire wire;
        wire.bytes.assign(nwMsgBuffer::kSize, 0);
        cOutStream out(wire.bytes.data(), static_cast<int>(wire.bytes.size()));
        out.written = true;
        out.fullFloats = fullFloats;
        message.Write(out, 0, nwAddress(), to);
        EXPECT_FALSE(out.HasBufferOverflowed());
        wire.bits = out.GetCurrentOffset();
        wire.written = out.written;
        wire.bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return wire;
    }
    // Reads the payload (its first bytes only, when given) on this peer as
    // a message that came over from.
    template <class T>
    static T Receive(const Wire& wire, nwConnectionHandle from, int bytes = -1, bool fullFloats = false)
    {
        T message;
        Receive(message, wire, from, bytes, fullFloats);
        return message;
    }
    static void Receive(nwMsg& message, const Wire& wire, nwConnectionHandle from, int bytes = -1,
                        bool fullFloats = false)
    {
        cInStream in(wire.bytes.data(), bytes >= 0 ? bytes : static_cast<int>(wire.bytes.size()));
        in.fullFloats = fullFloats;
        message.Read(in, 0, nwAddress(), from);
    }

    static uint64_t Dropped(gcNetEntityReceive::gcDropReason reason)
    {
        return gcNetEntityReceive::GetDropCount(reason);
    }

    gcMap* map = nullptr;
    RecordingSocket socket;
    // Tests over a loopback link install their own game socket.
    bool installRecording = true;
    gcEntityTemplate* entityTemplate = nullptr;

private:
    cDynamicMemPool m_mapPool{"NetMessageMap", 1024 * 1024, 0};
    NetGameStatics m_saved;
};
