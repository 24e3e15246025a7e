// The periodic replication pass of a map frame on the host
// (gcEntity::NetReplicateAll): 100 or 1,000 replicated entities owned by the
// host, each with a model in the world and moved every frame (a walking
// crowd: every visited entity has a changed placement), sent to 1 or 3 ready
// connections of a loopback socket whose peers run the map. A frame visits
// at most gcEntity::kNetReplicatePerFrame entities, so the 1,000-entity
// cases measure one bounded frame of a longer walk. Each frame's updates are
// queued on the connections (a queue that fills is packed and sent within
// the pass, as in a game); what is left is sent after the pass, outside the
// timing, into a link that records and drops every datagram. The counters
// give the bytes a frame put on the wire (the datagrams, compressed, with
// their headers, all connections together) and the entities it visited.
// Groups beyond the records'
// connection slots travel only in full (see gcReplicationGroup), so the third
// connection's frames after its first are smaller than a real peer's would
// be. Nothing else replicates entities to run beside it; the demo's pass (a
// few dozen entities, one connection) is bounded by the 100-entity,
// one-connection case, whose goal is 0.2 ms.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcReplicationVisitor.h"
#include "math/mBasis.h"
#include "network/nwNetworkManager.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>

#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
class ReplicationPassScene
{
public:
    ReplicationPassScene(int entities, int connections)
        : m_link(Faults()), m_socket(m_link, 0, 0xA0001, connections + 1)
    {
        m_link.recording = true;
        map = cPoolNew<gcMap>(&m_mapPool);
        map->AddFlags(cObject::kFlagLoaded);
        map->SetFlag(gcMap::kFlagRunning, true);
        model = static_cast<TestEntityModelTemplate*>(TestEntityModelTemplate::New(&m_pool, nullptr));
        model->SetGUID(cGUID(0xB2, 1));
        cManager::Add(model);
        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&m_pool, nullptr));
        entityTemplate->SetGUID(cGUID(0xB2, 2));
        entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(model));
        entityTemplate->Reset(&m_pool, false);
        entityTemplate->AddFlags(cObject::kFlagLoaded);
        cManager::Add(entityTemplate);

        m_savedFlags = gcNetGame::s_nFlags;
        m_savedClient = gcNetGame::s_nClientId;
        m_savedSocket = nwNetworkManager::s_hGameSocket;
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
        gcNetGame::s_nClientId = 0;
        m_socket.Install();
        nwNetworkManager::s_hGameSocket = m_socket.GetHandle();
        // A listening socket's peers sit in the slots from 1 on.
        for (int slot = 1; slot <= connections; ++slot)
            if (nwConnection* connection = m_socket.Open(slot))
            {
                connection->SetSendMask(1);
                connection->SetReady(true);
                m_connections.push_back(connection);
            }

        m_entities.reserve(static_cast<size_t>(entities));
        for (int i = 0; i < entities; ++i)
        {
            auto* entity = static_cast<gcEntity*>(gcEntity::New(&m_pool, nullptr));
            entity->SetGUID(cGUID(0xB3, static_cast<uint32_t>(i + 1)));
            cManager::Add(entity);
            entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
            entity->Reset(&m_pool, false);
            entity->AddFlags(cObject::kFlagLoaded);
            entity->AddToWorld(&m_world);
            // Sent unreliably: the dropping link keeps no history to fill.
            entity->SetEntityFlags((entity->GetEntityFlags() | gcEntity::kFlagNetReplicated) &
                                   ~gcEntity::kFlagNetReliable);
            entity->SetNetClientId(0, 0);
            m_entities.push_back(entity);
        }
        gcEntity::s_pNextNetReplicate = nullptr;
        gcEntity::s_pNextNetAck = nullptr;
    }
    ~ReplicationPassScene()
    {
        gcEntity::s_pNextNetReplicate = nullptr;
        gcEntity::s_pNextNetAck = nullptr;
        for (int slot = 0; slot <= static_cast<int>(m_connections.size()); ++slot)
            gcEntity::ResetNetConnection(slot);
        gcEntity::RemoveAllInactive();
        for (gcEntity* entity : m_entities)
            delete entity;
        delete map;
        cManager::Remove(entityTemplate);
        cManager::Remove(model);
        nwNetworkManager::s_hGameSocket = m_savedSocket;
        gcNetGame::s_nFlags = m_savedFlags;
        gcNetGame::s_nClientId = m_savedClient;
    }

    // Every entity steps forward, as a walking crowd does in a frame.
    void Walk()
    {
        ++m_frame;
        for (size_t i = 0; i < m_entities.size(); ++i)
        {
            mOCS pose = mOCS::Identity();
            pose.basis.SetHPR(static_cast<float>(i % 360), 0.0f, 0.0f);
            pose.position.Set(static_cast<float>(i % 32) * 2.0f, static_cast<float>(i / 32) * 2.0f + 0.05f * m_frame,
                              0.0f);
            m_entities[i]->SnapTo(pose, true, true);
        }
    }
    // The queues leave into the dropping link; the bytes of the datagrams
    // it carried since the last call.
    int Send()
    {
        for (nwConnection* connection : m_connections)
            connection->FlushAll();
        int bytes = 0;
        for (const std::vector<uint8_t>& datagram : m_link.carried)
            bytes += static_cast<int>(datagram.size());
        m_link.carried.clear();
        return bytes;
    }

    gcMap* map = nullptr;
    TestEntityModelTemplate* model = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;

private:
    static LoopbackLink::Faults Faults()
    {
        LoopbackLink::Faults faults;
        faults.loss = 1.0;
        return faults;
    }

    ScopedNetworkPool m_networkPool;
    LoopbackLink m_link;
    LoopbackPeer m_socket;
    cDynamicMemPool m_pool{"bench replication pass", 8u << 20, 0};
    cDynamicMemPool m_mapPool{"bench replication pass map", 1u << 20, 0};
    eWorld m_world;
    std::vector<gcEntity*> m_entities;
    std::vector<nwConnection*> m_connections;
    int m_frame = 0;
    uint32_t m_savedFlags = 0;
    int32_t m_savedClient = 0;
    nwSocketHandle m_savedSocket = 0;
};

void BM_EntityReplicationPass(benchmark::State& state)
{
    const int entities = static_cast<int>(state.range(0));
    const int connections = static_cast<int>(state.range(1));
    ReplicationPassScene scene(entities, connections);
    // The first frames tell each connection of every entity in full.
    for (int frame = 0; frame * gcEntity::kNetReplicatePerFrame < 2 * entities; ++frame)
    {
        gcReplicationGroup::AdvanceUpdateCount();
        gcEntity::NetReplicateAll();
        scene.Send();
    }
    int64_t bytes = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Walk();
        gcReplicationGroup::AdvanceUpdateCount();
        state.ResumeTiming();
        gcEntity::NetReplicateAll();
        state.PauseTiming();
        bytes += scene.Send();
        ++frames;
        state.ResumeTiming();
    }
    state.counters["bytes_per_frame"] = frames ? static_cast<double>(bytes) / static_cast<double>(frames) : 0.0;
    state.counters["entities_per_frame"] =
        entities < gcEntity::kNetReplicatePerFrame ? entities : gcEntity::kNetReplicatePerFrame;
}
BENCHMARK(BM_EntityReplicationPass)
    ->Args({100, 1})
    ->Args({100, 3})
    ->Args({1000, 1})
    ->Args({1000, 3})
    ->Unit(benchmark::kMicrosecond);
} // namespace

#pragma GCC diagnostic pop
