// The periodic replication of a network game: which entities the pass sends,
// to which connections, in full or in part, how far one frame walks, the
// acknowledgements, the end of a peer's initial replication, and the
// first-update announcement that never goes back to the entity's owner.
#include "game/entity/gcEntity.h"
#include "game/net/gcMsgAckEntityState.h"
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/RecordingSocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gcEntityNetPassTestNs
{
// The two roles a test can give this process through Be. Both carry the network-game flag, so a
// row with flags 0 stands for an offline game, and a row can add further flags such as lock-step
// on top of a role.
constexpr uint32_t kHostGame = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
constexpr uint32_t kClientGame = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;

// The role flags, the walk cursors and the per-slot records are statics shared by the whole
// process, so the fixture saves or clears them around each test. A test picks a role with Be,
// connects peers with Open, puts entities in the ring with Owned, runs frames with
// gcEntity::NetReplicateAll and then reads what the recording socket kept.
class EntityNetPassTest : public EntityLifeFixture
{
protected:
    void SetUp() override
    {
        EntityLifeFixture::SetUp();
        m_savedFlags = gcNetGame::s_nFlags;
        m_savedClientId = gcNetGame::s_nClientId;
        entityTemplate = SizedTemplate(0x400);
        entityTemplate->AddFlags(cObject::kFlagLoaded);
        // Update messages are copied as they go, so that their flag shows.
        socket.copy = [](const nwMsg& message) -> std::shared_ptr<const nwMsg> {
            if (const auto* update = dynamic_cast<const gcMsgUpdateEntityState*>(&message))
                return std::make_shared<gcMsgUpdateEntityState>(*update);
            // Other message types get no copy, so sent.copy may be dereferenced only after the
            // type has been checked, as UpdatesTo and UpdatedEntities do. Tests that merely count
            // messages by type do not need one.
            return nullptr;
        };
        socket.Install();
        ForgetPasses();
    }
    void TearDown() override
    {
        // The cursors outlive the test, so they are cleared before the base fixture is torn down;
        // otherwise the next test's walk could begin at an entity of this one.
        ForgetPasses();
        gcNetGame::s_nFlags = m_savedFlags;
        gcNetGame::s_nClientId = m_savedClientId;
        EntityLifeFixture::TearDown();
    }
    // The cursors and every slot's initial-replication record start afresh.
    static void ForgetPasses()
    {
        gcEntity::s_pNextNetReplicate = nullptr;
        gcEntity::s_pNextNetAck = nullptr;
        for (int slot = 0; slot < 4; ++slot)
            gcEntity::ResetNetConnection(slot);
    }
    void Be(uint32_t flags, int clientId)
    {
        gcNetGame::s_nFlags = flags;
        gcNetGame::s_nClientId = clientId;
    }
    // A connection in slot whose peer runs the map (send-mask bit 0).
    nwConnectionHandle Open(int slot, bool ready = true)
    {
        // With ready false the connection exists in its slot but must receive nothing. A test that
        // wants a peer still loading the map calls SetSendMask(0) after Open, because Open itself
        // sets the bit.
        const nwConnectionHandle handle = socket.Open(slot, ready);
        socket.Get(handle)->SetSendMask(1);
        return handle;
    }
    // A replicated entity in the world, owned by client owner.
    LoggingEntity* Owned(int owner, uint32_t extraFlags = 0)
    {
        LoggingEntity* entity = Logged(entityTemplate);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->SetEntityFlags(entity->GetEntityFlags() | extraFlags);
        // The owner's client id is also the slot of its connection in these tests: 0 is the host
        // and 1 the first client. Expectations such as a sent mask of 2 (1 << 1) rest on that.
        entity->SetNetClientId(owner, 0);
        return entity;
    }
    // The full flag of every update sent to connection, in order.
    std::vector<bool> UpdatesTo(nwConnectionHandle connection) const
    {
        // One element per update, so the size gives the number of updates and the values tell full
        // from partial. The exact typeid match is what makes the static_cast valid.
        std::vector<bool> full;
        for (const RecordingSocket::Sent& sent : socket.sent)
            if (sent.connection == connection && *sent.type == typeid(gcMsgUpdateEntityState))
                full.push_back(static_cast<const gcMsgUpdateEntityState&>(*sent.copy).m_bFullReplication);
        return full;
    }
    // The same filter as UpdatesTo, but it keeps the entities in sending order, which lets the
    // tests compare the order of the walk itself.
    std::vector<const gcEntity*> UpdatedEntities(nwConnectionHandle connection) const
    {
        std::vector<const gcEntity*> entities;
        for (const RecordingSocket::Sent& sent : socket.sent)
            if (sent.connection == connection && *sent.type == typeid(gcMsgUpdateEntityState))
                entities.push_back(static_cast<const gcMsgUpdateEntityState&>(*sent.copy).m_entity.Get());
        return entities;
    }

    gcEntityTemplate* entityTemplate = nullptr;
    RecordingSocket socket;

private:
    uint32_t m_savedFlags = 0;
    int32_t m_savedClientId = 0;
};

// Each row creates one entity and runs two frames, with three connections open: a ready peer that
// runs the map, one that is not ready, and one whose send mask is 0. Only the first may receive
// anything, and only when this peer owns a replicated entity.
TEST_F(EntityNetPassTest, ThePeerSendsTheEntitiesItControlsToReadyPeersThatRunTheMapButNeverToTheirOwner)
{
    struct Row
    {
        const char* what;
        uint32_t flags;
        int clientId;
        int owner;
        // Network mode 0 (replicated), 2 (neither) or 3 (run on every peer).
        int networkMode;
        // Updates expected from a single NetReplicateAll; after the second call the total must be
        // twice this.
        int updatesToTheReadyPeer;
    };
    // The ready peer is the client (slot 1) on the host and the host (slot 0)
    // on client 1.
    const Row rows[] = {
        {"the host's own entity", kHostGame, 0, 0, 0, 1},
        {"a client's entity on the host", kHostGame, 0, 1, 0, 0},
        {"the client's own entity", kClientGame, 1, 1, 0, 1},
        {"the host's entity on the client", kClientGame, 1, 0, 0, 0},
        {"an entity that is not replicated", kHostGame, 0, 0, 2, 0},
        {"an entity run on every peer", kHostGame, 0, 0, 3, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        socket.sent.clear();
        Be(row.flags, row.clientId);
        // The other end of the game: slot 1 seen from the host, slot 0 seen from the client. Slots
        // 2 and 3 stay free for the two connections that must get nothing.
        const int peerSlot = row.flags == kHostGame ? 1 : 0;
        const nwConnectionHandle peer = Open(peerSlot);
        const nwConnectionHandle notReady = Open(2, false);
        const nwConnectionHandle notRunningTheMap = Open(3);
        socket.Get(notRunningTheMap)->SetSendMask(0);
        LoggingEntity* entity = Owned(row.owner);
        const uint32_t modeFlags = row.networkMode == 0   ? gcEntity::kFlagNetReliable | gcEntity::kFlagNetReplicated
                                   : row.networkMode == 3 ? gcEntity::kFlagNetReliable | gcEntity::kFlagControlledOnEveryPeer
                                                          : 0u;
        // All three mode bits are cleared before the row's own are set, so flags the entity was
        // created with cannot mix with the mode under test. Mode 2 sets none of them.
        const uint32_t modeMask =
            gcEntity::kFlagNetReliable | gcEntity::kFlagNetReplicated | gcEntity::kFlagControlledOnEveryPeer;
        entity->SetEntityFlags((entity->GetEntityFlags() & ~modeMask) | modeFlags);

        gcEntity::NetReplicateAll();
        EXPECT_EQ(UpdatesTo(peer).size(), static_cast<size_t>(row.updatesToTheReadyPeer));
        EXPECT_TRUE(UpdatesTo(notReady).empty());
        EXPECT_TRUE(UpdatesTo(notRunningTheMap).empty());
        // The mask holds exactly the bit of the slot that was served: 1 << 1 = 2 on the host and 1
        // << 0 = 1 on the client. A bit for slot 2 or 3 would mean a peer was recorded as told
        // without a message.
        EXPECT_EQ(entity->GetSentMask(), row.updatesToTheReadyPeer ? 1u << peerSlot : 0u) << "told where it went";
        // The entity goes again every frame; the owner never hears of it.
        gcEntity::NetReplicateAll();
        EXPECT_EQ(UpdatesTo(peer).size(), static_cast<size_t>(2 * row.updatesToTheReadyPeer));

        // The row's entity drops out of the network game.
        entity->SetEntityFlags(entity->GetEntityFlags() & ~modeMask);
        for (const nwConnectionHandle c : {peer, notReady, notRunningTheMap})
            socket.Drop(c);
        ForgetPasses();
    }
}

TEST_F(EntityNetPassTest, AConnectionsFirstUpdateIsFullAndTheNextArePartial)
{
    Be(kHostGame, 0);
    const nwConnectionHandle client = Open(1);
    LoggingEntity* entity = Owned(0);
    for (int frame = 0; frame < 3; ++frame)
        gcEntity::NetReplicateAll();
    // The first frame finds nothing yet sent to slot 1 and sends the whole state; the two that
    // follow send parts.
    EXPECT_EQ(UpdatesTo(client), (std::vector<bool>{true, false, false}));
    // A connection that is reset is told in full again.
    gcEntity::ResetNetConnection(1);
    gcEntity::NetReplicateAll();
    EXPECT_EQ(UpdatesTo(client), (std::vector<bool>{true, false, false, true}));
    // Only slot 1 was served, so the mask is 1 << 1 = 2 again after the reset and the full update
    // that followed it.
    EXPECT_EQ(entity->GetSentMask(), 2u);
}

TEST_F(EntityNetPassTest, ALockStepOrOfflineGameOrOneWithoutAReadyPeerSendsNothingPeriodically)
{
    const struct
    {
        const char* what;
        uint32_t flags;
        bool ready;
    } rows[] = {
        {"lock-step", kHostGame | gcNetGame::kFlagLockStep, true},
        {"offline", 0, true},
        {"no ready peer", kHostGame, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Be(row.flags, 0);
        const nwConnectionHandle client = Open(1, row.ready);
        LoggingEntity* entity = Owned(0);
        // An entity the client owns gives the acknowledgement pass something to follow, so the
        // empty socket below covers both passes and not just the updates.
        LoggingEntity* clients = Owned(1);
        gcEntity::NetReplicateAll();
        // The record is not cleared between rows, so it has to stay empty through all three.
        EXPECT_TRUE(socket.sent.empty());
        EXPECT_EQ(entity->GetSentMask(), 0u);
        EXPECT_EQ(gcEntity::s_pNextNetReplicate, nullptr) << "the walk did not start";
        EXPECT_EQ(gcEntity::s_pNextNetAck, nullptr);
        for (gcEntity* e : {static_cast<gcEntity*>(entity), static_cast<gcEntity*>(clients)})
            e->SetEntityFlags(e->GetEntityFlags() & ~gcEntity::kFlagNetReplicated);
        socket.Drop(client);
    }
}

TEST_F(EntityNetPassTest, AFrameVisitsAtMostItsBoundAndTheNextGoesOnWhereItStopped)
{
    Be(kHostGame, 0);
    const nwConnectionHandle client = Open(1);
    // Five more than one frame may visit, so the first frame must stop inside the ring and the
    // second must wrap round its end.
    const int count = gcEntity::kNetReplicatePerFrame + 5;
    std::vector<gcEntity*> ring;
    for (int i = 0; i < count; ++i)
        Owned(0);
    // The ring's own order is read back here instead of being assumed from the order of creation;
    // the expectations below are slices of it.
    ForEachInRing([&](gcEntity* e) { ring.push_back(e); });
    ASSERT_EQ(static_cast<int>(ring.size()), count);

    gcEntity::NetReplicateAll();
    std::vector<const gcEntity*> first(ring.begin(), ring.begin() + gcEntity::kNetReplicatePerFrame);
    EXPECT_EQ(UpdatedEntities(client), first);
    EXPECT_EQ(gcEntity::s_pNextNetReplicate, ring[gcEntity::kNetReplicatePerFrame]);

    // The next frame takes the rest and starts again at the ring's head,
    // visiting no entity twice in one frame.
    socket.sent.clear();
    gcEntity::NetReplicateAll();
    // The second frame takes the five entities left over and then the first kNetReplicatePerFrame
    // - 5 of the ring, which together make exactly one frame's bound.
    std::vector<const gcEntity*> second(ring.begin() + gcEntity::kNetReplicatePerFrame, ring.end());
    second.insert(second.end(), ring.begin(), ring.begin() + (gcEntity::kNetReplicatePerFrame - 5));
    EXPECT_EQ(UpdatedEntities(client), second);
    for (const gcEntity* e : ring)
        EXPECT_EQ(e->GetSentMask(), 2u);
}

TEST_F(EntityNetPassTest, ARingSmallerThanTheBoundIsWalkedOnceAFrameFromTheCursorRoundToIt)
{
    Be(kHostGame, 0);
    const nwConnectionHandle client = Open(1);
    std::vector<gcEntity*> ring;
    for (int i = 0; i < 3; ++i)
        Owned(0);
    ForEachInRing([&](gcEntity* e) { ring.push_back(e); });
    ASSERT_EQ(ring.size(), 3u);
    // Starting in the middle shows that the walk wraps and that it ends on coming back to its
    // starting point, not at the ring's end: 1, 2, 0, with the cursor on 1 again.
    gcEntity::s_pNextNetReplicate = ring[1];
    gcEntity::NetReplicateAll();
    EXPECT_EQ(UpdatedEntities(client), (std::vector<const gcEntity*>{ring[1], ring[2], ring[0]}));
    EXPECT_EQ(gcEntity::s_pNextNetReplicate, ring[1]);
}

TEST_F(EntityNetPassTest, AcknowledgementsGoToTheOwnerOfWhatThisPeerFollows)
{
    const struct
    {
        const char* what;
        uint32_t flags;
        int clientId;
        // Serves both as the slot of the remote connection and as the client id that owns the
        // followed entity.
        int ownerSlot;
        bool ready;
        int acks;
    } rows[] = {
        {"the client follows the host's entity", kClientGame, 1, 0, true, 1},
        {"the host follows the client's entity", kHostGame, 0, 1, true, 1},
        {"the owner's connection is not ready", kClientGame, 1, 0, false, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        socket.sent.clear();
        Be(row.flags, row.clientId);
        const nwConnectionHandle owner = Open(row.ownerSlot, row.ready);
        LoggingEntity* followed = Owned(row.ownerSlot);
        LoggingEntity* own = Owned(row.clientId);
        gcEntity::NetReplicateAll();
        EXPECT_EQ(socket.Count<gcMsgAckEntityState>(owner), row.acks);
        // The count over all connections equals the count to the owner, so no acknowledgement went
        // anywhere else.
        EXPECT_EQ(socket.Count<gcMsgAckEntityState>(), row.acks) << "only the followed entity is acknowledged";
        EXPECT_EQ(socket.Count<gcMsgUpdateEntityState>(owner), row.ready ? 1 : 0) << "its own goes as an update";
        for (gcEntity* e : {static_cast<gcEntity*>(followed), static_cast<gcEntity*>(own)})
            e->SetEntityFlags(e->GetEntityFlags() & ~gcEntity::kFlagNetReplicated);
        socket.Drop(owner);
        // The third row opens slot 0 again, as the first did, so neither the cursors nor the
        // slot's record may carry over.
        ForgetPasses();
    }
}

// Three entities are fewer than a frame may visit, so each frame is one whole lap of the ring and
// the test can count laps by calling NetReplicateAll.
TEST_F(EntityNetPassTest, AHostTellsAPeerOnceAWholeLapHasPassedSinceItRanTheMap)
{
    Be(kHostGame, 0);
    const nwConnectionHandle client = Open(1);
    socket.Get(client)->SetSendMask(0);
    for (int i = 0; i < 3; ++i)
        Owned(0);
    // Not while the peer loads the map.
    for (int frame = 0; frame < 3; ++frame)
        gcEntity::NetReplicateAll();
    EXPECT_EQ(socket.Count<gcMsgInitialEntityReplicationComplete>(), 0);

    // Running it, the peer is counted from the next lap's start; once that
    // lap is whole it is told, once.
    socket.Get(client)->SetSendMask(1);
    gcEntity::NetReplicateAll();
    EXPECT_EQ(socket.Count<gcMsgInitialEntityReplicationComplete>(), 0);
    EXPECT_FALSE(gcEntity::IsInitialReplicationCompleted(1));
    gcEntity::NetReplicateAll();
    EXPECT_EQ(socket.Count<gcMsgInitialEntityReplicationComplete>(client), 1);
    EXPECT_TRUE(gcEntity::IsInitialReplicationCompleted(1));
    gcEntity::NetReplicateAll();
    EXPECT_EQ(socket.Count<gcMsgInitialEntityReplicationComplete>(), 1);

    // A reset connection is told again after a new lap; a client tells
    // nobody.
    gcEntity::ResetNetConnection(1);
    // The first frame after the reset only brings the walk to the start of a lap that counts, and
    // the second completes it. The total is then 2: one message from before the reset and one from
    // after.
    gcEntity::NetReplicateAll();
    gcEntity::NetReplicateAll();
    EXPECT_EQ(socket.Count<gcMsgInitialEntityReplicationComplete>(), 2);
    Be(kClientGame, 1);
    const nwConnectionHandle host = Open(0);
    for (int frame = 0; frame < 3; ++frame)
        gcEntity::NetReplicateAll();
    EXPECT_EQ(socket.Count<gcMsgInitialEntityReplicationComplete>(host), 0);
}

// The announcement of an entity run on every peer goes over the game
// socket's slots: a loopback socket with a connected client in slot 1.
class EntityAnnouncementTest : public EntityNetPassTest
{
protected:
    void SetUp() override
    {
        EntityNetPassTest::SetUp();
        peer.Install();
        // The announcement goes out through the game socket's handle, so it has to point at the
        // loopback peer before an entity is updated.
        nwNetworkManager::s_hGameSocket = peer.GetHandle();
        nwConnection* client = peer.Open(1);
        ASSERT_NE(client, nullptr);
        client->SetSendMask(1);
    }
    void TearDown() override
    {
        // The global handle is cleared here because the peer it names is a member, destroyed only
        // after TearDown has returned.
        nwNetworkManager::s_hGameSocket = 0;
        EntityNetPassTest::TearDown();
    }

    ScopedNetworkPool pool;
    LoopbackLink link;
    // Declared after the link because it is built from it; members are destroyed in reverse order,
    // so the peer goes before the link.
    LoopbackPeer peer{link, 0, 0xA0001, 2};
};

TEST_F(EntityAnnouncementTest, AnEntityRunOnEveryPeerIsAnnouncedByItsOwnerAlone)
{
    Be(kHostGame, 0);
    constexpr uint32_t kRunOnEveryPeer = gcEntity::kFlagControlledOnEveryPeer | gcEntity::kFlagNetReliable;
    LoggingEntity* hosts = Owned(0, kRunOnEveryPeer);
    LoggingEntity* clients = Owned(1, kRunOnEveryPeer);
    // Both entities must still have their announcement pending; otherwise the empty mask of the
    // client's entity below would prove nothing.
    ASSERT_TRUE(hosts->NeedsInitialUpdate());
    ASSERT_TRUE(clients->NeedsInitialUpdate());
    // The announcement is made by the entity's own Update and not by NetReplicateAll, which sends
    // nothing for an entity run on every peer.
    hosts->Update(0);
    clients->Update(0);
    EXPECT_EQ(hosts->GetSentMask(), 2u) << "the client is told of the host's entity";
    EXPECT_EQ(clients->GetSentMask(), 0u) << "the client's own entity is not sent back to it";
    // The first update settles the announcement even where nobody was told, so the entity does not
    // stay pending.
    EXPECT_FALSE(clients->NeedsInitialUpdate());
}
} // namespace gcEntityNetPassTestNs
