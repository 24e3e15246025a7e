// The player slots: binding controllers over the scripted remotes, the join
// and assignment events on one console, the host's side of peers joining
// and leaving (over a recording socket), the player record and play time.
#include "game/entity/gcPlayer.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcAction.h"
#include "game/script/gcEventDisable.h"
#include "game/net/gcMsgAssignPlayerId.h"
#include "game/net/gcMsgRequestPlayerId.h"
#include "game/net/gcMsgUpdateGameState.h"
#include "game/net/gcMsgUpdateMapState.h"
#include "game/net/gcMsgUpdatePlayerState.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/RecordingSocket.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace gcPlayerTestNs
{
// Logs the event it runs in: its tag, the frame's two arguments and two
// parameter objects; then runs the hook, when there is one.
class cPlayerEventAction : public gcAction
{
    C_REFLECTED_CLASS(cPlayerEventAction, gcAction)
public:
    // Values are copied out while the event runs, because the frame they come from is gone once it
    // ends. The object pointers are for comparison; the tests never read through them, so an
    // entity may be destroyed later without harm to the log.
    struct Seen
    {
        std::string tag;
        float argument0, argument1;
        const cBase* object0;
        const cBase* object1;
    };
    explicit cPlayerEventAction(cBase* owner = nullptr) : gcAction(owner) {}
    // Copies nothing, so an action copied through this call would not take over the tag.
    void AssignCopy(const cBase*) override {}
    // Evaluate is const, so the log and the hook are static members that it can still change.
    float Evaluate() const override
    {
        // The frame and the parameters can each be null, which is why every read below is guarded.
        // -99 then stands for a missing argument, a value that no test here expects.
        const gcEventStackData* data = gcEvent::GetCurStackData();
        const gcEventParams* params = gcEvent::GetCurParams();
        s_seen.push_back({tag, data ? data->m_fArguments[0] : -99.0f, data ? data->m_fArguments[1] : -99.0f,
                          params ? params->m_pObjects[0] : nullptr, params ? params->m_pObjects[1] : nullptr});
        // The hook comes after the entry is stored, so whatever it sets off, such as a SetEntity
        // call, logs behind the event that caused it.
        if (s_hook)
            s_hook(tag);
        return 0.0f;
    }
    std::string tag;
    // One list for all actions, so the game's and the map's events appear in the order they really
    // ran. It outlives a test and has to be cleared between tests.
    static inline std::vector<Seen> s_seen;
    // Tests store lambdas here that capture their locals by reference, so the hook must not carry
    // over into another test.
    static inline std::function<void(const std::string&)> s_hook;
};
C_REFLECTED_TYPE(cPlayerEventAction, "Test Player Event Action", 0x7E9A0001, &cPlayerEventAction::New, nullptr,
                 nullptr, 0)

std::string Tags()
{
    // Joins the tags in run order with single spaces, so one string comparison checks which events
    // ran, how often and in what order. An empty log gives an empty string.
    std::string out;
    for (const cPlayerEventAction::Seen& seen : cPlayerEventAction::s_seen)
        out += (out.empty() ? "" : " ") + seen.tag;
    return out;
}

// The slots, the console's controller table and the network flags are statics that outlive a test.
// The fixture therefore saves what it changes, starts each test offline with empty slots, and puts
// the saved values back at the end.
class PlayerTest : public EntityLifeFixture
{
protected:
    void SetUp() override
    {
        EntityLifeFixture::SetUp();
        // Saved before ClearSlots runs, because that unbinds every local controller.
        std::copy(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId),
                  std::begin(m_savedLocal));
        m_savedFlags = gcNetGame::s_nFlags;
        gcNetGame::s_nFlags = 0;
        cPlayerEventAction::s_seen.clear();
        cPlayerEventAction::s_hook = nullptr;
        map = cPoolNew<gcMap>(&m_mapPool);
        // Creating the map is what makes it the running one. The tests hang their actions on its
        // events and change its flags, so nothing after this makes sense if another map is
        // current.
        ASSERT_EQ(gcMap::s_pMap, map);
        ClearSlots();
    }
    void TearDown() override
    {
        // The slots let go of their entities while the entities and the map still exist; the base
        // class tears those down last.
        ClearSlots();
        cPlayerEventAction::s_hook = nullptr;
        gcNetGame::s_nFlags = m_savedFlags;
        // Has to follow ClearSlots, which would wipe the restored bindings again.
        std::copy(std::begin(m_savedLocal), std::end(m_savedLocal), std::begin(gcPlayer::s_nLocalControllerId));
        // Spawned entities stand in the map's world: they go first, then
        // the game deletes the running map.
        EntityLifeFixture::TearDown();
    }
    // A template and a placed entity that streams can name (loaded).
    gcEntityTemplate* LoadedTemplate()
    {
        gcEntityTemplate* t = SizedTemplate(0x400);
        t->AddFlags(cObject::kFlagLoaded);
        return t;
    }
    LoggingEntity* Placed(gcEntityTemplate* t)
    {
        LoggingEntity* entity = Logged(t);
        entity->AddFlags(cObject::kFlagLoaded);
        return entity;
    }
    // A spawned entity goes away at once.
    static void Free(gcEntity* spawned)
    {
        // Destroy by itself leaves the entity marked; the two sweeps after it remove and free it.
        // The record tests depend on this, since an entity that was still there could be found by
        // its key instead of being spawned again.
        spawned->Destroy(0);
        gcEntity::RemoveAllInactive();
        gcEntity::FreeAllDestroyed();
    }
    static void ClearSlots()
    {
        // Offline, Reset leaves controllers bound, so ResetControllers has to follow. With false
        // it unbinds slot 0 as well, which true would spare.
        gcPlayer::Reset();
        gcPlayer::ResetControllers(false);
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
        {
            // Play time and viewport are set back by hand, so a test that counts time starts from
            // 0.
            gcPlayer::s_players[i].SetPlayTime(0);
            gcPlayer::s_players[i].SetViewport(-1);
        }
    }
    // Every player event of the game and the map logs itself.
    void LogPlayerEvents()
    {
        const struct
        {
            gcGame::gcGameEvent game;
            gcMap::eMapEvent map;
            const char* name;
        } events[] = {
            {gcGame::kOnPlayerAssigned, gcMap::kPlayerAssigned, "assigned"},
            {gcGame::kOnPlayerJoining, gcMap::kPlayerJoining, "joining"},
            {gcGame::kOnPlayerJoined, gcMap::kPlayerJoined, "joined"},
            {gcGame::kOnPlayerLeft, gcMap::kPlayerLeft, "left"},
        };
        for (const auto& e : events)
        {
            // Each kind of event gets a game tag and a map tag. The order in the log comes from
            // the order the events run in, not from the order of this table.
            Log(game->GetGame()->GetEvent(e.game), std::string("game-") + e.name);
            Log(map->GetEvent(e.map), std::string("map-") + e.name);
        }
    }
    void Log(gcEvent& event, const std::string& tag)
    {
        // The action lives in the fixture's pool and is not deleted here.
        auto* action = new (Pool()) cPlayerEventAction();
        action->tag = tag;
        ScriptBuild::Append(event.GetActions(), {action});
    }
    // Replaces the whole flag word instead of adding to it, so switching from kHost to kClient
    // leaves no server bit behind, and 0 means offline.
    void SetNetwork(uint32_t flags) { gcNetGame::s_nFlags = flags; }
    static constexpr uint32_t kHost = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    static constexpr uint32_t kClient = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;

    gcMap* map = nullptr;

private:
    // The map has a pool of its own. As a member it is destroyed after TearDown has run, so it is
    // still there when the map is deleted.
    cDynamicMemPool m_mapPool{"PlayerMap", 1024 * 1024, 0};
    int32_t m_savedLocal[gcPlayer::kNumPlayers] = {};
    uint32_t m_savedFlags = 0;
};

