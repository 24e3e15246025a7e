// The map, region and loaded-state messages: their payloads, the loaded-state
// exchange and the send-mask bits it keeps, the map a client is told to run,
// the state request, region loads and the state updates.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/net/gcMsgLoadRegions.h"
#include "game/net/gcMsgRequestLoadedState.h"
#include "game/net/gcMsgUpdateMapState.h"
#include "game/net/gcMsgUpdateRegionState.h"
#include "game/net/gcNetReceive.h"
#include "network/nwMsgType.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/game/net/MapMessageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace gcMapMessagesTestNs
{
struct Encoded
{
    std::vector<uint8_t> bytes;
    int bits = 0;
    bool written = false;
};

Encoded Encode(const nwMsg& message, nwConnectionHandle connection = 0)
{
    uint8_t buffer[1200] = {};
    cOutStream out(buffer, sizeof buffer);
    out.written = true;
    message.Write(out, 0, nwAddress(), connection);
    Encoded e;
    e.bits = out.GetCurrentOffset();
    e.bytes.assign(buffer, buffer + out.NumBytesWritten());
    e.written = out.written;
    return e;
}

// Decodes every prefix shorter than the payload into a copy of sentinel:
// each must be refused with the copy unchanged (same check as same).
template <class T, class Same>
void ExpectEveryCutRefused(const Encoded& e, const T& sentinel, Same same)
{
    for (size_t n = 0; n < e.bytes.size(); ++n)
    {
        SCOPED_TRACE(n);
        T copy = sentinel;
        cInStream in(e.bytes.data(), static_cast<int>(n));
        EXPECT_FALSE(copy.Decode(in));
        EXPECT_TRUE(same(copy, sentinel));
    }
}

bool SameLoadMap(const gcMsgLoadMap& a, const gcMsgLoadMap& b)
{
    return a.m_map == b.m_map && a.m_nInstanceId == b.m_nInstanceId && a.m_loadingScreen == b.m_loadingScreen &&
           a.m_regions[0] == b.m_regions[0] && a.m_regions[1] == b.m_regions[1] &&
           a.m_nRegionSetGroup == b.m_nRegionSetGroup && a.m_nRegionSetIndex == b.m_nRegionSetIndex;
}

bool SameState(const gcMsgLoadedState& a, const gcMsgLoadedState& b)
{
    return a.m_bReply == b.m_bReply && a.m_nInstanceId == b.m_nInstanceId && a.m_map == b.m_map &&
           a.m_regions[0] == b.m_regions[0] && a.m_regions[1] == b.m_regions[1] && a.m_bMapStarted == b.m_bMapStarted;
}

bool SameRegions(const gcMsgLoadRegions& a, const gcMsgLoadRegions& b)
{
    return a.m_regions[0] == b.m_regions[0] && a.m_regions[1] == b.m_regions[1] && a.m_bLoadAll == b.m_bLoadAll;
}
} // namespace gcMapMessagesTestNs

using namespace gcMapMessagesTestNs;

