// Region states: the map's buffer of captured states, a region that comes
// back as it was left, and what a region replicates for saves and the
// network.
#include "core/cManager.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"
#include "game/runtime/gcVariable.h"
#include "game/script/gcGroupT.h"
#include "game/action/gcDoSaveGameOp.h"
#include "game/save/gcGameSettings.h"
#include "game/value/gcValNumber.h"
#include "game/net/gcNetGame.h"
#include "tests/game/runtime/GamePhaseFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gcRegionStateTestNs
{
// An entity group made only where asked for.
class StateEntityGroup : public gcGroupT<gcEntity>
{
    C_REFLECTED_CLASS(StateEntityGroup, gcGroupT<gcEntity>)
public:
    using gcGroupT::gcGroupT;
};

// An entity whose replicated state is a number and some padding; it counts
// its replications and creations.
class StateEntity : public gcEntity
{
    C_REFLECTED_CLASS(StateEntity, gcEntity)
public:
    explicit StateEntity(cBase* owner = nullptr) : gcEntity(owner) {}
    // Writing and reading have to mirror each other: 32 bits of value, then padding times 32 bits.
    // The padding count is not in the stream, so the reading entity needs the same padding as the
    // writing one.
    void Replicate(gcReplicationVisitor* visitor) override
    {
        // Counted before the visitor's mode is looked at, so the counter tells how often the
        // region called this entity, even when nothing is written or read.
        ++s_replications;
        if (visitor->IsWriteOp())
        {
            // BeginWrite can return null when the group is not to be written; EndWrite then has to
            // be left out too. Reading follows the same pattern.
            if (cOutStream* out = visitor->BeginWrite(&m_group, 1))
            {
                out->Write(value, 32, false);
                // Each step adds 4 bytes, which lets a test blow up the state of a region to a
                // size of its choice.
                for (int i = 0; i < padding; ++i)
                    out->Write(0u, 32, false);
                visitor->EndWrite();
            }
        }
        else if (visitor->IsReadOp())
        {
            if (cInStream* in = visitor->BeginRead(&m_group))
            {
                in->Read(value, 32, false);
                // The padding is read and thrown away, so that the stream stands at the end of
                // this entity's bits for whatever is read next.
                unsigned dropped = 0;
                for (int i = 0; i < padding; ++i)
                    in->Read(dropped, 32, false);
                visitor->EndRead();
            }
        }
    }
    void OnCreated() override { ++s_created; }

    int value = 0;
    int padding = 0;
    // Shared by all entities and alive across tests, so SetUp puts both counters back to 0.
    static int s_replications;
    static int s_created;

private:
    gcReplicationGroup m_group;
};
int StateEntity::s_replications = 0;
int StateEntity::s_created = 0;

// The callback for CreateGroups: it fills in the extra group types and returns how many it wrote,
// here one.
int AddEntityGroup(const cType** list)
{
    list[0] = StateEntityGroup::Type();
    return 1;
}
} // namespace gcRegionStateTestNs

using gcRegionStateTestNs::StateEntity;
using gcRegionStateTestNs::StateEntityGroup;
// The macros stand at global scope, which is why the two class names are brought out of the
// namespace above. The kOnDemandGroup flag goes with AddEntityGroup, which asks for this group by
// name.
C_REFLECTED_TYPE(StateEntityGroup, nullptr, 0x7E579B10, &StateEntityGroup::New, nullptr, nullptr,
                 cType::kOnDemandGroup)
C_REFLECTED_TYPE(StateEntity, "State Entity", 0x7E579B11, &StateEntity::New, nullptr, nullptr, 0)

namespace gcRegionStateTestNs
{
// The position in this array is the region's index in the map: sets are built from it in order,
// and the tests use 0 to 3 for offsets and sizes.
const cGUID kRegions[] = {cGUID(0x5E, 1), cGUID(0x5E, 2), cGUID(0x5E, 3), cGUID(0x5E, 4)};

// A region in a pool of its own, with its content.
struct RegionUnderTest
{
    explicit RegionUnderTest(const cGUID& guid) : pool("state region", 1024 * 1024, 0)
    {
        // DeleteGroups comes before CreateGroups, so the region ends up with just the set of
        // groups made here, among them the one for StateEntity. The GUID has to be set before Add
        // is called, which builds object GUIDs from it.
        region = static_cast<gcRegion*>(gcRegion::New(&pool, nullptr));
        region->DeleteGroups();
        region->CreateGroups(true, false, false, &AddEntityGroup);
        region->SetGUID(guid);
    }
    ~RegionUnderTest()
    {
        // The room set was made with the region as its owner and goes first; the pool that holds
        // both is destroyed after this body has run.
        roomSet.reset();
        delete region;
    }

