#pragma once
// A running map for the map, region and loaded-state messages: one
// region-set group of eleven sets over 22 regions (region i has index i in
// the map's list), the first set's two regions loaded into the slots, the
// map started and its loop running, instance 7 and the game's next-map
// request naming it. A recording game socket stands in for the peers.
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcRegion.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/RecordingSocket.h"
#include "tools/objectfile/RegionFiles.h"

#include <memory>

class MapMessageFixture : public GamePhaseFixture
{
protected:
    static constexpr int kRegionCount = 22;
    static constexpr unsigned kInstance = 7;
    static constexpr cGUID kMap{0x6A0, 0x100};

    static cGUID Region(int index) { return cGUID(0x6A0, static_cast<uint32_t>(index + 1)); }

    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        gcNetGame::s_nFlags = 0;
        m_config->m_nRegionBudget = 0x40000;
        m_config->m_nMapStateSize = 0x100;
        MapFiles::Map stored;
        RegionFiles::Group group;
        for (int s = 0; s < kRegionCount / 2; ++s)
        {
            RegionFiles::Set set;
            set.id = static_cast<uint32_t>(s + 1);
            set.regions = {Region(2 * s), Region(2 * s + 1)};
            group.sets.push_back(set);
        }
        stored.groups.push_back(group);
        for (int i : {0, 1, 2, 3, 14, 20})
            m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), Region(i)),
                         RegionFiles::RegionFile(Region(i), RegionFiles::Region()));
        m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMap), MapFiles::MapFile(kMap, gcConfig::kRegionPreset1, stored));
        m_game = MakeGame();
        m_game->SetNextMapRequest(kMap, cGUID(), kInstance);
        m_map = cPoolNew<gcMap>(&m_mapPool, nullptr, gcConfig::kRegionPreset1);
        m_map->SetGUID(kMap);
        ASSERT_TRUE(m_map->Load(false));
        ASSERT_NE(m_map->LoadRegion(Region(0), 0, true), nullptr);
        ASSERT_NE(m_map->LoadRegion(Region(1), 1, true), nullptr);
        m_map->SetInstanceId(kInstance);
        m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning);
        ASSERT_TRUE(gcMap::IsMapLoaded(false));
        m_socket = std::make_unique<RecordingSocket>();
        m_socket->copy = &CopyMapMessage;
        m_socket->Install();
    }

    void TearDown() override
    {
        m_socket.reset();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hServerConnection = 0;
        GamePhaseFixture::TearDown();
    }

    // The peer's role: a host of a network game, or a client.
    static void BeHost()
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
        gcNetGame::s_hServerConnection = 0;
    }
    // A client whose server connection is server.
    static void BeClient(nwConnectionHandle server = 0)
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
        gcNetGame::s_hServerConnection = server;
    }

    uint32_t Mask(nwConnectionHandle connection) const { return m_socket->Get(connection)->GetSendMask(); }
    void SetMask(nwConnectionHandle connection, uint32_t mask) { m_socket->Get(connection)->SetSendMask(mask); }

    // The last message of kind T that went out, as sent; null when none.
    template <class T>
    const T* LastSent() const
    {
        const RecordingSocket::Sent* sent = m_socket->Last<T>();
        return sent && sent->copy ? static_cast<const T*>(sent->copy.get()) : nullptr;
    }

    static std::shared_ptr<const nwMsg> CopyMapMessage(const nwMsg& message)
    {
        if (auto* state = dynamic_cast<const gcMsgLoadedState*>(&message))
            return std::make_shared<gcMsgLoadedState>(*state);
        if (auto* load = dynamic_cast<const gcMsgLoadMap*>(&message))
            return std::make_shared<gcMsgLoadMap>(*load);
        return nullptr;
    }

    cDynamicMemPool m_mapPool{"message map", 4 * 1024 * 1024, 0};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    std::unique_ptr<RecordingSocket> m_socket;
};