// Each kind reads back what it wrote, in the bits the compact forms give
// (a zero GUID costs 4 bits, a large word 33, a set GUID half 33), and a
// payload cut anywhere is refused whole.
TEST(MapMessagePayloadTest, KindsReadBackWhatTheyWroteAndRefuseEveryCut)
{
    gcMsgLoadMap load;
    EXPECT_EQ(Encode(load).bits, 4 + 2 + 4 + 33 + 33 + 4 + 4) << "defaults";
    load.m_map = cGUID(0x12345678, 0x9ABCDEF0);
    load.m_nInstanceId = 0x80000001u;
    load.m_loadingScreen = cGUID(0, 3);
    load.m_regions[0] = cGUID(0xFFFFFFFF, 1);
    load.m_regions[1] = cGUID(7, 0);
    load.m_nRegionSetGroup = 4;
    load.m_nRegionSetIndex = -2;
    const Encoded loadBytes = Encode(load);
    gcMsgLoadMap loadBack;
    cInStream loadIn(loadBytes.bytes.data(), static_cast<int>(loadBytes.bytes.size()));
    ASSERT_TRUE(loadBack.Decode(loadIn));
    EXPECT_TRUE(SameLoadMap(loadBack, load));
    EXPECT_EQ(loadIn.GetCurrentOffset(), loadBytes.bits);
    ExpectEveryCutRefused(loadBytes, gcMsgLoadMap(), SameLoadMap);

    gcMsgLoadedState state;
    EXPECT_EQ(Encode(state).bits, 1 + 4 + 2 + 4 + 4 + 1) << "defaults";
    state.m_bReply = true;
    state.m_map = cGUID(1, 2);
    state.m_nInstanceId = 0xFFFFFFFFu;
    state.m_regions[0] = cGUID(3, 4);
    state.m_bMapStarted = true;
    const Encoded stateBytes = Encode(state);
    gcMsgLoadedState stateBack;
    cInStream stateIn(stateBytes.bytes.data(), static_cast<int>(stateBytes.bytes.size()));
    ASSERT_TRUE(stateBack.Decode(stateIn));
    EXPECT_TRUE(SameState(stateBack, state));
    ExpectEveryCutRefused(stateBytes, gcMsgLoadedState(), SameState);

    const cGUID regions[2] = {cGUID(9, 9), cGUID()};
    const gcMsgLoadRegions loadRegions(regions, true);
    const Encoded regionBytes = Encode(loadRegions);
    EXPECT_EQ(regionBytes.bits, 33 + 33 + 4 + 1);
    gcMsgLoadRegions regionsBack;
    cInStream regionIn(regionBytes.bytes.data(), static_cast<int>(regionBytes.bytes.size()));
    ASSERT_TRUE(regionsBack.Decode(regionIn));
    EXPECT_TRUE(SameRegions(regionsBack, loadRegions));
    ExpectEveryCutRefused(regionBytes, gcMsgLoadRegions(), SameRegions);

    EXPECT_EQ(Encode(gcMsgRequestLoadedState()).bits, 0);
}

class MapMessagesTest : public MapMessageFixture
{
};

// The host's side of the exchange, over a client's connection: what each
// loaded state does to the connection's send mask and what goes back.
TEST_F(MapMessagesTest, LoadedStatesSetTheSendMaskAndAnswerAsTheyAsk)
{
    BeHost();
    const nwConnectionHandle client = m_socket->Open(1);
    const cGUID unknown(0x77, 1);
    const struct
    {
        const char* name;
        cGUID map;
        unsigned instance;
        cGUID regions[2];
        bool reply;
        uint32_t before, after;
        int answers, loadMaps;
    } cases[] = {
        {"zero regions set bit 0 alone", kMap, kInstance, {}, false, 0, 0x1, 0, 0},
        {"another instance of the map clears and sets nothing", kMap, 9, {Region(0), Region(1)}, false, 0x10007,
         0x10000, 0, 0},
        {"another map clears and sets nothing", cGUID(0x6A0, 0x200), kInstance, {Region(0)}, false, 0x7, 0, 0, 0},
        {"a matching state that asks is answered", kMap, kInstance, {Region(0), Region(1)}, true, 0, 0x7, 1, 0},
        {"region 20 sets no bit, region 3 its own", kMap, kInstance, {Region(20), Region(3)}, false, 0, 0x11, 0, 0},
        {"region 14 sets the last loaded-content bit", kMap, kInstance, {Region(14), Region(15)}, false, 0, 0x8001,
         0, 0},
        {"a region the map lacks sets none", kMap, kInstance, {unknown, Region(2)}, false, 0, 0x9, 0, 0},
        {"another instance that asks gets the map to run", kMap, 9, {}, true, 0x5, 0x5, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_socket->sent.clear();
        SetMask(client, c.before);
        gcMsgLoadedState state;
        state.m_map = c.map;
        state.m_nInstanceId = c.instance;
        state.m_regions[0] = c.regions[0];
        state.m_regions[1] = c.regions[1];
        state.m_bReply = c.reply;
        state.m_bMapStarted = true;
        state.Apply(client);
        EXPECT_EQ(Mask(client), c.after);
        EXPECT_EQ(m_socket->Count<gcMsgLoadedState>(client), c.answers);
        EXPECT_EQ(m_socket->Count<gcMsgLoadMap>(client), c.loadMaps);
        if (const gcMsgLoadedState* answer = c.answers ? LastSent<gcMsgLoadedState>() : nullptr)
        {
            EXPECT_FALSE(answer->m_bReply);
            EXPECT_EQ(answer->m_nInstanceId, kInstance);
            EXPECT_EQ(answer->m_regions[0], Region(0));
            EXPECT_EQ(answer->m_regions[1], Region(1));
        }
        if (const gcMsgLoadMap* load = c.loadMaps ? LastSent<gcMsgLoadMap>() : nullptr)
        {
            EXPECT_EQ(load->m_map, kMap);
            EXPECT_EQ(load->m_nInstanceId, kInstance);
        }
    }
    EXPECT_FALSE(m_map->IsExiting());
}

// One round trip: the client's state asks, the host answers without asking;
// the client's own report of its regions (in place already) asks nothing
// either, so the host stays quiet. Both sides end with the map's and the
// regions' bits.
TEST_F(MapMessagesTest, TheExchangeEndsAfterOneRoundTrip)
{
    const nwConnectionHandle server = m_socket->Open(0);
    const nwConnectionHandle client = m_socket->Open(1);
    BeHost();
    gcMsgLoadedState::CurrentState(true).Apply(client);
    ASSERT_EQ(m_socket->Count<gcMsgLoadedState>(client), 1);
    const gcMsgLoadedState answer = *LastSent<gcMsgLoadedState>();
    EXPECT_FALSE(answer.m_bReply);

    BeClient(server);
    m_socket->sent.clear();
    answer.Apply(server);
    EXPECT_TRUE(gcNetGame::IsServerReady());
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagServerLoaded));
    EXPECT_EQ(m_map->GetNumQueuedRegions(), 0) << "the host's regions are the client's";
    EXPECT_EQ(m_socket->Count<gcMsgLoadedState>(), 0);
    const gcMsgLoadedState report = gcMsgLoadedState::CurrentState(false);

    BeHost();
    report.Apply(client);
    EXPECT_TRUE(m_socket->sent.empty());
    EXPECT_EQ(Mask(client), 0x7u);
    EXPECT_EQ(Mask(server), 0x7u);
    EXPECT_TRUE(gcNetGame::AreClientsInSync());
}

