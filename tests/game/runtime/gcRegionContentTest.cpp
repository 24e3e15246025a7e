// A region's content entering and leaving the world: the fixed orders, the
// once-only flag, the wake-box suppression count and the timers of the
// region's pool.
#include "core/cManager.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcRegion.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"
#include "game/script/gcGroupT.h"
#include "tests/support/PhysicsPoolMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gcRegionContentTestNs
{
// An entity group made only where asked for (on-demand), so that no other
// factory of the test program gets one.
class ContentEntityGroup : public gcGroupT<gcEntity>
{
    C_REFLECTED_CLASS(ContentEntityGroup, gcGroupT<gcEntity>)
public:
    using gcGroupT::gcGroupT;
};

struct Scene;
// Set at the end of SetUp and cleared at the start of TearDown. Send tests it for null, but
// AddToWorld and OnCreated use it unchecked, so a ContentEntity may enter a world only while a
// scene is set.
Scene* g_scene = nullptr;

// An entity that notes what else of its region is in the world whenever the
// region adds, creates or destroys it.
class ContentEntity : public gcEntity
{
    C_REFLECTED_CLASS(ContentEntity, gcEntity)
public:
    explicit ContentEntity(cBase* owner = nullptr) : gcEntity(owner) {}
    // Logs the destroy message alone and answers 0 to any message, without passing it on to
    // gcEntity.
    float Send(gcStateMessages::gcSystemMessage message, const gcEventParams&, const gcEventStackData&) override;
    void AddToWorld(eWorld* world) override;
    void OnCreated() override;
};
} // namespace gcRegionContentTestNs

using gcRegionContentTestNs::ContentEntity;
using gcRegionContentTestNs::ContentEntityGroup;
// The using declarations above let the macro arguments name both classes unqualified at global
// scope.
C_REFLECTED_TYPE(ContentEntityGroup, nullptr, 0x7E57C0E1, &ContentEntityGroup::New, nullptr, nullptr,
                 cType::kOnDemandGroup)
C_REFLECTED_TYPE(ContentEntity, "Content Entity", 0x7E57C0E2, &ContentEntity::New, nullptr, nullptr, 0)

namespace gcRegionContentTestNs
{
// Non-owning view of the fixture's objects, filled by SetUp. Note dereferences these pointers
// without a check, so they must be set before the first line is logged.
struct Scene
{
    eWorld* world = nullptr;
    eRoomSet* roomSet = nullptr;
    gcRegion* region = nullptr;
    gcStaticInstance* statics = nullptr;
    gcTrigger* trigger = nullptr;
    gcTimer* timer = nullptr;
    // What a prefab of the region placed: a static instance and an entity.
    gcStaticInstance* prefabStatic = nullptr;
    gcEntity* prefabEntity = nullptr;
    // One line per noted step, in call order. The tests compare the whole vector, so a missing,
    // extra or swapped step fails as surely as a wrong value.
    std::vector<std::string> log;

