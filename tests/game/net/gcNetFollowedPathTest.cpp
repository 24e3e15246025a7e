// Followed navigation paths between a host and a guest over UDP on
// 127.0.0.1: a guest's update of its own entity cannot take over the path
// the host's pathfinder follows, and a path too long for one message
// neither ends the guest's link nor keeps the guest from seeing the
// pathfinder walk. The host and the guest take turns in this process's
// network layer, except where the guest needs copies of the entities of its
// own: it then runs in a child process.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetEntityReceive.h"
#include "network/nwMsgCounts.h"
#include "tests/game/net/NetGameFixture.h"
#include "tests/game/net/NetMessageFixture.h"
#include "tests/game/value/EntityValueFixture.h"
#include "tests/support/NavMeshFixture.h"

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gcNetFollowedPathTestNs
{
using NetGameFixtureNs::GamePeer;
using NetGameFixtureNs::StepUntil;

class NetFollowedPathTest : public EntityValueFixture
{
protected:
    void SetUp() override
    {
        EntityValueFixture::SetUp();
        m_saved = NetGameStatics();
        map = NewRunningMap(m_mapPool);
        ASSERT_NE(map, nullptr);
        ForgetReplicationPasses();
        nwDropCounts::Reset();
        gcNetReceive::ResetDropCounts();
        gcNetEntityReceive::ResetDropCounts();
        NETHostSetAbsent(false);
        NETHostSetPortMap(0);
        OSHostClearReports();
    }
    void TearDown() override
    {
        for (gcEntity* entity : m_walkers)
            if (gcEntityController* controller = entity->GetPrimaryController())
                controller->CancelFollowPath();
        for (GamePeer* peer : {&host, &guest})
            peer->Destroy();
        nwSocket::s_pSockets[0] = nullptr;
        nwNetworkManager::s_hGameSocket = 0;
        ForgetReplicationPasses();
        m_saved.Restore();
        gcNetGame::s_endError = nwConnection::kErrorNone;
        NETHostSetPortMap(-1);
        delete map;
        EntityValueFixture::TearDown();
    }
    // A walker in the world that the peer of the client id drives.
    gcEntity& Walker(int owner, const mVec3& at)
    {
        mOCS frame = mOCS::Identity();
        frame.position = at;
        gcEntity& entity = world.Walker(frame);
        entity.AddFlags(cObject::kFlagLoaded);
        // Peers replicate only what stands in a world (one that outlives
        // the scene's entities).
        static eWorld s_peersWorld;
        entity.AddToWorld(&s_peersWorld);
        entity.SetEntityFlags(entity.GetEntityFlags() | gcEntity::kFlagNetReplicated);
        entity.SetNetClientId(owner, 0);
        m_walkers.push_back(&entity);
        return entity;
    }
    // Makes the entity's navigation path an object of the GUID through the
    // points, and the entity follow it from its start.
    static void Follow(gcEntity& entity, const cGUID& guid, const std::vector<mVec3>& points)
    {
        gcEntityControllerCommonState& state = *entity.GetCommonControllerState();
        ASSERT_TRUE(state.m_navPath.Create(guid, static_cast<int>(points.size())));
        ePath* path = state.m_navPath.Get();
        for (size_t i = 0; i < points.size(); ++i)
            path->m_points[0][static_cast<int>(i)].frame.position = points[i];
        path->CalculateDistances(-1);
        entity.SetPosition(points.front());
        state.m_pathController.Reset(cHandleT<ePath>(path), points.front(), 0.0f, 1.0f, false, false);
        state.m_flags |= gcEntityControllerCommonState::kFollowingPath;
        state.m_pathLookAheadTime = 0.25f;
    }
    // The point the distance along the entity's followed path gives.
    static mVec3 Along(const gcEntity& entity, float distance)
    {
        const ePath* path = entity.GetCommonControllerState()->m_pathController.m_path.Get();
        mVec3 at(0.0f, 0.0f, 0.0f);
        if (path)
            path->GetPosAtT(path->GetPathT(distance, 0), 0, &at);
        return at;
    }
    // One frame of the entity's walk: it stands at the distance along its
    // path, moving at the speed, and its follower catches up.
    static void WalkTo(gcEntity& entity, float distance, float speed)
    {
        entity.SetPosition(Along(entity, distance));
        entity.GetCommonControllerState()->m_velocity = mVec3(speed, 0.0f, 0.0f);
        entity.GetPrimaryController()->HandleFollowPath(20);
    }
    static std::vector<mVec3> Positions(const eNavMeshPath& nav)
    {
        std::vector<mVec3> out;
        if (const ePath* path = nav.Get())
            for (int i = 0; i < path->GetNumPoints(); ++i)
                out.push_back(path->m_points[0][i].frame.position);
        return out;
    }

    void Host()
    {
        host.As([] { ASSERT_TRUE(gcNetGame::StartServer(1)); });
        ASSERT_NE(host.socket, nullptr);
        m_hostPort = static_cast<uint16_t>(NETHostGetCounters().lastHostPort);
    }
    // The guest asks to join the host at its port.
    void StartGuest()
    {
        NETAddress at;
        at.ip = 0x7F000001u;
        at.port = m_hostPort;
        guest.As([&] { ASSERT_TRUE(gcNetGame::StartClient(false, nwUdpTransport::ToAddress(at))); });
    }

    gcMap* map = nullptr;
    GamePeer host;
    GamePeer guest;
    uint16_t m_hostPort = 0;

private:
    NavPoolScope m_navPool;
    std::vector<gcEntity*> m_walkers;
    cDynamicMemPool m_mapPool{"FollowedPathMap", 1024 * 1024, 0};
    NetGameStatics m_saved;
};

// The host's pathfinder follows its route. A guest that learnt the route's
// key sends a full update of its own entity whose path record names that
// key with two points far away: the record is dropped and counted, the
// pathfinder's route keeps its object and points, also once the guest's
// entity has cleared its path, and the pathfinder walks it to its end.
TEST_F(NetFollowedPathTest, AGuestsRecordNamingThePathfindersRouteLeavesItWalkingIt)
{
    Host();
    ASSERT_NO_FATAL_FAILURE(StartGuest());
    ASSERT_TRUE(StepUntil(guest, host, [&] { return guest.clientId == 1; })) << "the guest never got its id";

    // The guest's entity follows two points far away under the key the
    // route will have, and the guest sends its full update.
    constexpr uint32_t kRouteKey = 0x00A7E5E5;
    gcEntity& guests = Walker(1, mVec3(0.0f, 0.0f, 0.0f));
    ASSERT_NO_FATAL_FAILURE(Follow(guests, cGUID(kRouteKey, 0),
                                   {mVec3(-500.0f, 7.0f, 3.0f), mVec3(-500.0f, 7.0f, 3.0f)}));
    guest.As([&] {
        nwSocket* socket = nwNetworkManager::GetGameSocket();
        ASSERT_NE(socket, nullptr);
        ASSERT_TRUE(socket->Send(gcNetGame::s_hServerConnection, nwConnection::kSendReliable,
                                 gcMsgUpdateEntityState(cHandleT<gcEntity>(&guests), true)));
    });
    guests.GetPrimaryController()->CancelFollowPath();

    // The host's pathfinder follows its route, whose object has that key.
    gcEntity& pathfinder = Walker(0, mVec3(0.0f, 0.0f, 0.0f));
    const std::vector<mVec3> route = {mVec3(0.0f, 0.0f, 0.0f), mVec3(4.0f, 0.0f, 0.0f), mVec3(4.0f, 3.0f, 0.0f),
                                      mVec3(8.0f, 3.0f, 0.0f)};
    ASSERT_NO_FATAL_FAILURE(Follow(pathfinder, cGUID(kRouteKey ^ 0x33, 0x33), route));
    const gcEntityControllerCommonState& state = *pathfinder.GetCommonControllerState();
    const cHandle routeHandle = state.m_navPath.GetHandle();
    ASSERT_EQ(state.m_navPath.Get()->GetKey().GetKey(), kRouteKey);

    const uint64_t received = nwMsgCounts::GetReceived(gcMsgUpdateEntityState::kTypeId);
    ASSERT_TRUE(StepUntil(guest, host,
                          [&] { return nwMsgCounts::GetReceived(gcMsgUpdateEntityState::kTypeId) > received; }))
        << "the host never read the guest's update";
    EXPECT_EQ(gcNetEntityReceive::GetDropCount(gcNetEntityReceive::kDropForeignPath), 1u);
    // The summary counts it in its `net dropped` and says why.
    EXPECT_EQ(gcNetDropReport::GetDropped(), 1u);
    EXPECT_EQ(NetDropReportLines(), "network: dropped 1: path record naming a path its entity does not hold\n");
    EXPECT_NE(host.Connection(1), nullptr) << "the guest stays";

    for (const char* when : {"after the guest's update", "after the guest's entity cleared its path"})
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(guests.GetCommonControllerState()->m_navPath.Get(), nullptr);
        ASSERT_EQ(state.m_navPath.GetHandle(), routeHandle);
        ASSERT_NE(state.m_navPath.Get(), nullptr) << "the route lives";
        EXPECT_EQ(Positions(state.m_navPath), route);
        EXPECT_EQ(state.m_pathController.m_path.Get(), state.m_navPath.Get());
        guests.GetPrimaryController()->CancelFollowPath();
    }

    // The pathfinder walks its route: the follower keeps up with it until
    // it stands at the route's end.
    const float length = state.m_navPath.Get()->GetLength(0);
    ASSERT_FLOAT_EQ(length, 11.0f);
    for (float walked = 0.5f; walked < length - 0.25f; walked += 0.5f)
    {
        SCOPED_TRACE(walked);
        WalkTo(pathfinder, walked, 15.0f);
        ASSERT_TRUE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);
        EXPECT_NEAR(state.m_pathController.m_currentDistance, walked, 1e-3f);
        EXPECT_TRUE(Along(pathfinder, walked).ApproxEqual(pathfinder.GetPosition(), 1e-4f));
    }
    WalkTo(pathfinder, length, 15.0f);
    EXPECT_FALSE(state.m_flags & gcEntityControllerCommonState::kFollowingPath) << "it arrived";
    EXPECT_TRUE(pathfinder.GetPosition().ApproxEqual(route.back(), 1e-4f));
}