// A client that hears the host's state for regions it does not hold loads
// them together; a state while no map has started, or while a full-screen
// streamed cinematic plays, changes nothing.
TEST_F(MapMessagesTest, AClientLoadsTheHostsRegionsOnlyOnceItsMapHasStarted)
{
    const nwConnectionHandle server = m_socket->Open(0);
    BeClient(server);
    gcMsgLoadedState host;
    host.m_map = kMap;
    host.m_nInstanceId = kInstance;
    host.m_regions[0] = Region(2);
    host.m_regions[1] = Region(3);

    const struct
    {
        const char* name;
        uint32_t flags;
    } refused[] = {
        {"not started", gcMap::kFlagRunning},
        {"full-screen cinematic playing",
         gcMap::kFlagStarted | gcMap::kFlagRunning | gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        m_map->SetMapFlags(c.flags);
        SetMask(server, 0x3);
        host.Apply(server);
        EXPECT_EQ(Mask(server), 0x3u);
        EXPECT_EQ(m_map->GetNumQueuedRegions(), 0);
    }
    m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning);
    host.Apply(server);
    EXPECT_EQ(Mask(server), 0x1u | 0x8u | 0x10u);
    EXPECT_EQ(m_map->GetNumQueuedRegions(), 2);
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagMultiRegionLoading));
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagServerLoaded)) << "the host's map had not started";
}