TEST_F(PlayerTest, TheSlotsAreNamedAfterTheirNumbersAndNamesFitTheBuffer)
{
    char name[gcPlayer::kNameCapacity];
    gcPlayer::s_players[3].GetName(name);
    EXPECT_STREQ(name, "Player3");
    // Filled with x so that the terminator has to be written: four bytes hold "Pla" and the
    // closing zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    gcPlayer::s_players[3].GetName(small, 4);
    EXPECT_STREQ(small, "Pla");
    // With a size of 0 not even a terminator may be written; one would turn "Pla" into an empty
    // string.
    gcPlayer::s_players[3].GetName(small, 0);
    EXPECT_STREQ(small, "Pla") << "no room: nothing written";
}

TEST_F(PlayerTest, AConfirmPressBindsTheFirstFreeSlotOnce)
{
    ScriptedInput input;
    // Each script line gives a time, a controller and what happens to it. Controller 2 presses
    // first and controller 3 later, so the two results arrive in a known order.
    ASSERT_TRUE(input.Start("0 2 connect remote\n0 3 connect remote\n"
                            "100 2 press a\n200 2 release a\n"
                            "300 3 press plus\n400 3 release plus\n"));
    // Controller 2 is bound to slot 0 already.
    gcPlayer::SetController(0, 2);
    // Slot 1 is taken too, which makes 2 the first free slot.
    gcPlayer::SetController(1, 0);
    std::vector<int> bound;
    for (int frame = 0; frame < 15; ++frame)
    {
        ScriptedInput::Frame();
        const int slot = gcPlayer::BindLocalController();
        // A frame is recorded when a slot was bound or one of the two buttons was just pressed.
        // Idle frames also return -1 and would otherwise bury the one -1 that matters, controller
        // 2's refused press.
        if (slot >= 0 || eInputJoystick::GetButtonState(2, eInputJoystick::kConfirm)->pressed ||
            eInputJoystick::GetButtonState(3, eInputJoystick::kPlus)->pressed)
            bound.push_back(slot);
    }
    EXPECT_EQ(bound, (std::vector<int>{-1, 2})) << "controller 2 is bound; plus on 3 takes slot 2";
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[2], 3);

    // All eight taken: nothing more is bound.
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        gcPlayer::s_nLocalControllerId[slot] = slot == 0 ? 0 : 100 + slot;
    // Controller 1 is not in the table, which now holds 0 and 101 to 107. The lack of a free slot
    // is therefore the one thing that can refuse it.
    ASSERT_TRUE(input.Start("0 1 connect remote\n100 1 press a\n"));
    int taken = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        ScriptedInput::Frame();
        taken += gcPlayer::BindLocalController() >= 0 ? 1 : 0;
    }
    EXPECT_EQ(taken, 0);
}