// What the guest's process saw of the pathfinder.
struct GuestView
{
    bool joined = false;
    bool connected = false;
    bool moved = false;
    float position[3] = {};
};

// A route zigzagging along x, and the bytes its pathfinder's full update
// takes with the route in it.
struct LongRoute
{
    const char* name;
    int points;
    int leastBytes;
    int mostBytes;
};

const LongRoute kLongRoutes[] = {
    // Past the stream a message is written into.
    {"PastTheMessageStream", 200, nwConnection::kMessageStreamSize + 1, 64 * 1024},
    // Within that stream, but past the payload one message may carry.
    {"PastAPayloadWithinTheStream", 144, nwConnection::kMostPayloadBytes + 1, nwConnection::kMessageStreamSize},
};

void PrintTo(const LongRoute& row, std::ostream* os)
{
    *os << row.points << " points, " << row.leastBytes << " to " << row.mostBytes << " bytes";
}

class NetLongFollowedPathTest : public NetFollowedPathTest, public ::testing::WithParamInterface<LongRoute>
{
protected:
    // The bytes of the entity's full update with its followed path in it,
    // as the message's write measures them before it would leave the path
    // out: its fields, then a full update pass (for no connection, so no
    // connection's record changes).
    static int FullUpdateBytesWithPath(gcEntity& entity)
    {
        std::vector<uint8_t> buffer(64 * 1024);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        out.Write(true);
        out.Write(entity.GetKey().GetKey(), 32, true);
        out.Write(entity.IsDynamic());
        if (entity.IsDynamic())
            cHandle(entity.GetTemplate().Get()).Write(out);
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
        visitor.SetFullReplication(true);
        visitor.SetNetConnection(-1);
        entity.Replicate(&visitor);
        EXPECT_FALSE(out.HasBufferOverflowed());
        return out.NumBytesWritten();
    }
};