// The map to run: fields applied first, whatever follows.
TEST_F(MapMessagesTest, ALoadMapMessageNamesTheNextMapAndItsStartRegions)
{
    const nwConnectionHandle server = m_socket->Open(0);
    BeClient(server);
    const cGUID other(0x6A0, 0x300), screen(0x6A0, 0x301);

    gcMsgLoadMap load;
    load.m_map = other;
    load.m_loadingScreen = screen;
    load.m_nInstanceId = 0;
    for (int i = 0; i < 8; ++i)
    {
        load.Apply(server);
        EXPECT_EQ(m_game->GetNextMapInstanceId() & 1u, 1u) << "a random odd instance";
    }
    EXPECT_EQ(m_game->GetNextMap(), other);
    EXPECT_EQ(m_game->GetNextLoadingScreen(), screen);

    gcMap::s_nInitialRegionSetGroup = 4;
    gcMap::s_nInitialRegionSetIndex = 5;
    load.m_nRegionSetGroup = -1;
    load.m_regions[0] = Region(2);
    load.m_regions[1] = Region(3);
    load.Apply(server);
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[0], Region(2));
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[1], Region(3));
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, 4) << "kept";
    load.m_nRegionSetGroup = 0;
    load.m_nRegionSetIndex = 3;
    load.Apply(server);
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[0], cGUID());
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[1], cGUID());
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, 0);
    EXPECT_EQ(gcMap::s_nInitialRegionSetIndex, 3);
}

TEST_F(MapMessagesTest, ALoadMapMessageEndsTheRunningMapOnlyForAnotherInstanceOutsideACinematic)
{
    const nwConnectionHandle server = m_socket->Open(0);
    BeClient(server);
    const struct
    {
        const char* name;
        unsigned instance;
        uint32_t cinematic;
        bool exits;
    } cases[] = {
        {"the same instance runs on", kInstance, 0, false},
        {"another instance ends it", 9, 0, true},
        {"a full-screen cinematic holds it", 9, gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying, false},
        {"a full-screen movie holds it", 9, gcMap::kFlagFullscreenMovie, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning | c.cinematic);
        SetMask(server, 0x3FFFF);
        gcMsgLoadMap load;
        load.m_map = kMap;
        load.m_nInstanceId = c.instance;
        load.Apply(server);
        EXPECT_EQ(m_map->IsExiting(), c.exits);
        EXPECT_EQ(m_game->GetNextMapInstanceId(), c.instance) << "the next map changes in every case";
        EXPECT_EQ(Mask(server), 0x30000u) << "the loaded-content bits go";
    }
}

// A state request is answered with this peer's state (asking for an answer
// from a client), unless a region load is pending, a full-screen streamed
// cinematic is active or queued, the map has no instance yet or the sender
// is gone.
TEST_F(MapMessagesTest, AStateRequestIsAnsweredOnlyWhenTheMapIsSettled)
{
    const nwConnectionHandle server = m_socket->Open(0);
    BeClient(server);
    gcMsgRequestLoadedState().Apply(server);
    ASSERT_EQ(m_socket->Count<gcMsgLoadedState>(server), 1);
    EXPECT_TRUE(LastSent<gcMsgLoadedState>()->m_bReply);
    EXPECT_EQ(LastSent<gcMsgLoadedState>()->m_regions[1], Region(1));

    const struct
    {
        const char* name;
        uint32_t flags;
        unsigned instance;
        bool gone;
    } quiet[] = {
        {"full-screen cinematic active", gcMap::kFlagFullscreenCinematic, kInstance, false},
        {"full-screen cinematic queued", gcMap::kFlagQueuedFullscreen, kInstance, false},
        {"no instance", 0, 0, false},
        {"sender gone", 0, kInstance, true},
    };
    for (const auto& c : quiet)
    {
        SCOPED_TRACE(c.name);
        m_socket->sent.clear();
        m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning | c.flags);
        m_map->SetInstanceId(c.instance);
        gcMsgRequestLoadedState().Apply(c.gone ? nwConnectionHandle(0x1FF) : server);
        EXPECT_TRUE(m_socket->sent.empty());
    }
    m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning);
    m_map->SetInstanceId(kInstance);
    // One region changes: it streams in, and the map reports itself later.
    const cGUID next[2] = {Region(0), Region(2)};
    m_socket->sent.clear();
    ASSERT_TRUE(m_map->LoadRegionsBackground(next, nullptr, nullptr, false, false));
    gcMsgRequestLoadedState().Apply(server);
    EXPECT_TRUE(m_socket->sent.empty());
}