TEST_F(PlayerTest, ResetControllersAndResetUnbindAsTheyShould)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        // Slot and controller numbers are equal, so slot 0 holds controller 0. That is a valid
        // binding and must not be mistaken for the unbound value -1.
        gcPlayer::SetController(slot, slot);
        gcPlayer::s_fLocalJoinParam[slot] = 1.5f;
    }
    // True spares slot 0 entirely, its controller and its join parameter; the other slots go back
    // to -1 and 0.
    gcPlayer::ResetControllers(true);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[0], 0);
    EXPECT_EQ(gcPlayer::s_players[0].GetController(), 0);
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[0], 1.5f);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[1], -1);
    EXPECT_EQ(gcPlayer::s_players[2].GetController(), -1);
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[2], 0.0f);

    // Offline the controllers stay bound across maps; a client's go.
    gcPlayer::Reset();
    EXPECT_EQ(gcPlayer::s_players[0].GetController(), 0);
    EXPECT_TRUE(gcPlayer::s_players[0].HasLocalController());
    // The same Reset call acts differently with the client flags set: the slot loses its
    // controller, while the console's own table keeps it.
    SetNetwork(kClient);
    gcPlayer::Reset();
    EXPECT_EQ(gcPlayer::s_players[0].GetController(), -1);
    EXPECT_FALSE(gcPlayer::s_players[0].HasLocalController());
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[0], 0) << "the console's binding stays for the next request";

    // Slots outside 0-7 are ignored.
    gcPlayer::SetController(8, 1);
    gcPlayer::SetController(-1, 1);
    EXPECT_EQ(gcPlayer::Get(8), nullptr);
}

TEST_F(PlayerTest, OnOneConsoleJoiningAndAssigningRunTheGameThenTheMap)
{
    LogPlayerEvents();
    gcEntityTemplate* t = LoadedTemplate();
    LoggingEntity* hero = Logged(t);
    LoggingEntity* other = Logged(t);
    gcPlayer& player = gcPlayer::s_players[1];
    // SetEntity runs the assigned events itself, before it returns.
    player.SetEntity(cHandleT<gcEntity>(hero));
    ASSERT_EQ(Tags(), "game-assigned map-assigned");
    cPlayerEventAction::s_seen.clear();

    gcPlayer::SetController(1, 3);
    // The second argument asks for the events. The four run as two pairs, joining before joined,
    // with the game ahead of the map in each.
    gcPlayer::HandlePlayerAssignment(1, true);
    ASSERT_EQ(Tags(), "game-joining map-joining game-joined map-joined");
    for (const cPlayerEventAction::Seen& seen : cPlayerEventAction::s_seen)
    {
        EXPECT_EQ(seen.argument0, 1.0f);
        // Join events carry the join parameter as their second argument, here 0, and not
        // controller 3. The assigned events further down carry the controller in the same place.
        EXPECT_EQ(seen.argument1, 0.0f);
        EXPECT_EQ(seen.object0, hero);
    }
    cPlayerEventAction::s_seen.clear();
    gcPlayer::HandlePlayerAssignment(1, false);
    EXPECT_EQ(Tags(), "") << "no events asked for";

    // Swapping entities reports both: object 0 is the new one and object 1 the one it replaces.
    // The old entity's player index falls back to -1, so it no longer claims the slot.
    player.SetEntity(cHandleT<gcEntity>(other));
    ASSERT_EQ(Tags(), "game-assigned map-assigned");
    EXPECT_EQ(cPlayerEventAction::s_seen[0].argument0, 1.0f);
    EXPECT_EQ(cPlayerEventAction::s_seen[0].argument1, 3.0f) << "the local controller";
    EXPECT_EQ(cPlayerEventAction::s_seen[0].object0, other);
    EXPECT_EQ(cPlayerEventAction::s_seen[0].object1, hero);
    EXPECT_EQ(hero->GetPlayerIndex(), -1);
    EXPECT_EQ(other->GetPlayerIndex(), 1);

    cPlayerEventAction::s_seen.clear();
    // Binding the entity a slot already has does nothing, so scripts do not see a second
    // assignment.
    player.SetEntity(cHandleT<gcEntity>(other));
    EXPECT_EQ(Tags(), "") << "the same entity twice";

    // Events disabled: nothing runs, the binding still happens.
    {
        // Events stay disabled for as long as this object lives; the braces limit that to the one
        // SetEntity call.
        const gcEventDisable off;
        player.SetEntity(cHandleT<gcEntity>(hero));
    }
    EXPECT_EQ(Tags(), "");
    EXPECT_EQ(hero->GetPlayerIndex(), 1);
}

TEST_F(PlayerTest, APeersSlotAssignmentGoesOnlyToAPeerThatRunsTheMap)
{
    SetNetwork(kHost);
    RecordingSocket socket;
    socket.Install();
    // The peer has client id 2 and is ready, but its send mask is not set yet, which is how a peer
    // looks while it loads the map.
    const nwConnectionHandle peer = socket.Open(2, true);
    gcEntityTemplate* t = LoadedTemplate();
    LoggingEntity* first = Placed(t);
    LoggingEntity* second = Placed(t);
    // Takes slot 0, the first free one, for controller 1 of the peer with a join parameter of 0.
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(peer, 1, 0.0f));
    gcPlayer& player = gcPlayer::s_players[0];
    ASSERT_FALSE(player.HasLocalController());

    // Still loading the map: the entity is handed over, the slot not told.
    player.SetEntity(cHandleT<gcEntity>(first));
    // Ownership moves to the peer at once, even though the message that would tell it is held
    // back.
    EXPECT_EQ(first->GetNetClientId(), 2);
    EXPECT_EQ(socket.Count<gcMsgAssignPlayerId>(peer), 0);
    socket.Get(peer)->SetSendMask(1);
    // A second entity is needed here, because binding the first one again would return early and
    // send nothing.
    player.SetEntity(cHandleT<gcEntity>(second));
    EXPECT_EQ(socket.Count<gcMsgAssignPlayerId>(peer), 1);
    player.SetEntity(cHandleT<gcEntity>());
}