// A pathfinder follows a long route, whose full update with the route would
// not fit one message: past the stream a message is written into, or within
// it but past a message's payload. A guest in a process of its own joins:
// the host keeps it and walks the pathfinder along the route, and the
// guest's copy comes to stand where the host's does. A checkpoint of the
// pathfinder carries the whole route: restored on a side that lacks it, it
// follows the same points.
TEST_P(NetLongFollowedPathTest, APathTooLongForOneMessageKeepsTheGuestAndItsCopyWalksWithTheHosts)
{
    const LongRoute& row = GetParam();
    gcEntity& pathfinder = Walker(0, mVec3(0.0f, 0.0f, 0.0f));
    Host();
    ASSERT_NE(m_hostPort, 0);
    int toGuest[2];
    int fromGuest[2];
    ASSERT_EQ(::pipe2(toGuest, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromGuest, O_CLOEXEC), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The guest: its copies of the entities are this process's (the
        // other threads, idle, are not). It plays until its copy of the
        // pathfinder stands where the host says its own ended (or time
        // runs out), tells what it saw and leaves without tearing anything
        // down.
        ::close(toGuest[1]);
        ::close(fromGuest[0]);
        GuestView view;
        StartGuest();
        const mVec3 start = pathfinder.GetPosition();
        mVec3 end(0.0f, 0.0f, 0.0f);
        bool told = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until)
        {
            guest.Step();
            view.joined = view.joined || guest.clientId == 1;
            const mVec3 at = pathfinder.GetPosition();
            view.moved = view.moved || !at.ApproxEqual(start, 0.0f);
            pollfd word{toGuest[0], POLLIN, 0};
            if (!told && ::poll(&word, 1, 0) > 0)
                told = ::read(toGuest[0], &end, sizeof end) == static_cast<ssize_t>(sizeof end);
            if (told && at.ApproxEqual(end, 1e-3f))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        view.connected = guest.Connection(0) != nullptr &&
                         guest.Connection(0)->GetStatus() == nwConnection::kStatusConnected;
        const mVec3 at = pathfinder.GetPosition();
        view.position[0] = at.x;
        view.position[1] = at.y;
        view.position[2] = at.z;
        const ssize_t sent = ::write(fromGuest[1], &view, sizeof view);
        ::_exit(sent == static_cast<ssize_t>(sizeof view) ? 0 : 1);
    }
    ::close(toGuest[0]);
    ::close(fromGuest[1]);
    struct Reap
    {
        pid_t pid;
        int end;
        int view;
        ~Reap()
        {
            ::close(end);
            ::close(view);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap{child, toGuest[1], fromGuest[0]};

    // The route: the row's points zigzagging along x.
    std::vector<mVec3> route;
    for (int i = 0; i < row.points; ++i)
        route.push_back(mVec3(0.4f * static_cast<float>(i), (i % 2) ? 0.3f : 0.0f, 0.0f));
    ASSERT_NO_FATAL_FAILURE(Follow(pathfinder, cGUID(0x7E570200, 0x1), route));
    const gcEntityControllerCommonState& state = *pathfinder.GetCommonControllerState();
    const float length = state.m_navPath.Get()->GetLength(0);
    const int bytes = FullUpdateBytesWithPath(pathfinder);
    EXPECT_GE(bytes, row.leastBytes) << "the full update with the route";
    EXPECT_LE(bytes, row.mostBytes) << "the full update with the route";

    // The host plays until the guest has joined, then walks the pathfinder
    // a frame at a time, sending what changed each frame.
    const auto Frame = [&] {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    const auto joining = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < joining && !(host.Connection(1) && host.Connection(1)->IsReady()))
        Frame();
    ASSERT_NE(host.Connection(1), nullptr) << "the guest never joined\n" << NetGameFixtureNs::Reports();
    host.As([&] { host.Connection(1)->SetSendMask(1); });
    float walked = 0.0f;
    for (int frame = 0; frame < 150; ++frame)
    {
        walked += 0.2f;
        WalkTo(pathfinder, walked, 6.0f);
        host.As([] {
            // A network update: one count of the replication groups.
            gcReplicationGroup::AdvanceUpdateCount();
            gcEntity::NetReplicateAll();
        });
        Frame();
        ASSERT_NE(host.Connection(1), nullptr) << "the host dropped its guest at frame " << frame << "\n"
                                               << NetGameFixtureNs::Reports();
    }
    ASSERT_TRUE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);
    ASSERT_LT(walked, length);

    // The guest is told where the pathfinder ended; the host plays on until
    // the guest answers.
    const mVec3 end = pathfinder.GetPosition();
    ASSERT_EQ(::write(reap.end, &end, sizeof end), static_cast<ssize_t>(sizeof end));
    GuestView view;
    bool answered = false;
    const auto answering = std::chrono::steady_clock::now() + std::chrono::seconds(70);
    while (!answered && std::chrono::steady_clock::now() < answering)
    {
        Frame();
        pollfd ready{reap.view, POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0)
            answered = ::read(reap.view, &view, sizeof view) == static_cast<ssize_t>(sizeof view);
    }
    ASSERT_TRUE(answered) << "the guest never answered";

    EXPECT_EQ(NetGameFixtureNs::Reports().find("left"), std::string::npos) << NetGameFixtureNs::Reports();
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kSendTooLarge), 0u);
    EXPECT_NE(host.Connection(1), nullptr);
    EXPECT_TRUE(view.joined);
    EXPECT_TRUE(view.connected) << "the guest's link to its host";
    EXPECT_TRUE(view.moved) << "the guest's copy walked";
    const mVec3 seen(view.position[0], view.position[1], view.position[2]);
    EXPECT_TRUE(seen.ApproxEqual(end, 1e-3f)) << "the guest sees the pathfinder at " << seen.x << " " << seen.y << " "
                                              << seen.z << ", the host has it at " << end.x << " " << end.y << " "
                                              << end.z;

    // A checkpoint of the pathfinder, restored where its route is gone.
    const std::vector<mVec3> followed = Positions(state.m_navPath);
    const uint32_t key = state.m_navPath.Get()->GetKey().GetKey();
    std::vector<uint8_t> buffer(64 * 1024);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    out.fullFloats = true;
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &out);
    pathfinder.Replicate(&save);
    ASSERT_FALSE(out.HasBufferOverflowed());
    pathfinder.GetPrimaryController()->CancelFollowPath();
    ASSERT_EQ(cManager::Find(cObjectKey(key)), nullptr);
    cInStream in(buffer.data(), out.NumBytesWritten());
    in.fullFloats = true;
    gcReplicationVisitor restore(gcReplicationVisitor::kMemCardRead, &in);
    pathfinder.Replicate(&restore);
    EXPECT_FALSE(in.HasOverrun());
    ASSERT_NE(state.m_navPath.Get(), nullptr);
    EXPECT_EQ(state.m_navPath.Get()->GetKey().GetKey(), key);
    ASSERT_EQ(Positions(state.m_navPath).size(), static_cast<size_t>(row.points));
    EXPECT_EQ(Positions(state.m_navPath), followed);
    EXPECT_EQ(state.m_pathController.m_path.Get(), state.m_navPath.Get());
    EXPECT_TRUE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);
}

INSTANTIATE_TEST_SUITE_P(Routes, NetLongFollowedPathTest, ::testing::ValuesIn(kLongRoutes),
                         [](const ::testing::TestParamInfo<LongRoute>& info) { return std::string(info.param.name); });
} // namespace gcNetFollowedPathTestNs