// The regions the host names load while the map's loop runs: both at once
// behind the loading screen with the flag, else one streams in.
TEST_F(MapMessagesTest, LoadRegionsQueuesTheHostsRegionsWhileTheMapRuns)
{
    BeClient();
    const cGUID both[2] = {Region(2), Region(3)};
    const cGUID one[2] = {Region(0), Region(2)};
    m_map->SetMapFlags(gcMap::kFlagStarted);
    gcMsgLoadRegions(both, true).Apply();
    EXPECT_EQ(m_map->GetNumQueuedRegions(), 0) << "the loop has not begun";

    m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning);
    gcMsgLoadRegions(one, false).Apply();
    EXPECT_EQ(m_map->GetNumQueuedRegions(), 1);
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagMultiRegionLoading));
    gcMsgLoadRegions(both, true).Apply();
    EXPECT_EQ(m_map->GetNumQueuedRegions(), 2);
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagMultiRegionLoading));
}

// The state updates name their map or region: a map that is not the running
// one, or a region neither slot holds, writes no groups (so nothing is
// sent) and reads nothing.
TEST_F(MapMessagesTest, StateUpdatesForAnotherMapOrAnAbsentRegionCarryNothing)
{
    BeHost();
    const nwConnectionHandle client = m_socket->Open(1);
    const Encoded otherMap = Encode(gcMsgUpdateMapState(cGUID(0x6A0, 0x200), true), client);
    EXPECT_FALSE(otherMap.written);
    const Encoded absent = Encode(gcMsgUpdateRegionState(Region(5), true), client);
    EXPECT_FALSE(absent.written);
    EXPECT_EQ(absent.bits, 33 + 33 + 1);

    BeClient();
    for (const Encoded* e : {&otherMap, &absent})
    {
        cInStream in(e->bytes.data(), static_cast<int>(e->bytes.size()));
        if (e == &otherMap)
            gcMsgUpdateMapState().Read(in, 0, nwAddress(), client);
        else
            gcMsgUpdateRegionState().Read(in, 0, nwAddress(), client);
        EXPECT_FALSE(in.HasOverrun());
    }
    EXPECT_EQ(gcMsgUpdateRegionState::FindInSlots(Region(1)), m_map->GetLoadedRegion(1));
    EXPECT_EQ(gcMsgUpdateRegionState::FindInSlots(Region(5)), nullptr);
}

// A region that leaves its slot takes its bit out of every connection's
// send mask (the server connection's too); regions past the fifteenth have
// no bit, so nothing else is touched.
TEST_F(MapMessagesTest, ARegionLeavingClearsItsBitInEveryConnection)
{
    const nwConnectionHandle server = m_socket->Open(0);
    const nwConnectionHandle other = m_socket->Open(2);
    BeClient(server);
    for (nwConnectionHandle c : {server, other})
        SetMask(c, 0x10007);
    m_map->DeleteRegion(1);
    EXPECT_EQ(Mask(server), 0x10003u);
    EXPECT_EQ(Mask(other), 0x10003u);

    const struct
    {
        int region;
        uint32_t after;
    } cases[] = {{14, 0x7FFF}, {20, 0xFFFF}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.region);
        ASSERT_NE(m_map->LoadRegion(Region(c.region), 1, true), nullptr);
        SetMask(server, 0xFFFF);
        m_map->DeleteRegion(1);
        EXPECT_EQ(Mask(server), c.after);
    }
}