TEST_F(PlayerTest, TheHostCompletesAJoinOnlyWhenTheMapAndThePeerAreReady)
{
    LogPlayerEvents();
    SetNetwork(kHost);
    RecordingSocket socket;
    socket.Install();
    // Opened as not ready, so the join has to wait for the peer as well as for the map.
    const nwConnectionHandle peer = socket.Open(2, false);
    gcEntityTemplate* t = LoadedTemplate();
    LoggingEntity* body = Placed(t);
    // The joining scripts give the peer its entity.
    cPlayerEventAction::s_hook = [&](const std::string& tag) {
        // Runs inside UpdateAll, in the middle of the join. The slot needs an entity by the time
        // the joining events are over, and the expected log below shows that this SetEntity adds
        // no assigned events.
        if (tag == "game-joining")
            gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>(body));
    };

    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(peer, 1, 0.5f));
    gcPlayer& player = gcPlayer::s_players[0];
    // The request just reserves the slot. The player id is the peer's own controller number, 1,
    // and not the slot number, 0.
    EXPECT_TRUE(player.IsPending());
    EXPECT_FALSE(player.HasLocalController());
    EXPECT_EQ(player.GetPlayerId(), 1);
    EXPECT_EQ(gcPlayer::GetPlayerForConnection(peer), &player);
    // Asking again keeps the one slot.
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(peer, 1, 0.5f));
    // The connection and the controller together identify a request, so the repeat finds slot 0
    // again and slot 1 stays free.
    EXPECT_FALSE(gcPlayer::s_players[1].IsPending());

    // Not yet: the map is not loaded, then the peer is not ready.
    gcPlayer::UpdateAll(10);
    // The first update ran without a loaded map. With this flag the second one gets as far as the
    // peer, which is not ready, and the slot stays pending without an event.
    map->AddFlags(cObject::kFlagLoaded);
    gcPlayer::UpdateAll(10);
    EXPECT_TRUE(player.IsPending());
    EXPECT_EQ(Tags(), "");
    // Ready, and running the host's map (send-mask bit 0).
    socket.Get(peer)->SetReady(true);
    socket.Get(peer)->SetSendMask(1);
    // Once both sides are ready, a single update does the whole join: events, state messages, the
    // entity and the player records.
    gcPlayer::UpdateAll(10);
    EXPECT_FALSE(player.IsPending());
    EXPECT_EQ(Tags(), "game-joining map-joining game-joined map-joined");
    EXPECT_EQ(cPlayerEventAction::s_seen.back().argument1, 0.5f);
    EXPECT_EQ(socket.Count<gcMsgUpdateGameState>(peer), 1);
    EXPECT_EQ(socket.Count<gcMsgUpdateMapState>(peer), 1);
    EXPECT_EQ(socket.Count<gcMsgAssignPlayerId>(peer), 1) << "the entity went to the peer";
    EXPECT_EQ(body->GetNetClientId(), 2);
    // With eight slots this comes to seven records.
    EXPECT_EQ(socket.Count<gcMsgUpdatePlayerState>(peer), gcPlayer::kNumPlayers - 1)
        << "every record but the peer's own slot";
    EXPECT_TRUE(socket.closed.empty());

    // The peer leaves: the leave events (map first), and its entity goes.
    cPlayerEventAction::s_seen.clear();
    // The drop alone changes no slot; the next UpdateAll notices the lost connection and runs the
    // leave.
    socket.Drop(peer);
    gcPlayer::UpdateAll(10);
    EXPECT_EQ(Tags(), "map-left game-left");
    // The leave events still carry the entity, so they must run before the slot lets go of it.
    EXPECT_EQ(cPlayerEventAction::s_seen[0].object0, body);
    EXPECT_TRUE(body->IsMarkedForDestroy());
    EXPECT_EQ(body->GetPlayerIndex(), -1);
    // A freed slot counts as local again and has player id -1, the state in which it can be given
    // out anew.
    EXPECT_TRUE(player.HasLocalController());
    EXPECT_EQ(player.GetPlayerId(), -1);
}

