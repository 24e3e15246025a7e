// A host's guest slot over its life: a guest joins and has its initial
// update, leaves, and another guest is accepted into the same slot. The
// host and its guests share this process and take turns in the network
// layer's table; the host's entities are the fixture's.
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "tests/game/net/NetGameFixture.h"
#include "tests/game/net/NetMessageFixture.h"

#include <string>
#include <vector>

namespace gcNetGuestSlotTestNs
{
using NetGameFixtureNs::GamePeer;
using NetGameFixtureNs::StepUntil;

class NetGuestSlotTest : public NetMessageFixture
{
protected:
    NetGuestSlotTest() { installRecording = false; }
    void SetUp() override
    {
        NetMessageFixture::SetUp();
        ForgetReplicationPasses();
        NETHostSetAbsent(false);
        NETHostSetPortMap(0);
        OSHostClearReports();
        EventProbe::Take();
    }
    void TearDown() override
    {
        // The probes' log is the process's: what this test's probe wrote
        // goes with it.
        EventProbe::Take();
        for (GamePeer* peer : {&host, &first, &second})
            peer->Destroy();
        nwSocket::s_pSockets[0] = nullptr;
        nwNetworkManager::s_hGameSocket = 0;
        ForgetReplicationPasses();
        gcNetGame::s_endError = nwConnection::kErrorNone;
        NETHostSetPortMap(-1);
        NetMessageFixture::TearDown();
    }

    // A guest joins the host at its port and holds the id the host gave.
    void Join(GamePeer& guest)
    {
        NETAddress at;
        at.ip = 0x7F000001u;
        at.port = m_hostPort;
        guest.As([&] { ASSERT_TRUE(gcNetGame::StartClient(false, nwUdpTransport::ToAddress(at))); });
        ASSERT_TRUE(StepUntil(guest, host, [&] { return guest.clientId == 1; }))
            << "the guest never got its id (it holds " << guest.clientId << ")";
    }
    // The guest in slot 1 runs the host's map (as its loaded state tells
    // the host); the host replicates once a frame until the guest has run
    // "OnInitialNetUpdateComplete" (or a bound of frames passed).
    bool PlayUntilTheGuestIsComplete(GamePeer& guest)
    {
        host.As([&] {
            if (nwConnection* connection = host.Connection(1))
                connection->SetSendMask(1);
        });
        for (int frame = 0; frame < 400 && completedOn.empty(); ++frame)
        {
            host.As([] { gcEntity::NetReplicateAll(); });
            host.Step();
            guest.Step();
        }
        return !completedOn.empty();
    }

    GamePeer host;
    GamePeer first;
    GamePeer second;
    // The client id of each peer that ran "OnInitialNetUpdateComplete".
    std::vector<int> completedOn;
    uint16_t m_hostPort = 0;
};

// A slot the first guest left is the second guest's: the host owes it
// every entity's state in full and tells it when the initial update is
// complete, as it did the first. The entities the first guest drove pass
// to the host with an all-ones sent mask when it leaves.
TEST_F(NetGuestSlotTest, ASecondGuestInALeftSlotGetsTheFullInitialUpdate)
{
    EventProbe::Attach(game->GetGame()->GetEvent(gcGame::kOnInitialNetUpdateComplete), "complete",
                       [this] { completedOn.push_back(gcNetGame::s_nClientId); });
    LoggingEntity* hosts = Placed(0);
    LoggingEntity* firstGuests = Placed(1);

    host.As([] { ASSERT_TRUE(gcNetGame::StartServer(1)); });
    ASSERT_NE(host.socket, nullptr);
    m_hostPort = static_cast<uint16_t>(NETHostGetCounters().lastHostPort);
    ASSERT_NO_FATAL_FAILURE(Join(first));
    ASSERT_TRUE(PlayUntilTheGuestIsComplete(first)) << "the first guest never had its initial update";
    EXPECT_EQ(completedOn, std::vector<int>{1});
    EXPECT_EQ(hosts->GetSentMask(), 2u) << "the first guest was told of the host's entity";

    // The first guest goes; the host takes over its entity.
    first.As([] { gcNetGame::Stop(); });
    ASSERT_TRUE(StepUntil(first, host, [&] { return host.Connection(1) == nullptr; }))
        << "the host never saw its guest leave";
    first.Destroy();
    EXPECT_NE(NetGameFixtureNs::Reports().find("network: guest 1 left"), std::string::npos)
        << NetGameFixtureNs::Reports();
    EXPECT_EQ(firstGuests->GetNetClientId(), 0);
    EXPECT_EQ(firstGuests->GetSentMask(), ~0u);

    // The second guest is accepted into slot 1: nothing the first was sent
    // counts for it.
    completedOn.clear();
    ASSERT_NO_FATAL_FAILURE(Join(second));
    EXPECT_FALSE(gcEntity::IsInitialReplicationCompleted(1));
    EXPECT_EQ(hosts->GetSentMask() & 2u, 0u) << "the host's entity is owed to the new guest in full";
    EXPECT_EQ(firstGuests->GetSentMask(), ~2u) << "only the new guest's bit is owed";

    ASSERT_TRUE(PlayUntilTheGuestIsComplete(second)) << "the second guest never had its initial update";
    EXPECT_EQ(completedOn, std::vector<int>{1});
    EXPECT_EQ(hosts->GetSentMask(), 2u) << "the new guest was told of the host's entity in full";
    EXPECT_EQ(firstGuests->GetSentMask(), ~0u) << "and of the entity the host took over";
}
} // namespace gcNetGuestSlotTestNs