    // Takes a snapshot of the region's content as one line of text, with 1 for in the world,
    // active or running and 0 for not. The arguments must stay in the order of the labels in the
    // format.
    void Note(const char* step)
    {
        const ePhysics* physics = ePhysics::Get();
        // The longest line expected below has 109 characters. snprintf would cut a line at 199,
        // and the comparison would then see the cut text.
        char line[200];
        // "rooms" is 1 only when slot 0 of the world holds this very room set, not just some room
        // set. "wake" is the raw suppression count, or -1 when there is no physics world.
        std::snprintf(line, sizeof line,
                      "%s: region %d rooms %d static %d prefab static %d prefab entity %d volume %d trigger %d "
                      "timer %d wake %d",
                      step, region->IsInWorld(), world->GetRoomSet(0) == roomSet, statics->IsInWorld(),
                      prefabStatic->IsInWorld(), prefabEntity->GetWorld() == world,
                      trigger->GetVolume().m_pWorld == world, trigger->IsActive(), timer->IsRunning(),
                      physics ? physics->m_nWakeBoxSuppression : -1);
        log.emplace_back(line);
    }
};

float ContentEntity::Send(gcStateMessages::gcSystemMessage message, const gcEventParams&, const gcEventStackData&)
{
    // The null test lets the region be deleted in TearDown, after the scene is cleared, without a
    // log line.
    if (g_scene && message == gcStateMessages::kObjectsDeleted)
        g_scene->Note("entity destroyed");
    return 0.0f;
}

void ContentEntity::AddToWorld(eWorld* world)
{
    // The base class goes first, so the line shows the state after this entity's own entry.
    gcEntity::AddToWorld(world);
    g_scene->Note("entity added");
}

void ContentEntity::OnCreated()
{
    g_scene->Note("entity created");
}

// Callback for CreateGroups: writes the extra group types into the list and returns how many it
// wrote, here one.
int AddEntityGroup(const cType** list)
{
    list[0] = ContentEntityGroup::Type();
    return 1;
}

// Makes an object through the region's group for the type, so the groups must exist already.
// Returns null when the region has no such group. The cast is unchecked: T has to match the type
// passed. The id is the second half of the GUID and has to differ between objects of the region.
template <class T>
T* Create(gcRegion* region, const cType* type, uint32_t id, cMemPool* pool)
{
    cGroup* group = region->FindGroup(type);
    return group ? static_cast<T*>(group->CreateObject(type, cGUID(0xC0, id), pool, false, false)) : nullptr;
}

class RegionContentTest : public ::testing::Test
{
protected:
    // Builds a region with one object of each kind, but does not add it to the world; each test
    // does that itself. A failed ASSERT leaves SetUp early and skips the test body, yet TearDown
    // still runs and has to cope with members that are still null.
    void SetUp() override
    {
        eGeom::Initialize();
        m_physics = std::make_unique<ePhysics>();
        m_scene.world = &m_world;
        m_scene.region = static_cast<gcRegion*>(gcRegion::New(&m_pool, nullptr));
        gcRegion* region = m_scene.region;
        // The region's groups are dropped and made anew so that AddEntityGroup can put the
        // on-demand entity group among them.
        region->DeleteGroups();
        region->CreateGroups(true, false, false, &AddEntityGroup);
        region->SetWorld(&m_world);
        // Placed in m_pool but owned by the unique_ptr, so it has to be released while the pool
        // still exists.
        m_roomSet.reset(new (&m_pool) eRoomSet(region));
        m_scene.roomSet = m_roomSet.get();
        // The GUID is given before the manager takes the room set, and the handle for the region
        // is made after that.
        m_roomSet->SetGUID(cGUID(0x705, 2));
        ASSERT_TRUE(cManager::Add(m_roomSet.get()));
        region->SetRoomSet(cHandleT<eRoomSet>(m_roomSet.get()));

        m_scene.statics = Create<gcStaticInstance>(region, gcStaticInstance::Type(), 1, &m_pool);
        m_scene.trigger = Create<gcTrigger>(region, gcTrigger::Type(), 2, &m_pool);
        m_scene.timer = Create<gcTimer>(region, gcTimer::Type(), 3, &m_pool);
        // Not kept in the scene: the entity reports through g_scene, and the first test finds it
        // again as the head of its group.
        ASSERT_NE(Create<ContentEntity>(region, ContentEntity::Type(), 4, &m_pool), nullptr);
        ASSERT_NE(m_scene.statics, nullptr);
        ASSERT_NE(m_scene.trigger, nullptr);
        ASSERT_NE(m_scene.timer, nullptr);
        // With this flag the timer starts when the region enters the world; the second test clears
        // it to see the timer stay stopped.
        m_scene.timer->SetTimerFlags(gcTimer::kStartWithRegion);
        AddPrefab(region);
        g_scene = &m_scene;
    }