TEST_F(PlayerTest, TheHostClosesAPeerItCannotSeatAndFreesADroppedRequest)
{
    LogPlayerEvents();
    SetNetwork(kHost);
    map->AddFlags(cObject::kFlagLoaded);
    RecordingSocket socket;
    socket.Install();

    // Joining scripts that bind no entity close the connection.
    const nwConnectionHandle empty = socket.Open(1);
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(empty, 0, 0.0f));
    gcPlayer::UpdateAll(10);
    // No hook is set, so the slot still has no entity after the joining events. The joined events
    // are then left out and the connection is closed.
    EXPECT_EQ(Tags(), "game-joining map-joining");
    EXPECT_EQ(socket.closed, (std::vector<nwConnectionHandle>{empty}));
    EXPECT_FALSE(gcPlayer::s_players[0].IsPending());
    socket.Drop(empty);

    // A drop while pending frees the slot without any event.
    cPlayerEventAction::s_seen.clear();
    // Not ready, so the join cannot complete before the drop arrives. No joining event ran for
    // this peer, and so no leave event follows.
    const nwConnectionHandle gone = socket.Open(3, false);
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(gone, 0, 0.0f));
    socket.Drop(gone);
    gcPlayer::UpdateAll(10);
    EXPECT_EQ(Tags(), "");
    EXPECT_FALSE(gcPlayer::s_players[0].IsPending());
    EXPECT_TRUE(gcPlayer::s_players[0].HasLocalController());

    // Every slot taken: the request fails and the asker is closed.
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        gcPlayer::SetController(slot, slot % 4);
    // Local bindings now fill all eight slots, which leaves none for this peer.
    const nwConnectionHandle late = socket.Open(4);
    gcMsgRequestPlayerId request;
    request.m_nController = 0;
    request.m_nMapInstanceId = map->GetInstanceId();
    uint8_t buffer[32] = {};
    cOutStream out(buffer, sizeof(buffer));
    // The request travels through a buffer because Read is what acts on it, using the connection
    // it is given as the asker.
    request.Write(out, 0, nwAddress(), 0);
    cInStream in(buffer, out.NumBytesWritten());
    gcMsgRequestPlayerId received;
    received.Read(in, 0, nwAddress(), late);
    EXPECT_EQ(socket.closed.back(), late);
}

// A peer asks once for each of its local players: each controller gets a
// slot of its own, a controller that asks again keeps the slot it has, and
// one peer holds at most four slots. Every seated player then joins.
TEST_F(PlayerTest, APeerGetsASlotForEachOfItsControllersUpToFour)
{
    LogPlayerEvents();
    SetNetwork(kHost);
    map->AddFlags(cObject::kFlagLoaded);
    RecordingSocket socket;
    socket.Install();
    const nwConnectionHandle peer = socket.Open(2);
    const nwConnectionHandle other = socket.Open(5);
    // The rows build on each other: each one meets the slots as the earlier rows left them, so
    // their order matters. The peer ends up with slots 0, 1, 3 and 4, and the other peer with 2
    // and 5.
    const struct
    {
        const char* what;
        nwConnectionHandle from;
        int controller;
        bool granted;
        int slot;
    } requests[] = {
        {"first player", peer, 0, true, 0},
        {"second player", peer, 1, true, 1},
        {"first player again", peer, 0, true, 0},
        {"another peer", other, 0, true, 2},
        {"third player", peer, 3, true, 3},
        {"fourth player", peer, 2, true, 4},
        {"fifth controller of one peer", peer, 7, false, -1},
        {"the other peer's second", other, 1, true, 5},
    };
    for (const auto& r : requests)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(gcPlayer::AssignClientPlayerId(r.from, r.controller, 0.25f), r.granted);
        // A refused row has no slot to look at, and -1 would index before the array.
        if (r.slot < 0)
            continue;
        const gcPlayer& seated = gcPlayer::s_players[r.slot];
        EXPECT_TRUE(seated.IsPending());
        EXPECT_EQ(seated.GetConnection(), r.from);
        EXPECT_EQ(seated.GetPlayerId(), r.controller);
    }
    // Index 0 counts the first peer's slots and index 1 the other's, four and two.
    int held[2] = {};
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        if (!gcPlayer::s_players[slot].HasLocalController())
            ++held[gcPlayer::s_players[slot].GetConnection() == peer ? 0 : 1];
    EXPECT_EQ(held[0], gcPlayer::kMaxSlotsPerConnection);
    EXPECT_EQ(held[1], 2);
    // Slot 6 is the first one left over, so a reservation made for the refused request would show
    // up here.
    EXPECT_FALSE(gcPlayer::s_players[6].IsPending());

    // Each seated player joins with an entity of its own.
    gcEntityTemplate* t = LoadedTemplate();
    std::vector<LoggingEntity*> bodies;
    for (int i = 0; i < 6; ++i)
        bodies.push_back(Placed(t));
    cPlayerEventAction::s_hook = [&](const std::string& tag) {
        // The hook runs inside an event, so the frame is there to read. Argument 0 is the slot,
        // which picks the body that belongs to it.
        const int slot = static_cast<int>(gcEvent::GetCurStackData()->m_fArguments[0]);
        if (tag == "game-joining")
            gcPlayer::s_players[slot].SetEntity(cHandleT<gcEntity>(bodies[static_cast<size_t>(slot)]));
    };
    gcPlayer::UpdateAll(10);
    std::vector<int> joined;
    for (const cPlayerEventAction::Seen& seen : cPlayerEventAction::s_seen)
        if (seen.tag == "game-joined")
            joined.push_back(static_cast<int>(seen.argument0));
    // One update seats all six, in slot order and regardless of which peer holds the slot.
    EXPECT_EQ(joined, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(socket.closed.empty());
    EXPECT_EQ(bodies[1]->GetNetClientId(), 2) << "the peer's second player plays on the peer";
}