    template <class T>
    T* Add(uint32_t id)
    {
        // Returns null when the region has no group for the type. The object's GUID joins the id
        // with the region's low word: id 1 gives (0xC1, 1) in the first region and (0xC1, 2) in
        // the second, so ids need to differ only within a region.
        cGroup* group = region->FindGroup(T::Type());
        return group ? static_cast<T*>(group->CreateObject(T::Type(), cGUID(0xC0 + id, region->GetGUID().m_low),
                                                            &pool, false, false))
                     : nullptr;
    }
    // Makes or deletes triggers until there are count.
    void Triggers(int count)
    {
        // Ids follow from the position, starting at 0x100, clear of the small ids the tests give
        // to entities and timers. A trigger deleted and made again therefore gets its old GUID
        // back.
        while (static_cast<int>(triggers.size()) < count)
            triggers.push_back(Add<gcTrigger>(static_cast<uint32_t>(0x100 + triggers.size())));
        // Removal is from the end, so the remaining triggers keep their positions and their
        // states.
        while (static_cast<int>(triggers.size()) > count)
        {
            delete triggers.back();
            triggers.pop_back();
        }
    }
    std::string TriggerStates() const
    {
        // One character per trigger in the order of creation, '1' for active, the same form that
        // SetTriggerStates takes.
        std::string states;
        for (const gcTrigger* trigger : triggers)
            states += trigger->IsActive() ? '1' : '0';
        return states;
    }
    void SetTriggerStates(const std::string& states)
    {
        // Indexes the string by trigger, so it needs a character for each one.
        for (size_t i = 0; i < triggers.size(); ++i)
            triggers[i]->Activate(states[i] == '1');
    }

    // The first member, hence destroyed last, after the room set.
    cDynamicMemPool pool;
    gcRegion* region = nullptr;
    std::unique_ptr<eRoomSet> roomSet;
    // Borrowed pointers in creation order; Triggers keeps the vector in step with the objects it
    // makes and deletes.
    std::vector<gcTrigger*> triggers;
};

class RegionStateTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        // The size of the state buffer, 256 bytes. It is set ahead of Reset, and a test that wants
        // another size has to call Reset again.
        m_config->m_nMapStateSize = 0x100;
        m_map = cPoolNew<gcMap>(&m_pool, nullptr, gcConfig::kRegionPreset1);
        ASSERT_NE(m_map, nullptr);
        // One group: (R1, R2) and (R3, R4).
        auto* group = new (&m_pool) gcRegionSetGroup(m_map);
        ASSERT_TRUE(m_map->GetRegionSetGroups().InsertAt(0, group));
        for (int s = 0; s < 2; ++s)
        {
            auto* set = new (&m_pool) gcRegionSet(group);
            // For s = 0 this takes regions 0 and 1, for s = 1 regions 2 and 3.
            set->SetRegion(0, kRegions[2 * s]);
            set->SetRegion(1, kRegions[2 * s + 1]);
            group->GetSets().InsertAt(group->GetNumSets(), set);
        }
        // Comes after the groups are in place, since the map can only list regions that its sets
        // name. A region outside the sets is refused by CaptureRegionState.
        m_map->Reset(&m_pool, false);
        // Without the running flag CaptureRegionState would return true and store nothing.
        m_map->SetMapFlags(gcMap::kFlagRunning);
        for (const cGUID& guid : kRegions)
        {
            m_regions.push_back(std::make_unique<RegionUnderTest>(guid));
            m_regions.back()->region->SetWorld(&m_world);
        }
        StateEntity::s_created = StateEntity::s_replications = 0;
    }

    void TearDown() override
    {
        // All regions leave the world while the map, the world and the other regions still exist.
        // For a region that is already out, the call changes nothing.
        for (auto& r : m_regions)
            r->region->RemoveFromWorld();
        m_regions.clear();
        // A test that stops early at an ASSERT may leave the client flags set, and they are
        // global.
        gcNetGame::s_nFlags = 0;
        GamePhaseFixture::TearDown();
    }

    // The region with its triggers in the world and captured.
    bool Capture(RegionUnderTest& r, int triggers)
    {
        // The triggers are made first so that they enter the world with the region. If the region
        // is already in the world, AddToWorld returns false and leaves it as it is, so its result
        // is not checked here.
        r.Triggers(triggers);
        r.region->AddToWorld();
        return m_map->CaptureRegionState(r.region);
    }

    // Both helpers take the region's index, not its GUID. Offset is in bytes from the start of the
    // buffer; both give -1 for a region without a stored state.
    int Offset(int region) const { return m_map->GetStateOffset(region); }
    int Size(int region) const { return m_map->GetRegionStateSize(region); }

    gcMap* m_map = nullptr;
    // Declared ahead of m_regions and so destroyed after the regions that point to it.
    eWorld m_world;
    std::vector<std::unique_ptr<RegionUnderTest>> m_regions;
};