    // A prefab whose slot 0 placed a static instance and slot 1 an entity.
    void AddPrefab(gcRegion* region)
    {
        m_modelTemplate.reset(cPoolNew<eStaticModelTemplate>(&m_pool, nullptr));
        m_entityTemplate.reset(cPoolNew<gcEntityTemplate>(&m_pool, nullptr));
        ASSERT_TRUE(m_modelTemplate && m_entityTemplate);
        m_modelTemplate->SetGUID(cGUID(0xC1, 1));
        m_entityTemplate->SetGUID(cGUID(0xC1, 2));
        ASSERT_TRUE(cManager::Add(m_modelTemplate.get()));
        ASSERT_TRUE(cManager::Add(m_entityTemplate.get()));
        // The id 5 makes this prefab cGUID(0xC0, 5), the value from which the instance GUIDs below
        // are derived. Change both together.
        gcPrefab* prefab = Create<gcPrefab>(region, gcPrefab::Type(), 5, &m_pool);
        ASSERT_NE(prefab, nullptr);
        // The array gets its two slots before Set fills them by index.
        prefab->GetInstances().SetSize(2);
        auto* statics = static_cast<gcPrefabInstance*>(gcStaticInstancePrefabInstance::New(&m_pool, prefab));
        auto* entity = static_cast<gcPrefabInstance*>(gcEntityPrefabInstance::New(&m_pool, prefab));
        ASSERT_TRUE(statics && entity);
        prefab->GetInstances().Set(0, statics);
        prefab->GetInstances().Set(1, entity);
        // The slot number goes into the derived GUID, so the index here must match the one passed
        // to Set: 0 for the static instance, 1 for the entity.
        ASSERT_TRUE(statics->Create(cHandle(m_modelTemplate.get()), nullptr, gcPrefab::DeriveGUID(cGUID(0xC0, 5), 0)));
        ASSERT_TRUE(entity->Create(cHandle(m_entityTemplate.get()), nullptr, gcPrefab::DeriveGUID(cGUID(0xC0, 5), 1)));
        // The placed objects are there to fetch only after Create has succeeded.
        m_scene.prefabStatic = static_cast<gcStaticInstance*>(statics->GetInstance());
        m_scene.prefabEntity = static_cast<gcEntity*>(entity->GetInstance());
    }

    // Takes things down in dependency order: first the log, then the timers, then the room set and
    // the region it was built on, then the templates the region's prefab used, and the physics
    // world last.
    void TearDown() override
    {
        g_scene = nullptr;
        // Stopping a timer leaves it in the list, so the count and the indices hold still during
        // this loop. The pass after it takes the stopped timers out, before the region and its
        // pool go and leave dangling pointers in the list.
        for (int i = 0; i < gcTimer::s_nActiveTimers; ++i)
            gcTimer::s_pActiveTimers[i]->Activate(false, false);
        gcTimer::CleanActiveTimers();
        m_roomSet.reset();
        delete m_scene.region;
        m_modelTemplate.reset();
        m_entityTemplate.reset();
        m_physics.reset();
    }