TEST_F(PlayerTest, AssignmentMessagesActOnSlotsZeroToSevenOnly)
{
    map->AddFlags(cObject::kFlagLoaded);
    // A client takes them from its server connection.
    SetNetwork(kClient);
    RecordingSocket socket;
    socket.Install();
    const nwConnectionHandle server = socket.Open(0);
    // The messages below are read with this same handle, which marks them as coming from the
    // server.
    gcNetGame::s_hServerConnection = server;
    gcEntityTemplate* t = LoadedTemplate();
    LoggingEntity* body = Placed(t);
    // 8 is the first number past the end. The valid slot 5 comes last, so the three bad numbers
    // are checked while every slot is still empty.
    for (int slot : {9, -3, 8, 5})
    {
        gcMsgAssignPlayerId message;
        message.m_nController = 2;
        message.m_nPlayer = slot;
        message.m_entity = cHandleT<gcEntity>(body);
        uint8_t buffer[32] = {};
        cOutStream out(buffer, sizeof(buffer));
        message.Write(out, 0, nwAddress(), 0);
        cInStream in(buffer, out.NumBytesWritten());
        gcMsgAssignPlayerId received;
        received.Read(in, 0, nwAddress(), server);
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
        {
            // For 9, -3 and 8 no slot matches, so all eight must still have no entity and
            // controller -1.
            const bool named = i == slot;
            EXPECT_EQ(gcPlayer::s_players[i].GetEntityObject(), named ? body : nullptr) << slot << " " << i;
            EXPECT_EQ(gcPlayer::s_players[i].GetController(), named ? 2 : -1) << slot << " " << i;
        }
    }
    // A message cut short changes nothing.
    gcPlayer::s_players[5].SetEntity(cHandleT<gcEntity>());
    gcMsgAssignPlayerId message;
    message.m_nPlayer = 5;
    message.m_entity = cHandleT<gcEntity>(body);
    uint8_t buffer[32] = {};
    cOutStream out(buffer, sizeof(buffer));
    message.Write(out, 0, nwAddress(), 0);
    // Offers just the first byte of what was written, so the read runs out before the message is
    // complete.
    cInStream in(buffer, 1);
    gcMsgAssignPlayerId().Read(in, 0, nwAddress(), server);
    EXPECT_EQ(gcPlayer::s_players[5].GetEntityObject(), nullptr);
    // This handle is a static that the fixture does not reset, so it is cleared here for the tests
    // that follow.
    gcNetGame::s_hServerConnection = 0;
}

// Writes slot's record with a visitor of mode into buffer; the bits.
int WriteRecord(int slot, uint32_t mode, uint8_t* buffer, int size)
{
    cOutStream out(buffer, size);
    // The mode decides what Replicate does with the stream and which extra fields the record has.
    // The same Replicate call serves writing and reading, so both sides have to agree on the mode
    // and the network flags.
    gcReplicationVisitor visitor(mode, &out);
    gcPlayer::s_players[slot].Replicate(&visitor);
    EXPECT_FALSE(out.HasBufferOverflowed());
    // The offset is in bits; callers turn it into bytes with (bits + 7) / 8.
    return out.GetCurrentOffset();
}

void ReadRecord(int slot, uint32_t mode, const uint8_t* buffer, int bytes)
{
    // Overflow is not checked here, because some tests hand in records that are cut short on
    // purpose.
    cInStream in(buffer, bytes);
    gcReplicationVisitor visitor(mode, &in);
    gcPlayer::s_players[slot].Replicate(&visitor);
}

TEST_F(PlayerTest, PlayerRecordsRoundTripWithTheirExactLengths)
{
    using V = gcReplicationVisitor;
    gcEntityTemplate* t = LoadedTemplate();
    LoggingEntity* placed = Placed(t);
    gcPlayer& player = gcPlayer::s_players[2];
    uint8_t buffer[64];

    // A placed entity: presence bit, spawned bit, the handle's key (33 bits:
    // flag and 32 bits).
    player.SetEntity(cHandleT<gcEntity>(placed));
    EXPECT_EQ(WriteRecord(2, V::kMemCardWrite, buffer, sizeof(buffer)), 1 + 1 + 33);
    // 35 bits round up to 5 bytes: (35 + 7) / 8.
    const int placedBytes = (1 + 1 + 33 + 7) / 8;
    // The slot is emptied first, so the entity found after the read can only have come from the
    // record.
    player.SetEntity(cHandleT<gcEntity>());
    ReadRecord(2, V::kMemCardRead, buffer, placedBytes);
    EXPECT_EQ(player.GetEntityObject(), placed);
    EXPECT_EQ(placed->GetPlayerIndex(), 2);

    // No entity: a 0 key, compact.
    player.SetEntity(cHandleT<gcEntity>());
    EXPECT_EQ(WriteRecord(2, V::kMemCardWrite, buffer, sizeof(buffer)), 1 + 1 + 2);

    // A spawned entity: the template's key, then its own key.
    gcEntity* spawned = Spawn(t, cGUID(0x1234, 0x0F0F));
    ASSERT_NE(spawned, nullptr);
    player.SetEntity(cHandleT<gcEntity>(spawned));
    // 68 bits, which is why the read below is given 9 bytes: (68 + 7) / 8.
    EXPECT_EQ(WriteRecord(2, V::kMemCardWrite, buffer, sizeof(buffer)), 1 + 1 + 33 + 33);
    std::vector<uint8_t> record(buffer, buffer + sizeof(buffer));
    // Read back from save data with the entity gone: it is spawned again
    // with the same key.
    player.SetEntity(cHandleT<gcEntity>());
    Free(spawned);
    ReadRecord(2, V::kMemCardRead, record.data(), 9);
    gcEntity* again = player.GetEntityObject();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDynamic());
    // The entity's key is the two halves of its GUID combined by exclusive or: 0x1234 ^ 0x0F0F is
    // 0x1D3B.
    EXPECT_EQ(again->GetKey().GetKey(), 0x1234u ^ 0x0F0Fu);
    EXPECT_EQ(again->GetTemplate().Get(), t);

    // Lock-step network passes add the net client id (9 bits: flag and 8).
    SetNetwork(kHost | gcNetGame::kFlagLockStep);
    player.SetEntity(cHandleT<gcEntity>(placed));
    placed->SetNetClientId(3, 0);
    // 61 bits in all. The last 17 are the checksum that closes an update record; the save records
    // above have none.
    EXPECT_EQ(WriteRecord(2, V::kUpdateWrite, buffer, sizeof(buffer)), 1 + 1 + 33 + 9 + 17);
    player.SetEntity(cHandleT<gcEntity>());
    // Set back to 0, so the 3 checked below must come out of the record.
    placed->SetNetClientId(0, 0);
    SetNetwork(kClient | gcNetGame::kFlagLockStep);
    ReadRecord(2, V::kUpdateRead, buffer, sizeof(buffer));
    EXPECT_EQ(player.GetEntityObject(), placed);
    EXPECT_EQ(placed->GetNetClientId(), 3);
}