// A region without content writes 11 bits (three presence bits, the portal
// count), then one bit per trigger: 5 triggers make 2 bytes, 13 make 3, 21
// make 4, 29 make 5.
TEST_F(RegionStateTest, TheBufferKeepsStatesPackedAsTheyGrowShrinkAndGo)
{
    RegionUnderTest& a = *m_regions[0];
    RegionUnderTest& b = *m_regions[1];
    RegionUnderTest& c = *m_regions[2];
    EXPECT_EQ(m_map->GetRegionIndex(kRegions[2]), 2);
    ASSERT_TRUE(Capture(a, 5));
    ASSERT_TRUE(Capture(b, 13));
    // Not done with Capture, because the pattern has to be set after the region enters the world,
    // which sets the triggers itself, and before the state is taken.
    c.Triggers(5);
    c.region->AddToWorld();
    c.SetTriggerStates("10101");
    ASSERT_TRUE(m_map->CaptureRegionState(c.region));
    // The states lie end to end: 2 bytes for a, 3 for b, 2 for c, which gives the offsets 0, 2 and
    // 5 and a used length of 7.
    EXPECT_EQ(Offset(0), 0);
    EXPECT_EQ(Offset(1), 2);
    EXPECT_EQ(Offset(2), 5);
    EXPECT_EQ(Size(2), 2);
    EXPECT_EQ(m_map->GetStateUsed(), 7);

    // The last state grows in place.
    c.Triggers(21);
    // Ones at both ends of the pattern, so that a lost or shifted byte at either end of the 4
    // would show after the move below.
    c.SetTriggerStates("110000000000000000011");
    ASSERT_TRUE(m_map->CaptureRegionState(c.region));
    // 11 + 21 bits make 4 bytes. Nothing lies behind c, so its offset stays and the used length
    // becomes 5 + 4 = 9.
    EXPECT_EQ(Offset(2), 5);
    EXPECT_EQ(Size(2), 4);
    EXPECT_EQ(m_map->GetStateUsed(), 9);

    // A middle state that shrinks moves the later ones down.
    b.Triggers(5);
    // b goes from 3 bytes to 2, so c has to move from 5 to 4 and the used length falls to 8.
    ASSERT_TRUE(m_map->CaptureRegionState(b.region));
    EXPECT_EQ(Size(1), 2);
    EXPECT_EQ(Offset(2), 4);
    EXPECT_EQ(Size(2), 4);
    EXPECT_EQ(m_map->GetStateUsed(), 8);
    // The live triggers are wiped first, so the pattern checked below can only have come from the
    // buffer.
    c.SetTriggerStates("000000000000000000000");
    ASSERT_TRUE(m_map->RestoreRegionState(c.region));
    EXPECT_EQ(c.TriggerStates(), "110000000000000000011") << "its bytes moved with it";

    // Clearing the last lowers the used length only; clearing the first
    // moves the rest down.
    m_map->ClearRegionState(kRegions[2]);
    EXPECT_EQ(Offset(2), -1);
    EXPECT_EQ(Size(2), -1);
    // 8 less the 4 bytes of c; b still lies at 2.
    EXPECT_EQ(m_map->GetStateUsed(), 4);
    m_map->ClearRegionState(kRegions[0]);
    EXPECT_EQ(Offset(0), -1);
    // The 2 bytes of a are gone, b slides from 2 to 0 and the buffer ends at 2.
    EXPECT_EQ(Offset(1), 0);
    EXPECT_EQ(m_map->GetStateUsed(), 2);
    // The fourth region was never captured; clearing it must not touch the state of b.
    m_map->ClearRegionState(kRegions[3]);
    EXPECT_EQ(m_map->GetStateUsed(), 2) << "a region without a state";

    m_map->ResetRegionStates();
    for (int i = 0; i < m_map->GetNumStateOffsets(); ++i)
        EXPECT_EQ(Offset(i), -1);
    EXPECT_EQ(m_map->GetStateUsed(), 0);
}