    // The physics pool's memory outlives the world and the physics world
    // below, which take from it; the test leaves none behind.
    PhysicsPoolMemory m_physicsPool;
    // Declared ahead of the owning pointers, so it is destroyed after them. Besides holding the
    // region's objects, it is what tells the region's timers from others on removal.
    cDynamicMemPool m_pool{"region content", 512 * 1024, 0};
    eWorld m_world;
    std::unique_ptr<ePhysics> m_physics;
    std::unique_ptr<eRoomSet> m_roomSet;
    std::unique_ptr<eStaticModelTemplate> m_modelTemplate;
    std::unique_ptr<gcEntityTemplate> m_entityTemplate;
    Scene m_scene;
};

TEST_F(RegionContentTest, ContentEntersAndLeavesInItsOrderOnce)
{
    gcRegion* region = m_scene.region;
    // Taken before the region enters, to check that each call brings the count back to where it
    // was. The logged lines expect 1 during the work, which presumes 0 here.
    const int wake = m_physics->m_nWakeBoxSuppression;

    EXPECT_TRUE(region->AddToWorld());
    const std::vector<std::string> added = {
        // Room set, static instances and the prefab's static instances are
        // in before the entities, the prefab's entities after them; trigger
        // volumes are placed after them.
        "entity added: region 1 rooms 1 static 1 prefab static 1 prefab entity 0 volume 0 trigger 0 timer 0 wake 1",
        // Created once everything is in; triggers and timers start after.
        "entity created: region 1 rooms 1 static 1 prefab static 1 prefab entity 1 volume 1 trigger 0 timer 0 wake 1",
    };
    // Region is already 1 in the first line: the region's flag is set before its content goes in.
    EXPECT_EQ(m_scene.log, added);
    EXPECT_EQ(m_physics->m_nWakeBoxSuppression, wake);
    EXPECT_TRUE(m_scene.trigger->IsActive()) << "its start state";
    EXPECT_TRUE(m_scene.timer->IsRunning()) << "starts with its region";
    EXPECT_TRUE(m_scene.timer->IsListed());

    EXPECT_FALSE(region->AddToWorld());
    EXPECT_EQ(m_scene.log.size(), added.size()) << "a second add changes nothing";
    EXPECT_EQ(m_physics->m_nWakeBoxSuppression, wake);

    // Emptied so that the next comparison covers the removal alone.
    m_scene.log.clear();
    EXPECT_TRUE(region->RemoveFromWorld());
    // Region already reads 0 while the content is still in, so the flag drops before the entities
    // are told, just as it rises first on entry.
    const std::vector<std::string> removed = {
        // Destroyed first, with everything else still in.
        "entity destroyed: region 0 rooms 1 static 1 prefab static 1 prefab entity 1 volume 1 trigger 1 timer 1 "
        "wake 1",
    };
    EXPECT_EQ(m_scene.log, removed);
    // Destroyed, and swept; it goes with the region's pool.
    const auto* entity = static_cast<const gcEntity*>(region->FindGroup(gcEntity::Type())->GetHead());
    // Removal leaves the destroyed entity in its group, which is why the head can still be read
    // here.
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsMarkedForDestroy());
    EXPECT_EQ(entity->GetEntityFlags() & gcEntity::kFlagInActiveTable, 0u);
    EXPECT_FALSE(m_scene.trigger->IsActive());
    EXPECT_FALSE(m_scene.timer->IsRunning());
    EXPECT_FALSE(m_scene.timer->IsListed()) << "no timer of the pool stays listed";
    EXPECT_FALSE(m_scene.statics->IsInWorld());
    EXPECT_FALSE(m_scene.prefabStatic->IsInWorld());
    EXPECT_EQ(m_world.GetRoomSet(0), nullptr);
    EXPECT_EQ(m_physics->m_nWakeBoxSuppression, wake);

    EXPECT_FALSE(region->RemoveFromWorld());
    EXPECT_EQ(m_scene.log, removed) << "a second removal changes nothing";
    EXPECT_EQ(m_physics->m_nWakeBoxSuppression, wake);
}

TEST_F(RegionContentTest, TimerStartsOnlyWithItsFlagAndTriggerTakesItsStartState)
{
    // Both settings are changed before AddToWorld, because that is when the region applies them.
    m_scene.timer->SetTimerFlags(0);
    m_scene.trigger->SetStartActive(false);
    ASSERT_TRUE(m_scene.region->AddToWorld());
    EXPECT_FALSE(m_scene.timer->IsRunning());
    EXPECT_FALSE(m_scene.timer->IsListed());
    EXPECT_FALSE(m_scene.trigger->IsActive());
    // An inactive trigger still has its volume placed in the world; active state and placement are
    // separate.
    EXPECT_EQ(m_scene.trigger->GetVolume().m_pWorld, &m_world);
    EXPECT_TRUE(m_scene.region->RemoveFromWorld());
}

TEST_F(RegionContentTest, RemovalStopsOnlyTheTimersOfItsPoolAndUnlistsEveryStoppedOne)
{
    // Both timers live on the stack, outside m_pool, so the region's removal must not stop them.
    gcTimer running;
    gcTimer stopped;
    running.Activate(true, true);
    stopped.Activate(true, true);
    stopped.Activate(false, false);
    ASSERT_TRUE(stopped.IsListed()) << "a stopped timer stays listed until a clean-up pass";
    ASSERT_TRUE(m_scene.region->AddToWorld());
    // Running, stopped and the region's own timer. The stopped one still counts, since entering
    // the world makes no clean-up pass.
    ASSERT_EQ(gcTimer::s_nActiveTimers, 3);

    EXPECT_TRUE(m_scene.region->RemoveFromWorld());
    EXPECT_TRUE(running.IsRunning()) << "another region's timer";
    EXPECT_TRUE(running.IsListed());
    EXPECT_FALSE(stopped.IsListed()) << "left the list in the same pass";
    EXPECT_FALSE(m_scene.timer->IsListed());
    ASSERT_EQ(gcTimer::s_nActiveTimers, 1);
    EXPECT_EQ(gcTimer::s_pActiveTimers[0], &running);
    // The list must not outlive the timers on this stack.
    running.Activate(false, false);
    // The pass has to run before the function returns, because the list holds plain pointers to
    // these stack timers.
    gcTimer::CleanActiveTimers();
}