TEST_F(PlayerTest, ARecordFromAPeerSpawnsNothingOnTheHostAndABrokenOneChangesNothing)
{
    using V = gcReplicationVisitor;
    gcEntityTemplate* t = LoadedTemplate();
    gcPlayer& player = gcPlayer::s_players[4];
    uint8_t buffer[64];
    gcEntity* spawned = Spawn(t, cGUID(0x77, 0x1));
    ASSERT_NE(spawned, nullptr);
    player.SetEntity(cHandleT<gcEntity>(spawned));
    // The record as a peer's network update (presence, fields, checksum).
    SetNetwork(kClient);
    const int bits = WriteRecord(4, V::kUpdateWrite, buffer, sizeof(buffer));
    // 85 bits, or 11 bytes when rounded up. This is an assert because the reads below take their
    // length from it.
    ASSERT_EQ(bits, 1 + 1 + 33 + 33 + 17);
    player.SetEntity(cHandleT<gcEntity>());
    Free(spawned);
    // Counted after the entity is freed, so an entity spawned by a read shows up as one more.
    const int before = RingCount();

    // Read on the host, and offline: consumed, nothing spawned or bound.
    for (uint32_t flags : {kHost, 0u})
    {
        SetNetwork(flags);
        ReadRecord(4, V::kUpdateRead, buffer, (bits + 7) / 8);
        EXPECT_EQ(player.GetEntityObject(), nullptr) << flags;
        EXPECT_EQ(RingCount(), before) << "nothing spawned " << flags;
    }
    // A client reading it from its server spawns the entity.
    SetNetwork(kClient);
    // These are the same bytes the host and the offline game ignored; the role set by the flags
    // makes the difference.
    ReadRecord(4, V::kUpdateRead, buffer, (bits + 7) / 8);
    ASSERT_NE(player.GetEntityObject(), nullptr);
    EXPECT_EQ(RingCount(), before + 1);
    EXPECT_EQ(player.GetEntityObject()->GetKey().GetKey(), 0x77u ^ 0x1u);
    player.SetEntity(cHandleT<gcEntity>());

    // Cut short, from save data: nothing spawned, nothing bound.
    SetNetwork(0);
    LoggingEntity* placed = Placed(t);
    player.SetEntity(cHandleT<gcEntity>(placed));
    // Counted anew, because the entity spawned by the client read still exists and a placed one
    // has been added.
    const int count = RingCount();
    // Three bytes are 24 bits, and the template's key ends at bit 35, so the data runs out inside
    // the first key. The slot must keep its entity and not end up empty.
    ReadRecord(4, V::kMemCardRead, buffer, 3);
    EXPECT_EQ(player.GetEntityObject(), placed);
    EXPECT_EQ(RingCount(), count);

    // A handle that names an object of another type changes nothing.
    player.SetEntity(cHandleT<gcEntity>());
    {
        cOutStream out(buffer, sizeof(buffer));
        out.Write(true);  // present
        out.Write(false); // not spawned
        // The handle has a valid form and names a loaded object, but that object is a template
        // where an entity is expected, so the type check has to turn it down.
        cHandleT<gcEntityTemplate>(t).Write(out);
    }
    player.SetEntity(cHandleT<gcEntity>(placed));
    ReadRecord(4, V::kMemCardRead, buffer, sizeof(buffer));
    EXPECT_EQ(player.GetEntityObject(), placed);
}