// Who may send what: the host's kinds are taken on a client over its server
// connection alone and never on a host; loaded states from either side. A
// refused message is skipped whole and counted.
TEST_F(MapMessagesTest, HostKindsAreTakenOnlyFromTheServerConnection)
{
    const nwConnectionHandle server = m_socket->Open(0);
    const nwConnectionHandle stranger = m_socket->Open(2);
    gcMsgLoadMap load;
    load.m_map = kMap;
    load.m_nInstanceId = kInstance;
    const cGUID regions[2] = {Region(0), Region(1)};
    const gcMsgLoadRegions loadRegions(regions, false);
    const gcMsgRequestLoadedState request;
    const gcMsgUpdateMapState mapState(kMap, true);
    const gcMsgUpdateRegionState regionState(Region(0), true);
    const gcMsgLoadedState state = gcMsgLoadedState::CurrentState(false);
    const struct
    {
        const char* name;
        const nwMsg* message;
        bool fromHostOnly;
    } kinds[] = {
        {"load map", &load, true},          {"load regions", &loadRegions, true},
        {"state request", &request, true},  {"map state", &mapState, true},
        {"region state", &regionState, true}, {"loaded state", &state, false},
    };
    const struct
    {
        const char* name;
        bool client;
        nwConnectionHandle from;
        bool hostKindTaken;
    } senders[] = {
        {"client, from its server", true, server, true},
        {"client, from another peer", true, stranger, false},
        {"host, from a client", false, stranger, false},
    };
    for (const auto& sender : senders)
    {
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE(std::string(sender.name) + ", " + kind.name);
            if (sender.client)
                BeClient(server);
            else
                BeHost();
            gcNetReceive::ResetDropCounts();
            // The payloads are written for the peers' shared map.
            const Encoded e = Encode(*kind.message, sender.from);
            nwMsgBuffer buffer;
            nwMsg* fresh = nwMsgType::Find(kind.message->GetType()->m_nId)->m_factory(buffer);
            ASSERT_NE(fresh, nullptr);
            cInStream in(e.bytes.data(), static_cast<int>(e.bytes.size()));
            fresh->Read(in, 0, nwAddress(), sender.from);
            const bool taken = !kind.fromHostOnly || sender.hostKindTaken;
            EXPECT_EQ(gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender), taken ? 0u : 1u);
            EXPECT_FALSE(in.HasOverrun());
            if (!taken)
            {
                EXPECT_EQ(in.GetCurrentOffset(), static_cast<int>(e.bytes.size()) * 8) << "skipped whole";
            }
        }
    }
    EXPECT_FALSE(m_map->IsExiting());
}

// The seeds of the map messages' fuzz target: a selector byte (the kind,
// bit 3 a client reader), then the payload as the tests' map writes it.
TEST_F(MapMessagesTest, MapMessagesAreTheMapMessageFuzzSeeds)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const nwConnectionHandle client = m_socket->Open(1);
    BeHost();
    gcMsgLoadMap load = gcMsgLoadMap::Current();
    load.m_nInstanceId = 9;
    const gcMsgLoadedState asking = gcMsgLoadedState::CurrentState(true);
    const gcMsgLoadedState answer = gcMsgLoadedState::CurrentState(false);
    const cGUID later[2] = {Region(2), Region(3)};
    const gcMsgLoadRegions loadRegions(later, true);
    const Encoded mapState = Encode(gcMsgUpdateMapState(kMap, true), client);
    const Encoded regionState = Encode(gcMsgUpdateRegionState(Region(0), true), client);
    // Frames: a type id and a 10-bit length in two bytes, then the payload.
    auto frames = [](std::initializer_list<const nwMsg*> messages) {
        std::vector<uint8_t> bytes;
        for (const nwMsg* message : messages)
        {
            const std::vector<uint8_t> payload = Encode(*message).bytes;
            const unsigned size = static_cast<unsigned>(payload.size());
            bytes.push_back(static_cast<uint8_t>((message->GetType()->m_nId & 0x3Fu) | (size & 3u) << 6));
            bytes.push_back(static_cast<uint8_t>(size >> 2));
            bytes.insert(bytes.end(), payload.begin(), payload.end());
        }
        return bytes;
    };
    const struct
    {
        const char* name;
        uint8_t selector;
        std::vector<uint8_t> bytes;
    } seeds[] = {
        {"load_map_client", 0x08, Encode(load).bytes},
        {"loaded_state_host", 0x01, Encode(asking).bytes},
        {"loaded_state_client", 0x09, Encode(answer).bytes},
        {"request_client", 0x0A, {}},
        {"load_regions_client", 0x0B, Encode(loadRegions).bytes},
        {"map_state_client", 0x0C, mapState.bytes},
        {"region_state_client", 0x0D, regionState.bytes},
        {"frames_client", 0x0E, frames({&answer, &load})},
        {"frames_host", 0x06, frames({&asking, &answer})},
    };
    for (const auto& seed : seeds)
    {
        SCOPED_TRACE(seed.name);
        CheckOrWriteSeed(corpus / "fuzz_msg_map" / seed.name, SelectorSeed(seed.selector, seed.bytes));
    }
}