// LivesIn decides by address whether a timer belongs to a pool, and that decides which timers a
// region's removal stops. The allocator's flags can make the answer no even for an address in
// range.
TEST_F(RegionContentTest, TimerRangeTestFollowsThePoolsAllocator)
{
    gcTimer outside;
    cMemAllocator* allocator = m_pool.GetAllocator();
    struct Case
    {
        const char* name;
        unsigned flags;
        bool inside;
    };
    const Case cases[] = {
        {"plain", 0, true},
        {"locked allocation", cMemAllocator::kLocking, true},
        {"inactive", cMemAllocator::kInactive, false},
        {"holding nothing", cMemAllocator::kHoldsNothing, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first argument turns flags on, the second turns them off. Each round undoes its own
        // flag, so cases do not add up and the pool is back to normal for TearDown. EXPECT rather
        // than ASSERT matters here: a failure must not skip the restoring call.
        allocator->SetFlagsOnOff(c.flags, 0);
        EXPECT_EQ(gcTimer::LivesIn(m_scene.timer, &m_pool), c.inside);
        EXPECT_FALSE(gcTimer::LivesIn(&outside, &m_pool));
        allocator->SetFlagsOnOff(0, c.flags);
    }
    // The range ends before start plus size.
    const uintptr_t start = reinterpret_cast<uintptr_t>(allocator->GetStart());
    // The range is half open: for a size of 100, offsets 0 and 99 are inside, -1 and 100 outside.
    EXPECT_TRUE(allocator->HoldsAddress(start));
    EXPECT_TRUE(allocator->HoldsAddress(start + allocator->GetSize() - 1));
    EXPECT_FALSE(allocator->HoldsAddress(start + allocator->GetSize()));
    EXPECT_FALSE(allocator->HoldsAddress(start - 1));
    // A null pool holds no timer.
    EXPECT_FALSE(gcTimer::LivesIn(m_scene.timer, nullptr));
}

// Runs without the fixture and counts on an empty list at the start, so earlier tests must have
// cleaned up theirs.
TEST(RegionTimers, FullListLeavesATimerStoppedAndThePassKeepsRunningOnes)
{
    // Held by pointer so that the timers keep their addresses when the vector grows; the list
    // refers to them by address.
    std::vector<std::unique_ptr<gcTimer>> timers;
    for (int i = 0; i < gcTimer::kMaxActiveTimers; ++i)
    {
        timers.push_back(std::make_unique<gcTimer>());
        timers.back()->Activate(true, false);
    }
    gcTimer late;
    // With no free place in the list the call leaves the timer stopped, rather than running but
    // unlisted.
    late.Activate(true, true);
    EXPECT_FALSE(late.IsRunning());
    EXPECT_FALSE(late.IsListed());

    // Stopping the first and the last: the last entry moves into the freed
    // place and is examined again.
    timers.front()->Activate(false, false);
    timers.back()->Activate(false, false);
    gcTimer::CleanActiveTimers();
    EXPECT_EQ(gcTimer::s_nActiveTimers, gcTimer::kMaxActiveTimers - 2);
    // With four timers, t0 and t3 stopped: t3 moves into place 0, is found stopped as well, and t2
    // takes its place, leaving t2, t1. Without the second look at place 0, the stopped t3 would
    // stay listed.
    EXPECT_EQ(gcTimer::s_pActiveTimers[0], timers[gcTimer::kMaxActiveTimers - 2].get());
    EXPECT_FALSE(timers.front()->IsListed());
    EXPECT_FALSE(timers.back()->IsListed());

    // The first and last timers are stopped a second time here, which does no harm. The list must
    // be empty before the vector frees the timers.
    for (auto& timer : timers)
        timer->Activate(false, false);
    gcTimer::CleanActiveTimers();
    EXPECT_EQ(gcTimer::s_nActiveTimers, 0);
}
} // namespace gcRegionContentTestNs