// The seeds of fuzz_entity_records: player records (kind 0) as the three
// visitors of the target read them (0 update, 1 full lock-step update, 2
// save data). Run with GAME_UPDATE_CORPUS=1 to (re)write them.
TEST_F(PlayerTest, PlayerRecordsAreTheRecordFuzzSeeds)
{
    using V = gcReplicationVisitor;
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    gcEntityTemplate* t = LoadedTemplate();
    LoggingEntity* placed = Placed(t);
    gcEntity* spawned = Spawn(t, cGUID(0x5EED, 0x1));
    ASSERT_NE(spawned, nullptr);
    const struct
    {
        const char* name;
        uint8_t visitorKind;
        uint32_t flags;
        uint32_t mode;
        gcEntity* entity;
    } seeds[] = {
        {"player_placed_update", 0, kClient, V::kUpdateWrite, placed},
        {"player_spawned_lockstep", 1, kClient | gcNetGame::kFlagLockStep, V::kUpdateWrite, spawned},
        {"player_spawned_save", 2, 0, V::kMemCardWrite, spawned},
        {"player_none_save", 2, 0, V::kMemCardWrite, nullptr},
    };
    for (const auto& seed : seeds)
    {
        // The flags have to be set before the record is written, since lock step adds the net
        // client id to it.
        SetNetwork(seed.flags);
        gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>(seed.entity));
        // Zeroed so that the spare bits of the last byte are the same on each run and the seed
        // files compare equal.
        uint8_t buffer[64] = {};
        const int bits = WriteRecord(0, seed.mode, buffer, sizeof(buffer));
        // The empty save record, for example, has 4 bits and so uses 1 byte. With the visitor kind
        // in front, its seed data is 2 bytes long.
        const size_t used = std::min(sizeof(buffer), static_cast<size_t>((bits + 7) / 8));
        std::vector<uint8_t> bytes(1 + used);
        bytes[0] = seed.visitorKind;
        std::copy(buffer, buffer + used, bytes.begin() + 1);
        // The 0 selects player records; the visitor kind is the first byte of the data behind it.
        CheckOrWriteSeed(corpus / "fuzz_entity_records" / seed.name, SelectorSeed(0, bytes));
    }
    gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>());
}

TEST_F(PlayerTest, PlayTimeCountsOffTheStartMapWithAnEntityAndAPositiveStep)
{
    gcEntityTemplate* t = LoadedTemplate();
    LoggingEntity* body = Placed(t);
    gcPlayer& player = gcPlayer::s_players[0];
    gcPlayer::UpdateAll(30);
    EXPECT_EQ(static_cast<int>(player.GetPlayTime()), 0) << "no entity";
    player.SetEntity(cHandleT<gcEntity>(body));
    gcPlayer::UpdateAll(30);
    EXPECT_EQ(static_cast<int>(player.GetPlayTime()), 30);
    gcPlayer::UpdateAll(0);
    // A negative step must be ignored and not taken off the total.
    gcPlayer::UpdateAll(-50);
    EXPECT_EQ(static_cast<int>(player.GetPlayTime()), 30) << "steps of 0 or less add nothing";

    // The start map, loaded: no play time.
    map->SetGUID(game->GetGame()->GetNextMap());
    map->AddFlags(cObject::kFlagLoaded);
    // The update runs inside the branch, so the total is still 30 after it whether or not the game
    // sees its start map here.
    if (gcMap::IsMapLoaded(true))
    {
        gcPlayer::UpdateAll(30);
        EXPECT_EQ(static_cast<int>(player.GetPlayTime()), 30);
    }
    // Another GUID makes this an ordinary map while it stays loaded, so the clock runs again: 30 +
    // 30 = 60.
    map->SetGUID(cGUID(0x5, 0x6));
    gcPlayer::UpdateAll(30);
    EXPECT_EQ(static_cast<int>(player.GetPlayTime()), 60);

    // A full-screen streamed cinematic stops the clock.
    const uint32_t flags = map->GetMapFlags();
    map->SetMapFlags(flags | 0x200000);
    // Confirms that the flag bit really makes the cinematic count as playing; without that, the
    // unchanged total below would prove nothing.
    ASSERT_TRUE(gcStreamedCinematic::IsFullscreenPlaying());
    gcPlayer::UpdateAll(30);
    EXPECT_EQ(static_cast<int>(player.GetPlayTime()), 60);
    map->SetMapFlags(flags);
}

TEST_F(PlayerTest, TheMapStartResetsTheSlotsAndAnnouncesTheBoundPlayers)
{
    LogPlayerEvents();
    gcPlayer::SetController(0, 1);
    // Slots 1 and 2 are left free, so the announcement has to skip over a gap.
    gcPlayer::SetController(3, 2);
    gcEntityTemplate* t = LoadedTemplate();
    gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>(Logged(t)));
    // Drops the assigned events that the SetEntity call above has just logged.
    cPlayerEventAction::s_seen.clear();
    // The reset and the announcement happen in this one call. The game is offline, so the reset
    // leaves the controllers bound, and those decide who is announced.
    map->OnMapStarted();
    EXPECT_EQ(gcPlayer::s_players[0].GetEntityObject(), nullptr) << "reset";
    int joined = 0;
    std::vector<float> slots;
    for (const cPlayerEventAction::Seen& seen : cPlayerEventAction::s_seen)
        if (seen.tag == "game-joined")
        {
            ++joined;
            slots.push_back(seen.argument0);
        }
    // Both players are announced although neither has an entity: slot 0 lost its own in the reset
    // and slot 3 never had one.
    EXPECT_EQ(slots, (std::vector<float>{0.0f, 3.0f}));
    EXPECT_EQ(joined, 2);
}
} // namespace gcPlayerTestNs