// The save action's requests on the running map: a capture into a buffer,
// forgetting every stored region state, the states of one set of a group,
// or of all its sets when the set operand is empty or negative. A network
// client may do none of it.
TEST_F(RegionStateTest, TheSaveActionRequestsCapturesAndForgetsRegionStatesBySet)
{
    gcGame* game = MakeGame();
    // Two buffers make number 1, which the capture request below selects, a valid choice.
    game->GetSettings().SetNumCaptureBuffers(2);
    const auto captureAll = [&] {
        // Brings every region to the same start, whatever the case before has dropped: out of the
        // world, in again with 5 triggers, captured. The ASSERT leaves only this lambda, which is
        // why the caller checks stored() afterwards.
        for (auto& r : m_regions)
        {
            r->region->RemoveFromWorld();
            ASSERT_TRUE(Capture(*r, 5));
        }
    };
    const auto stored = [&] {
        // One character per region. An offset of 0 is a stored state too, so the test is for 0 or
        // more.
        std::string states;
        for (int i = 0; i < 4; ++i)
            states += Offset(i) >= 0 ? '1' : '0';
        return states;
    };
    const auto run = [&](int32_t op, std::optional<float> group, std::optional<float> set,
                         std::optional<float> buffer = std::nullopt) {
        auto* action = static_cast<gcDoSaveGameOp*>(gcDoSaveGameOp::New(&m_pool, nullptr));
        action->SetOperation(op);
        // Indexed by operand number less one: group is operand 2, set operand 3, buffer operand 4.
        // An empty optional leaves its operand unset, which is how a case asks for all sets.
        const std::optional<float> operands[] = {std::nullopt, group, set, buffer};
        for (int i = 0; i < 4; ++i)
            if (operands[i])
                action->GetOperand(i + 1).SetValue(cPoolNew<gcValNumber>(&m_pool, nullptr, *operands[i]));
        // Taken before the action is deleted. 1 means the request was accepted, 0 that it was
        // refused.
        const float result = action->Evaluate();
        delete action;
        return result;
    };

    EXPECT_EQ(run(gcDoSaveGameOp::kCapture, std::nullopt, std::nullopt, 1.0f), 1.0f);
    // The action only records the request and the chosen buffer in the settings, so the flag is
    // what can be checked.
    EXPECT_EQ(game->GetSettings().GetRequestFlags(), gcGameSettings::kRequestCapture);
    EXPECT_EQ(game->GetSettings().GetSelectedCapture(), 1);
    // Cleared so that the check at the end of the test sees only what the client's requests would
    // have added.
    game->GetSettings().SetRequestFlags(0);

    struct Case
    {
        const char* what;
        int32_t op;
        std::optional<float> group;
        std::optional<float> set;
        const char* left;
    };
    // The last column is what is left of regions 0 to 3: dropping set 1 of group 0 removes regions
    // 2 and 3 and leaves "1100". A negative group overrides the set operand, so -1 with set 0
    // still drops everything.
    const Case cases[] = {
        {"the second set", gcDoSaveGameOp::kCaptureClear, 0.0f, 1.0f, "1100"},
        {"the first set", gcDoSaveGameOp::kCaptureClear, 0.0f, 0.0f, "0011"},
        {"an empty set: all", gcDoSaveGameOp::kCaptureClear, 0.0f, std::nullopt, "0000"},
        {"a negative set: all", gcDoSaveGameOp::kCaptureClear, 0.0f, -2.0f, "0000"},
        {"a set past the group", gcDoSaveGameOp::kCaptureClear, 0.0f, 2.0f, "1111"},
        {"a group past the map", gcDoSaveGameOp::kCaptureClear, 1.0f, std::nullopt, "1111"},
        {"a negative group: every state", gcDoSaveGameOp::kCaptureClear, -1.0f, 0.0f, "0000"},
        {"every state", gcDoSaveGameOp::kCaptureClearAll, 0.0f, 0.0f, "0000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        captureAll();
        ASSERT_EQ(stored(), "1111");
        // Also 1 for a set or group that does not exist: the request is taken, it just finds
        // nothing to drop.
        EXPECT_EQ(run(c.op, c.group, c.set), 1.0f);
        EXPECT_EQ(stored(), c.left);
    }

    // Has to come before the client flags are set, as a client captures nothing.
    captureAll();
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    EXPECT_EQ(run(gcDoSaveGameOp::kCaptureClearAll, std::nullopt, std::nullopt), 0.0f);
    EXPECT_EQ(run(gcDoSaveGameOp::kCaptureClear, 0.0f, std::nullopt), 0.0f);
    EXPECT_EQ(run(gcDoSaveGameOp::kCapture, std::nullopt, std::nullopt, 0.0f), 0.0f);
    EXPECT_EQ(stored(), "1111");
    EXPECT_EQ(game->GetSettings().GetRequestFlags(), 0u);
    gcNetGame::s_nFlags = 0;
}

// CaptureRegionState returns true when there is nothing for it to do and false when it fails. The
// skipped captures thus look like successes, and only the used length and the offset show that
// nothing was stored.
TEST_F(RegionStateTest, NothingIsCapturedOnAClientWhileStoppedOrRestoringOrOutOfTheWorld)
{
    RegionUnderTest& a = *m_regions[0];
    a.Triggers(3);
    EXPECT_TRUE(m_map->CaptureRegionState(a.region)) << "not in the world";
    a.region->AddToWorld();
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    EXPECT_TRUE(m_map->CaptureRegionState(a.region)) << "a client";
    gcNetGame::s_nFlags = 0;
    m_map->SetMapFlags(0);
    EXPECT_TRUE(m_map->CaptureRegionState(a.region)) << "the map does not run";
    m_map->SetMapFlags(gcMap::kFlagRunning);
    gcGame* game = MakeGame();
    // The settings are reached through a global; this makes sure that it is the game made here
    // whose flags are changed.
    ASSERT_EQ(gcGameSettings::Get(), &game->GetSettings());
    game->GetSettings().SetRequestFlags(gcGameSettings::kRestoreRunning);
    EXPECT_TRUE(m_map->CaptureRegionState(a.region)) << "a checkpoint restore";
    EXPECT_EQ(m_map->GetStateUsed(), 0);
    EXPECT_EQ(Offset(0), -1);
    game->GetSettings().SetRequestFlags(0);

    // A valid region in the same world whose GUID is in none of the map's sets. It is a local, so
    // it has to leave the world before the test returns.
    RegionUnderTest stranger(cGUID(0x5E, 99));
    stranger.region->SetWorld(&m_world);
    stranger.region->AddToWorld();
    EXPECT_FALSE(m_map->CaptureRegionState(stranger.region)) << "not in the region list";
    stranger.region->RemoveFromWorld();
    // The same region with all the obstacles lifted now is stored, so the earlier empty results
    // came from the conditions and not from the region.
    EXPECT_TRUE(m_map->CaptureRegionState(a.region));
    EXPECT_EQ(Offset(0), 0);
}

// A refused capture has to leave the buffer as it was. The used length must stay below the buffer
// size, so a buffer of 8 bytes takes at most 7.
TEST_F(RegionStateTest, AStateThatDoesNotFitKeepsTheOldOneAndTheLastByteStaysFree)
{
    // Reset is what makes the new size count; SetUp has already run it once for 256 bytes.
    m_config->m_nMapStateSize = 8;
    m_map->Reset(&m_pool, false);
    RegionUnderTest& a = *m_regions[0];
    RegionUnderTest& b = *m_regions[1];
    a.Triggers(29);
    a.region->AddToWorld();
    // Gives the stored state a mark: trigger 0 off and the other 28 on. The end of the test looks
    // for it.
    a.triggers[0]->Activate(false);
    // 11 + 29 = 40 bits, which is 5 bytes.
    ASSERT_TRUE(m_map->CaptureRegionState(a.region));
    EXPECT_EQ(m_map->GetStateUsed(), 5);
    EXPECT_FALSE(Capture(b, 13)) << "5 + 3 would fill the buffer to its last byte";
    EXPECT_EQ(Offset(1), -1);
    b.Triggers(5);
    EXPECT_TRUE(m_map->CaptureRegionState(b.region)) << "5 + 2 leaves one byte";
    EXPECT_EQ(m_map->GetStateUsed(), 7);
    // a is not the last: growing it by one byte would fill the buffer.
    a.Triggers(37);
    // 11 + 37 = 48 bits make 6 bytes, and with the 2 of b that would be 8. The refusal must come
    // before b is moved or a's old 5 bytes are touched.
    EXPECT_FALSE(m_map->CaptureRegionState(a.region));
    EXPECT_EQ(Size(0), 5);
    EXPECT_EQ(Offset(1), 5);

    // The scratch stream holds 128 KB: a larger state is refused too.
    auto* entity = a.Add<StateEntity>(1);
    ASSERT_NE(entity, nullptr);
    // As many 32-bit words as fill the scratch stream alone; the entity's value and the region's
    // own bits then no longer fit.
    entity->padding = gcMap::kCaptureScratchBytes / 4;
    a.Triggers(29);
    EXPECT_FALSE(m_map->CaptureRegionState(a.region));
    EXPECT_EQ(m_map->GetStateUsed(), 7);
    a.Triggers(29);
    // All on, so that the 0 in front after the restore can only be from the stored state.
    a.SetTriggerStates(std::string(29, '1'));
    // The stored state was taken before the entity existed. It goes first, so that the region
    // again has the content which the bits were written for.
    delete entity;
    ASSERT_TRUE(m_map->RestoreRegionState(a.region));
    EXPECT_EQ(a.TriggerStates(), "0" + std::string(28, '1')) << "the old state is still there";
}

// Leaving the world stores the state before triggers and timers are switched off, and entering it
// again restores that state in place of creating the content anew. Between the two, all values are
// set to something else.
TEST_F(RegionStateTest, ARegionComesBackAsItWasLeft)
{
    RegionUnderTest& r = *m_regions[0];
    auto* entity = r.Add<StateEntity>(1);
    ASSERT_NE(entity, nullptr);
    entity->value = 1;
    r.Triggers(3);
    // With the other two left to start active, the first entry gives "110".
    r.triggers[2]->SetStartActive(false);
    gcTimer* timers[2] = {r.Add<gcTimer>(0x20), r.Add<gcTimer>(0x21)};
    // Only the first timer starts by itself, so the two cover a running and a stopped timer.
    timers[0]->SetTimerFlags(gcTimer::kStartWithRegion);
    timers[0]->SetDuration(6000);
    timers[1]->SetDuration(3000);
    r.roomSet.reset(new (&r.pool) eRoomSet(r.region));
    ePortal* portals[2];
    for (uint32_t i = 0; i < 2; ++i)
    {
        portals[i] = cPoolNew<ePortal>(&r.pool, r.roomSet.get());
        portals[i]->SetGUID(cGUID(0x9A, i + 1));
        ASSERT_TRUE(cManager::Add(portals[i]));
        // The set is grown one slot at a time, so portal i lands at index i.
        r.roomSet->m_portals.SetSize(static_cast<int>(i) + 1);
        r.roomSet->m_portals[static_cast<int>(i)] = cHandleT<ePortal>(portals[i]);
    }
    r.roomSet->SetGUID(cGUID(0x9A, 9));
    ASSERT_TRUE(cManager::Add(r.roomSet.get()));
    r.region->SetRoomSet(cHandleT<eRoomSet>(r.roomSet.get()));

    // Nothing is stored yet, so this entry creates the entity and applies the start settings.
    ASSERT_TRUE(r.region->AddToWorld());
    EXPECT_EQ(StateEntity::s_created, 1);
    EXPECT_EQ(r.TriggerStates(), "110");
    EXPECT_TRUE(timers[0]->IsRunning());
    // Play changes the state.
    r.SetTriggerStates("011");
    portals[0]->Activate(true);
    portals[1]->Activate(false);
    // Advances running timers only: the first reaches 600, the second stands still and gets its
    // 1000 by hand.
    gcTimer::UpdateAll(600);
    timers[1]->SetElapsed(1000);
    entity->value = 42;
    ASSERT_TRUE(r.region->RemoveFromWorld());
    EXPECT_GT(m_map->GetStateUsed(), 0);
    // Switched off by the removal. Had the state been taken after this, the second entry would
    // bring back "000" instead of "011".
    EXPECT_EQ(r.TriggerStates(), "000");
    EXPECT_FALSE(timers[0]->IsRunning());

    // Restored, not created: no creation, no start flags. The entity was
    // destroyed with the region and goes with its pool; the region's loading
    // makes it again.
    EXPECT_TRUE(entity->IsMarkedForDestroy());
    delete entity;
    // The same id in the same region gives the same GUID, by which the new entity stands for the
    // deleted one. Its value starts at 0.
    auto* again = r.Add<StateEntity>(1);
    ASSERT_NE(again, nullptr);
    // Portals swapped, elapsed times at 0 and a duration of 1: each differs from what was stored,
    // so a field that is not restored fails below.
    portals[0]->Activate(false);
    portals[1]->Activate(true);
    timers[0]->SetElapsed(0);
    timers[1]->SetElapsed(0);
    timers[1]->SetDuration(1);
    ASSERT_TRUE(r.region->AddToWorld());
    EXPECT_EQ(StateEntity::s_created, 1) << "no second creation";
    EXPECT_EQ(r.TriggerStates(), "011");
    EXPECT_TRUE(portals[0]->IsActive());
    EXPECT_FALSE(portals[1]->IsActive());
    EXPECT_TRUE(timers[0]->IsRunning());
    EXPECT_TRUE(timers[0]->IsListed());
    EXPECT_EQ(static_cast<int>(timers[0]->GetElapsed()), 600);
    EXPECT_FALSE(timers[1]->IsRunning());
    EXPECT_EQ(static_cast<int>(timers[1]->GetElapsed()), 1000);
    // The duration is part of the stored state too: 3000 comes back over the 1 set above.
    EXPECT_EQ(static_cast<int>(timers[1]->GetDuration()), 3000);
    EXPECT_EQ(again->value, 42);

    // The region's timers stop with it; another region's stopped timer
    // leaves the list in the same pass.
    RegionUnderTest& other = *m_regions[1];
    gcTimer* foreign = other.Add<gcTimer>(0x30);
    // Started and stopped, the timer stays in the global list until a pass over the list takes it
    // out; the next line makes sure of that.
    foreign->Activate(true, true);
    foreign->Activate(false, false);
    ASSERT_TRUE(foreign->IsListed());
    ASSERT_TRUE(r.region->RemoveFromWorld());
    EXPECT_FALSE(timers[0]->IsListed());
    EXPECT_FALSE(foreign->IsListed());
    EXPECT_EQ(gcTimer::s_nActiveTimers, 0);
    // The region lets go of the room set before the portals, which the fixture does not own, are
    // deleted.
    r.region->SetRoomSet(cHandleT<eRoomSet>());
    for (ePortal* portal : portals)
        delete portal;
}

// The same region is written twice, once in each mode. The entities count the calls they get, so
// the test needs no look at the bytes.
TEST_F(RegionStateTest, ANetworkUpdateCarriesNoEntityStateAndASaveCarriesEveryOne)
{
    RegionUnderTest& r = *m_regions[0];
    for (uint32_t i = 1; i <= 3; ++i)
        r.Add<StateEntity>(i)->value = static_cast<int>(i);
    r.Triggers(2);
    r.region->AddToWorld();
    uint8_t bytes[256] = {};
    struct Case
    {
        uint32_t mode;
        int replications;
    };
    for (const Case& c : {Case{gcReplicationVisitor::kUpdateWrite, 0}, Case{gcReplicationVisitor::kMemCardWrite, 3}})
    {
        // Reset for each mode, as entering the world and the case before may have counted calls
        // too.
        StateEntity::s_replications = 0;
        cOutStream out(bytes, sizeof bytes);
        gcReplicationVisitor visitor(c.mode, &out);
        visitor.SetNetConnection(0);
        r.region->Replicate(&visitor);
        EXPECT_EQ(StateEntity::s_replications, c.replications) << std::hex << c.mode;
        EXPECT_FALSE(out.HasBufferOverflowed());
    }
}

// Whether the group was sent is read off its bookkeeping for connection 0, not from the bytes: its
// checksum leaves out the elapsed time, so a timer that merely runs stays silent.
TEST_F(RegionStateTest, ATimersElapsedTimeAloneDoesNotMakeItsGroupChange)
{
    RegionUnderTest& r = *m_regions[0];
    gcTimer* timer = r.Add<gcTimer>(1);
    timer->SetDuration(6000);
    timer->Activate(true, true);
    gcReplicationGroup& group = r.region->GetReplicationGroup(gcRegionBase::kTimerGroup);
    // Whether the update writes of successive passes, 30 counts apart,
    // carry the timer group: the change, two repeats, then silence.
    auto Sends = [&] {
        // The cast keeps the 16-bit counter wrapping round instead of growing past its type.
        gcReplicationGroup::s_nUpdateCount = static_cast<uint16_t>(gcReplicationGroup::s_nUpdateCount + 30);
        uint8_t bytes[64] = {};
        cOutStream out(bytes, sizeof bytes);
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
        visitor.SetNetConnection(0);
        visitor.SetFullReplication(false);
        // Both are noted before the write, as Replicate updates them.
        const uint16_t before = group.m_nChecksum[0];
        const int resend = group.m_nResendCount[0];
        r.region->Replicate(&visitor);
        // A new checksum means the content changed; a resend count above 0 means an earlier change
        // was still due to be repeated. After one change the first pass is true by the checksum,
        // the next two by the count, the fourth by neither.
        return group.m_nChecksum[0] != before || resend > 0;
    };
    EXPECT_TRUE(Sends());
    EXPECT_TRUE(Sends());
    EXPECT_TRUE(Sends());
    EXPECT_FALSE(Sends());
    // The timer is running, so its elapsed time does move by this call.
    gcTimer::UpdateAll(90);
    EXPECT_FALSE(Sends()) << "only the elapsed time changed";
    timer->Activate(false, false);
    EXPECT_TRUE(Sends()) << "the running bit did";
    // The update count and the list of active timers are global. The timer was stopped but is
    // still listed, so it is taken out before the region goes.
    gcReplicationGroup::s_nUpdateCount = 0;
    gcTimer::CleanActiveTimers();
}

// The count is written in 8 bits, so of 300 portals 255 are stored. On reading, the stream's count
// decides how many bits are taken and the set's size how many are used.
TEST_F(RegionStateTest, PortalCountsAreEightBits)
{
    RegionUnderTest& r = *m_regions[0];
    r.roomSet.reset(new (&r.pool) eRoomSet(r.region));
    r.roomSet->SetGUID(cGUID(0x9B, 1));
    ASSERT_TRUE(cManager::Add(r.roomSet.get()));
    std::vector<ePortal*> portals;
    for (uint32_t i = 0; i < 300; ++i)
    {
        ePortal* portal = cPoolNew<ePortal>(&r.pool, r.roomSet.get());
        portal->SetGUID(cGUID(0x9C, i + 1));
        ASSERT_TRUE(cManager::Add(portal));
        portal->Activate(i % 2 == 0);
        r.roomSet->m_portals.SetSize(static_cast<int>(i) + 1);
        r.roomSet->m_portals[static_cast<int>(i)] = cHandleT<ePortal>(portal);
        portals.push_back(portal);
    }
    r.region->SetRoomSet(cHandleT<eRoomSet>(r.roomSet.get()));
    uint8_t bytes[128] = {};
    cOutStream out(bytes, sizeof bytes);
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    r.region->Replicate(&writer);
    ASSERT_FALSE(out.HasBufferOverflowed());
    // Offsets are in bits: 3 + 8 + 255 = 266, well within the 1024 of the buffer.
    EXPECT_EQ(out.GetCurrentOffset(), 3 + 8 + 255) << "255 portals, and their bits";

    // A stream naming more portals than the set has: read to its end, the
    // extra bits dropped.
    uint8_t lying[64] = {};
    cOutStream stream(lying, sizeof lying);
    stream.Write(true);  // triggers present
    stream.Write(true);  // portals present
    // This region has no triggers, so the portal part follows right behind the trigger presence
    // bit. The count of 200 is below 255 and so a valid number, just not one the set can match.
    stream.Write(200u, 8, false);
    for (int i = 0; i < 200; ++i)
        stream.Write(true);
    stream.Write(true);  // timers present
    // Eight bits beyond the region's state. The reader has to leave them alone, which the offset
    // of 211 checked below shows.
    stream.Write(0xA5u, 8, false);
    // All off, so a portal that is on afterwards was switched on by the stream.
    for (ePortal* portal : portals)
        portal->Activate(false);
    // Only the set shrinks; the portals past it still exist in the local vector, so portal 3 can
    // be checked for a stray write.
    r.roomSet->m_portals.SetSize(3);
    cInStream in(lying, stream.NumBytesWritten());
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    r.region->Replicate(&reader);
    EXPECT_EQ(in.GetCurrentOffset(), 3 + 8 + 200) << "the extra bits were read";
    EXPECT_FALSE(in.HasOverrun());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(portals[i]->IsActive()) << i;
    EXPECT_FALSE(portals[3]->IsActive()) << "beyond the set";
    r.region->SetRoomSet(cHandleT<eRoomSet>());
    for (ePortal* portal : portals)
        delete portal;
}

// The variables are written with the map's own state and found again in its group on reading.
// Zeroing them in between makes sure the values come from the stream.
TEST_F(RegionStateTest, TheMapsVariablesTravelWithItsState)
{
    cGroup* group = m_map->FindGroup(gcVariable::Type());
    ASSERT_NE(group, nullptr);
    auto* lives = static_cast<gcVariable*>(group->CreateObject(gcVariable::Type(), cGUID(0x7A, 1), &m_pool, false, false));
    auto* speed = static_cast<gcVariable*>(group->CreateObject(gcVariable::Type(), cGUID(0x7A, 2), &m_pool, false, false));
    ASSERT_NE(lives, nullptr);
    ASSERT_NE(speed, nullptr);
    lives->SetValue(3.0f);
    speed->SetValue(-2.5f);
    std::vector<uint8_t> bytes(4096);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    m_map->Replicate(&writer);
    ASSERT_FALSE(out.HasBufferOverflowed());
    lives->SetValue(0.0f);
    speed->SetValue(0.0f);
    // The reader gets just the bytes that were written, so reading more than was stored would
    // count as an overrun.
    cInStream in(bytes.data(), out.NumBytesWritten());
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    m_map->Replicate(&reader);
    EXPECT_FALSE(in.HasOverrun());
    EXPECT_EQ(lives->GetValue(), 3.0f);
    EXPECT_EQ(speed->GetValue(), -2.5f);
}
} // namespace gcRegionStateTestNs
