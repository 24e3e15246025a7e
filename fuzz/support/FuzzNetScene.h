#pragma once
// A network game for the game-message fuzz targets, made afresh for each
// input and gone with it: a running game and map, a template and three
// entities in the map's world (owned by the host, by client 1 and by
// client 2, the last controlled on every peer), and a recording game
// socket with connections 0-2. The role byte picks this peer (bit 0: host
// or client 1), the connection a payload comes over (bits 1-2: 0-2, 3 none)
// and whether a full-screen cinematic plays (bit 3).
//
// The header is included by one source of each target that uses it.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcMap.h"
#include "network/nwAddress.h"
#include "network/nwMsg.h"
#include "tests/support/RecordingSocket.h"
#include "tests/support/TestUI.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

class FuzzNetScene
{
public:
    static constexpr int kEntities = 3;

    explicit FuzzNetScene(uint8_t role)
    {
        m_savedFlags = gcNetGame::s_nFlags;
        m_savedClient = gcNetGame::s_nClientId;
        m_savedServer = gcNetGame::s_hServerConnection;
        gcEntity::s_nActiveEntities = 0;
        m_game = std::make_unique<TestUIGame>(1u << 20);
        map = cPoolNew<gcMap>(&m_mapPool);
        map->AddFlags(cObject::kFlagLoaded);
        map->SetFlag(gcMap::kFlagRunning, true);
        if (role & 8)
            map->SetFlag(gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying, true);

        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&m_pool, nullptr));
        entityTemplate->SetGUID(cGUID(0xF8, 1));
        entityTemplate->Reset(&m_pool, false);
        entityTemplate->AddFlags(cObject::kFlagLoaded);
        cManager::Add(entityTemplate);
        for (int i = 0; i < kEntities; ++i)
        {
            auto* entity = static_cast<gcEntity*>(gcEntity::New(&m_pool, nullptr));
            entity->SetGUID(cGUID(0xF9, static_cast<uint32_t>(i + 1)));
            cManager::Add(entity);
            entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
            entity->Reset(&m_pool, false);
            entity->AddFlags(cObject::kFlagLoaded);
            entity->AddToWorld(&m_world);
            uint32_t flags = entity->GetEntityFlags() | gcEntity::kFlagNetReplicated;
            if (i == 2)
                flags |= gcEntity::kFlagControlledOnEveryPeer | gcEntity::kFlagDynamic;
            entity->SetEntityFlags(flags);
            entity->SetNetClientId(i, 0);
            entities[i] = entity;
        }

        socket.Install();
        for (int i = 0; i < 3; ++i)
            connections[i] = socket.Open(i);
        const bool host = (role & 1) == 0;
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | (host ? gcNetGame::kFlagServer : gcNetGame::kFlagClient);
        gcNetGame::s_nClientId = host ? 0 : 1;
        gcNetGame::s_hServerConnection = host ? 0 : connections[0];
        const int from = (role >> 1) & 3;
        sender = from < 3 ? connections[from] : 0;
    }
    ~FuzzNetScene()
    {
        for (gcEntity*& entity : entities)
        {
            entity->Detach(false);
            delete entity;
            entity = nullptr;
        }
        gcEntity::FreeAllDestroyed();
        // Entities the messages spawned live in the game's pool.
        std::vector<gcEntity*> spawned;
        if (gcEntity* first = gcEntity::s_pFirstEntity)
            for (gcEntity* at = first; at; at = at->GetNextEntity() != first ? at->GetNextEntity() : nullptr)
                if (cMemPool::GetPoolFromPtr(at) == m_game->GetDynamicPool())
                    spawned.push_back(at);
        for (gcEntity* entity : spawned)
            delete entity;
        gcEntity::s_nActiveEntities = 0;
        gcPlayer::Reset();
        gcNetGame::s_nFlags = m_savedFlags;
        gcNetGame::s_nClientId = m_savedClient;
        gcNetGame::s_hServerConnection = m_savedServer;
        cManager::Remove(entityTemplate);
        delete entityTemplate;
        // Cinematic instances a message started live in the game's pool.
        for (gcCinematicInstance** ring : {&gcCinematicInstance::s_pFirstActive, &gcCinematicInstance::s_pFirstDestroy})
            while (gcCinematicInstance* instance = *ring)
            {
                delete instance;
                if (*ring == instance)
                    *ring = nullptr;
            }
        m_game.reset();
    }
    FuzzNetScene(const FuzzNetScene&) = delete;
    FuzzNetScene& operator=(const FuzzNetScene&) = delete;

    // Builds the message with the factory in a message buffer, as a
    // connection does, and reads the payload with it.
    void Deliver(nwMsg* (*factory)(nwMsgBuffer&), const uint8_t* data, size_t size)
    {
        nwMsgBuffer buffer;
        nwMsg* message = factory(buffer);
        if (!message)
            return;
        cInStream in(data, static_cast<int>(size));
        message->Read(in, 0, nwAddress(), sender);
        message->~nwMsg();
    }

    gcMap* map = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcEntity* entities[kEntities] = {};
    RecordingSocket socket;
    nwConnectionHandle connections[3] = {};
    nwConnectionHandle sender = 0;

private:
    cDynamicMemPool m_pool{"fuzz net scene", 1u << 20, 0};
    cDynamicMemPool m_mapPool{"fuzz net map", 1u << 20, 0};
    eWorld m_world;
    std::unique_ptr<TestUIGame> m_game;
    uint32_t m_savedFlags = 0;
    int32_t m_savedClient = 0;
    nwConnectionHandle m_savedServer = 0;
};

#pragma GCC diagnostic pop
