#pragma once
// A running map with entities and a recording game socket, as a host
// (client id 0, a client on connection 1) or a client (client id 1, the
// host on connection 0), and helpers that write a message as a connection
// would and read a payload on this peer.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcMap.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/RecordingSocket.h"

#include <cstdint>
#include <vector>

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
        m_savedFlags = gcNetGame::s_nFlags;
        m_savedClientId = gcNetGame::s_nClientId;
        m_savedServer = gcNetGame::s_hServerConnection;
        map = cPoolNew<gcMap>(&m_mapPool);
        ASSERT_EQ(gcMap::s_pMap, map);
        map->AddFlags(cObject::kFlagLoaded);
        map->SetFlag(gcMap::kFlagRunning, true);
        if (installRecording)
            socket.Install();
        gcNetReceive::ResetDropCounts();
        gcNetEntityReceive::ResetDropCounts();
        entityTemplate = SizedTemplate(0x400);
        entityTemplate->AddFlags(cObject::kFlagLoaded);
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = m_savedFlags;
        gcNetGame::s_nClientId = m_savedClientId;
        gcNetGame::s_hServerConnection = m_savedServer;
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
    uint32_t m_savedFlags = 0;
    int32_t m_savedClientId = 0;
    nwConnectionHandle m_savedServer = 0;
};
