// Entities spawn in one block of the game's dynamic-instance pool, enter the
// world, activate with their parents, are destroyed with an optional fade,
// swept from the active table and freed; pools going away destroy what
// lives in them.
#include "core/cHostMargin.h"
#include "core/cRandom.h"
#include "engine/anim/eDynamicModel.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcEvent.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/EntityLifeFixture.h"

namespace
{
using EntityLifecycleTest = EntityLifeFixture;

// A spawn is refused at a full active table, when the instance manager
// refuses the entity and when its block cannot be reserved; each refusal
// leaves the pool as it was.
TEST_F(EntityLifecycleTest, RefusedSpawnsReturnNullAndLeaveThePoolAsItWas)
{
    gcEntityTemplate* t = SizedTemplate(0x800);
    gcEntityTemplate* huge = SizedTemplate(0x7FFFFFF0);
    const unsigned before = DynamicUse();

    // A full table: 3999 copies of one active entity and one inactive one.
    gcEntity* standing = Spawn(t);
    ASSERT_NE(standing, nullptr);
    standing->Activate(true);
    ASSERT_TRUE(standing->IsActive());
    gcEntity* idle = Spawn(t);
    ASSERT_NE(idle, nullptr);
    const unsigned withTwo = DynamicUse();
    for (int i = gcEntity::s_nActiveEntities; i < gcEntity::kMaxActiveEntities - 1; ++i)
        gcEntity::s_pActiveEntities[gcEntity::s_nActiveEntities++] = standing;
    gcEntity::s_pActiveEntities[gcEntity::s_nActiveEntities++] = idle;
    idle->SetEntityFlags(idle->GetEntityFlags() | gcEntity::kFlagInActiveTable);
    EXPECT_EQ(Spawn(t), nullptr);
    EXPECT_EQ(DynamicUse(), withTwo);
    // The sweep takes the inactive entry out: spawning works again.
    gcEntity::RemoveAllInactive();
    EXPECT_EQ(gcEntity::s_nActiveEntities, gcEntity::kMaxActiveEntities - 1);
    gcEntity* again = Spawn(t);
    EXPECT_NE(again, nullptr);
    gcEntity::s_nActiveEntities = 0;
    standing->SetEntityFlags(standing->GetEntityFlags() & ~gcEntity::kFlagInActiveTable);
    delete again;
    delete idle;
    delete standing;
    EXPECT_EQ(DynamicUse(), before);

    // No block of that size.
    EXPECT_EQ(Spawn(huge), nullptr);
    EXPECT_EQ(DynamicUse(), before);

    // Every free slot of the manager taken by a stand-in.
    std::vector<int> filled;
    for (int i = 0; i < cManager::kMaxInstances; ++i)
        if (!cManager::s_pInstances[i])
        {
            cManager::s_pInstances[i] = t;
            filled.push_back(i);
        }
    const int ringBefore = RingCount();
    gcEntity* refused = Spawn(t);
    for (int i : filled)
        cManager::s_pInstances[i] = nullptr;
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(DynamicUse(), before);
    EXPECT_EQ(RingCount(), ringBefore);

    // And without a game nothing is spawned.
    game.reset();
    EXPECT_EQ(Spawn(t), nullptr);
}

// The GUID: a zero one is drawn from the synchronized generator, the first
// word drawn becoming the second; a given one is kept. The client id: -1
// is this peer's. The entity is dynamic, named, in the world's ring, and
// started.
TEST_F(EntityLifecycleTest, SpawnGivesTheGUIDTheClientAndTheFlags)
{
    gcEntityTemplate* t = SizedTemplate(0x800);
    unsigned seed = 0;
    unsigned counter = 0;
    cGetRandomSeed(&seed, &counter);
    gcEntity* drawn = Spawn(t);
    ASSERT_NE(drawn, nullptr);
    cSetRandomSeed(seed, counter);
    const unsigned firstDrawn = cRand();
    const unsigned secondDrawn = cRand();
    EXPECT_EQ(drawn->GetGUID(), cGUID(secondDrawn, firstDrawn));
    EXPECT_EQ(cManager::Find(cObjectKey(drawn->GetGUID())), drawn);

    gcEntity* given = Spawn(t, cGUID(0x12, 0x34));
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->GetGUID(), cGUID(0x12, 0x34));
    EXPECT_TRUE(given->IsDynamic());
    EXPECT_NE(given->GetFlags() & cObject::kFlagLoaded, 0u);
    EXPECT_EQ(given->GetMemorySize(), 0x800u);
    EXPECT_EQ(given->GetTemplate().Get(), t);
    EXPECT_NE(given->GetBlockMemory(), nullptr) << "made inside its reserved piece";
    EXPECT_EQ(RingCount(), 2);

    const int savedClient = gcNetGame::s_nClientId;
    gcNetGame::s_nClientId = 5;
    for (const auto& [client, expected] : {std::pair{-1, 5}, std::pair{3, 3}})
    {
        gcEntity* spawned = Spawn(t, cGUID(), client);
        ASSERT_NE(spawned, nullptr);
        EXPECT_EQ(spawned->GetNetClientId(), expected) << client;
    }
    gcNetGame::s_nClientId = savedClient;
}

// Entering a world twice, with the same or another world, changes nothing
// the second time and links the entity once.
TEST_F(EntityLifecycleTest, AddToWorldTwiceLinksOnce)
{
    gcEntityTemplate* t = SizedTemplate(0);
    gcEntity* entity = EntityOf(t);
    const int before = RingCount();
    entity->AddToWorld(&world);
    eWorld other;
    entity->AddToWorld(&world);
    entity->AddToWorld(&other);
    EXPECT_EQ(RingCount(), before + 1);
    EXPECT_EQ(static_cast<eGeom*>(entity->GetModel())->GetWorld(), &world);
    EXPECT_EQ(entity->GetWorld(), &world);
    EXPECT_FALSE(entity->GetModel()->IsActive()) << "activation shows the model, not the world";
    Remove(entity);
    EXPECT_EQ(RingCount(), before);
}

// Spawned, destroyed, swept and freed, an entity gives its whole block
// back: the pool's use returns to its former value, whatever the entity
// allocated meanwhile.
TEST_F(EntityLifecycleTest, AFreedEntityGivesItsWholeBlockBack)
{
    EntityFiles::GeomConfig config;
    config.geomTemplate = RefTo(Make<TestEntityModelTemplate>());
    gcEntityTemplate* t =
        SizedTemplate(0x1000, "", ElementsOf<EntityFiles::GeomConfig>({config, config}, EntityFiles::GeomConfigObject));
    ASSERT_EQ(t->GetSubGeomConfigs().GetSize(), 2);
    const unsigned before = DynamicUse();
    for (int round = 0; round < 3; ++round)
    {
        gcEntity* entity = Spawn(t);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetNumSubGeoms(), 2);
        entity->Activate(true);
        EXPECT_GT(DynamicUse(), before);
        entity->Destroy(0);
        EXPECT_FALSE(entity->IsActive());
        gcEntity::RemoveAllInactive();
        EXPECT_EQ(gcEntity::s_pFirstDeleteEntity, entity);
        gcEntity::FreeAllDestroyed();
        EXPECT_EQ(gcEntity::s_pFirstDeleteEntity, nullptr);
        EXPECT_EQ(DynamicUse(), before) << "round " << round;
    }
    EXPECT_EQ(RingCount(), 0);
}

// An entity larger than its recorded size gets an ordinary piece and still
// owns its reserved piece, whose start then holds its first part (the
// planning state). That part deleted and made again while the entity lives
// leaves the piece and the entity's other parts alone; destroyed and freed,
// the entity gives everything back.
TEST_F(EntityLifecycleTest, AnEntityThatOutgrewItsBlockKeepsItWhileAPartIsRemade)
{
    EntityFiles::GeomConfig config;
    config.geomTemplate = RefTo(Make<TestEntityModelTemplate>());
    gcEntityTemplate* t = SizedTemplate(0x100, "",
                                        ElementsOf<EntityFiles::GeomConfig>({config}, EntityFiles::GeomConfigObject),
                                        gcEntityTemplate::kFlagPlanning);
    const unsigned before = DynamicUse();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        gcEntity* entity = Spawn(t);
        ASSERT_NE(entity, nullptr);
        const char* piece = static_cast<const char*>(entity->GetBlockMemory());
        ASSERT_NE(piece, nullptr);
        const char* self = reinterpret_cast<const char*>(entity);
        ASSERT_TRUE(self + sizeof(gcEntity) <= piece || self >= piece + cHostPoolSize(0x100))
            << "the entity outgrew its piece";
        ASSERT_EQ(static_cast<const void*>(entity->GetPlanningState()), piece) << "its first part sits at the start";
        ASSERT_EQ(entity->GetNumSubGeoms(), 1);
        const eDynamicGeom* geom = entity->GetSubGeom(0);
        const cType* geomType = geom->GetType();

        entity->EnablePlanning(false);
        ASSERT_TRUE(entity->EnablePlanning(true));
        EXPECT_NE(static_cast<const void*>(entity->GetPlanningState()), piece) << "made again outside the piece";
        // Pool use after the part was made again: more parts of the same
        // size, none of which may land on the piece's other parts.
        gcEntityPlanningState* more[8];
        for (gcEntityPlanningState*& p : more)
            p = cPoolNew<gcEntityPlanningState>(DynamicPool());
        for (gcEntityPlanningState* p : more)
            delete p;
        EXPECT_EQ(entity->GetSubGeom(0), geom);
        EXPECT_EQ(geom->GetType(), geomType) << "the sub-geometry in the piece is intact";
        char fault[256] = "";
        EXPECT_TRUE(DynamicPool()->GetAllocator()->CheckHeap(fault, sizeof fault)) << fault;

        entity->Destroy(0);
        gcEntity::RemoveAllInactive();
        gcEntity::FreeAllDestroyed();
        EXPECT_EQ(DynamicUse(), before);
        EXPECT_TRUE(DynamicPool()->GetAllocator()->CheckHeap(fault, sizeof fault)) << fault;
    }
}

// Activation runs once per change; a child that wants activation waits for
// its parent; deactivation reaches the children.
TEST_F(EntityLifecycleTest, ActivationFollowsTheWishAndTheParent)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* parent = Logged(t);
    LoggingEntity* child = Logged(t);
    child->AttachToParent(parent, -1, mOCS::Identity(), false);

    child->Activate(true);
    EXPECT_TRUE(child->WantsActivation());
    EXPECT_FALSE(child->IsActive()) << "its parent is inactive";
    EXPECT_EQ(child->Count(gcStateMessages::kActivated), 0);

    parent->Activate(true);
    parent->Activate(true);
    EXPECT_TRUE(parent->IsActive());
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(parent->Count(gcStateMessages::kActivated), 1);
    EXPECT_EQ(child->Count(gcStateMessages::kActivated), 1);
    EXPECT_NE(parent->GetUpdateFlags() & gcEntity::kUpdateChildren, 0u);
    EXPECT_NE(parent->GetFinalUpdateFlags() & gcEntity::kFinalChildren, 0u);
    EXPECT_EQ(gcEntity::s_nActiveEntities, 2);
    EXPECT_EQ(gcEntity::GetActiveEntity(0), parent);
    EXPECT_EQ(gcEntity::GetActiveEntity(1), child);
    EXPECT_EQ(gcEntity::GetActiveEntity(2), nullptr);
    EXPECT_EQ(gcEntity::GetActiveEntity(-1), nullptr);

    // Off when not wanted: nothing.
    LoggingEntity* idle = Logged(t);
    idle->Activate(false);
    EXPECT_TRUE(idle->messages.empty());

    parent->Activate(false);
    EXPECT_FALSE(parent->IsActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(child->WantsActivation());
    EXPECT_EQ(child->Count(gcStateMessages::kDeactivated), 1);
    EXPECT_FALSE(child->GetModel()->IsActive());

    // A destroyed entity or one without a template cannot be activated.
    LoggingEntity* orphan = Logged(t);
    orphan->SetTemplate(cHandleT<gcEntityTemplate>());
    orphan->Activate(true);
    idle->Destroy(0);
    idle->Activate(true);
    EXPECT_FALSE(orphan->WantsActivation());
    EXPECT_FALSE(idle->WantsActivation());
}

// Destroy(0) deactivates at once; the sweep puts a dynamic parentless
// entity on the destroy ring and only hides a placed one. A fade keeps the
// entity active until the update ends it.
TEST_F(EntityLifecycleTest, DestroyDeactivatesAndTheSweepKeepsPlacedEntities)
{
    gcEntityTemplate* t = SizedTemplate(0x800);
    LoggingEntity* placed = Logged(t);
    gcEntity* spawned = Spawn(t);
    ASSERT_NE(spawned, nullptr);
    LoggingEntity* fading = Logged(t);
    for (gcEntity* entity : {static_cast<gcEntity*>(placed), spawned, static_cast<gcEntity*>(fading)})
        entity->Activate(true);
    EXPECT_EQ(gcEntity::s_nActiveEntities, 3);

    placed->Destroy(0);
    spawned->Destroy(0);
    fading->Destroy(300);
    EXPECT_FALSE(placed->IsActive());
    EXPECT_EQ(placed->Count(gcStateMessages::kObjectsDeleted), 1);
    EXPECT_EQ(placed->Count(gcStateMessages::kDeactivated), 1);
    EXPECT_TRUE(fading->IsActive());
    EXPECT_NE(fading->GetEntityFlags() & gcEntity::kFlagFadingOut, 0u);
    EXPECT_EQ(fading->GetFadeTime(), 300);
    // Destroyed again with no fade left: nothing.
    placed->Destroy(0);
    EXPECT_EQ(placed->Count(gcStateMessages::kObjectsDeleted), 1);

    gcEntity::RemoveAllInactive();
    EXPECT_EQ(gcEntity::s_nActiveEntities, 1);
    EXPECT_EQ(gcEntity::GetActiveEntity(0), fading);
    EXPECT_EQ(gcEntity::s_pFirstDeleteEntity, spawned);
    EXPECT_FALSE(placed->GetModel()->IsActive());
    EXPECT_EQ(placed->GetEntityFlags() & gcEntity::kFlagInActiveTable, 0u);
    gcEntity::FreeAllDestroyed();
    EXPECT_EQ(cManager::Find(cObjectKey(placed->GetGUID())), placed) << "placed entities stay";
}

// Walks over children reach the first 32 of them: destruction, fades and
// activation.
TEST_F(EntityLifecycleTest, WalksReachTheFirst32Children)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* parent = Logged(t);
    std::vector<LoggingEntity*> children;
    for (int i = 0; i < 40; ++i)
    {
        children.push_back(Logged(t));
        children.back()->AttachToParent(parent, -1, mOCS::Identity(), false);
        children.back()->Activate(true);
    }
    parent->Activate(true);
    parent->FadeIn(60, true);
    for (int i = 0; i < 40; ++i)
    {
        const bool reached = i < gcEntity::kMaxChildWalk;
        EXPECT_EQ(children[i]->IsActive(), reached) << i;
        EXPECT_EQ(children[i]->GetFadeDuration() == 60, reached) << i;
    }
    parent->Destroy(30);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(children[i]->IsMarkedForDestroy(), i < gcEntity::kMaxChildWalk) << i;
}

// The sweep visits the entry moved into the slot it freed and an entity a
// hook appends meanwhile.
TEST_F(EntityLifecycleTest, TheSweepVisitsSwappedInAndAppendedEntries)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* first = Logged(t);
    LoggingEntity* parent = Logged(t);
    LoggingEntity* child = Logged(t);
    LoggingEntity* last = Logged(t);
    LoggingEntity* appended = Logged(t);
    child->AttachToParent(parent, -1, mOCS::Identity(), false);
    for (LoggingEntity* e : {first, parent, last})
        e->Activate(true);
    // The parent's destruction reaches its child; the child's detachment in
    // the sweep destroys another entity, which joins the table then.
    child->hook = [&](int message) {
        if (message == gcStateMessages::kDetached)
            appended->Destroy(0);
    };
    first->Destroy(0);
    last->Activate(false);
    parent->Destroy(0);
    ASSERT_EQ(gcEntity::GetActiveEntity(0), first);
    ASSERT_EQ(gcEntity::GetActiveEntity(2), last);
    gcEntity::RemoveAllInactive();
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0);
    for (LoggingEntity* e : {first, parent, child, last, appended})
        EXPECT_EQ(e->GetEntityFlags() & gcEntity::kFlagInActiveTable, 0u);
    EXPECT_EQ(child->GetParent(), nullptr) << "a destroyed entity lets its children go";
}

// A fade started during another keeps the fraction reached, also where
// 32-bit ticks would overflow.
TEST_F(EntityLifecycleTest, AFadeStartedDuringAnotherKeepsItsFraction)
{
    gcEntityTemplate* t = SizedTemplate(0);
    struct Case
    {
        int out;
        int left;
        int in;
        int expected;
    };
    const int s = cTimeValue::TICKS_PER_SECOND;
    const Case cases[] = {
        {100, 40, 50, 20},
        {100 * s, 40 * s, 50 * s, 20 * s},
        {200 * s, 100 * s, 200 * s, 100 * s},
        {3000 * s, 1000 * s, 1500 * s, 500 * s},
        {7, 3, 2, 0}, // truncated
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.out);
        gcEntity* entity = EntityOf(t);
        entity->FadeOut(c.out, false);
        EXPECT_EQ(entity->GetFadeTime(), c.out);
        entity->SetFadeTime(c.left);
        entity->FadeIn(c.in, false);
        EXPECT_EQ(entity->GetFadeTime(), c.expected);
        EXPECT_EQ(entity->GetFadeDuration(), c.in);
        EXPECT_EQ(entity->GetEntityFlags() & (gcEntity::kFlagFadingIn | gcEntity::kFlagFadingOut),
                  gcEntity::kFlagFadingIn);
        EXPECT_NE(entity->GetUpdateFlags() & gcEntity::kUpdateFade, 0u);
    }
    // Without a running fade a fade-in starts from 0; a fade of 0 sets no
    // bit; a destroyed entity refuses a fade-in.
    gcEntity* entity = EntityOf(t);
    entity->FadeIn(80, false);
    EXPECT_EQ(entity->GetFadeTime(), 0);
    entity->FadeOut(0, false);
    EXPECT_EQ(entity->GetEntityFlags() & (gcEntity::kFlagFadingIn | gcEntity::kFlagFadingOut), 0u);
    entity->Destroy(0);
    entity->FadeIn(80, false);
    EXPECT_EQ(entity->GetFadeDuration(), 0);
}

// Mass destruction: a pool's own entities and those using its templates;
// dynamic entities whose template goes away under a mask; a path-end event
// that goes away with a pool.
TEST_F(EntityLifecycleTest, PoolsAndUnloadsDestroyWhatLivesInThem)
{
    // A pool holding a template (entity groups come with the groups of the
    // entities' own kinds): its entities go, the others stay.
    cDynamicMemPool region{"region", 0x40000, 0};
    auto* regionTemplate = cPoolNew<gcEntityTemplate>(&region, static_cast<cBase*>(nullptr));
    regionTemplate->SetGUID(cGUID(0xE9, 2));
    ASSERT_TRUE(cManager::Add(regionTemplate));
    gcEntityTemplate* mine = SizedTemplate(0x400);
    gcEntity* usesRegion = EntityOf(regionTemplate);
    usesRegion->AddToWorld(&world);
    gcEntity* bystander = EntityOf(mine);
    bystander->AddToWorld(&world);
    for (gcEntity* e : {usesRegion, bystander})
        e->Activate(true);

    gcEntity::DestroyAll(&region);
    EXPECT_TRUE(usesRegion->IsMarkedForDestroy()) << "its template lies in the pool";
    EXPECT_FALSE(bystander->IsMarkedForDestroy());
    EXPECT_EQ(gcEntity::s_nActiveEntities, 1) << "swept in the same call";
    EXPECT_EQ(gcEntity::GetActiveEntity(0), bystander);
    Remove(usesRegion);
    delete regionTemplate;

    // CleanDynamic: dynamic entities whose template is gone or marked to go.
    gcEntityTemplate* kept = SizedTemplate(0x400);
    gcEntityTemplate* unloaded = SizedTemplate(0x400);
    gcEntity* keeps = Spawn(kept);
    gcEntity* loses = Spawn(unloaded);
    ASSERT_TRUE(keeps && loses);
    constexpr unsigned kMark = 0x40000;
    unloaded->AddFlags(kMark);
    kept->AddFlags(kMark | 0x80000);
    gcEntity::CleanDynamic(kMark);
    EXPECT_TRUE(loses->IsMarkedForDestroy());
    EXPECT_EQ(loses->GetOwner(), nullptr);
    EXPECT_FALSE(keeps->IsMarkedForDestroy());
    EXPECT_FALSE(bystander->IsMarkedForDestroy()) << "placed entities are not cleaned";
    EXPECT_EQ(gcEntity::s_pFirstDeleteEntity, loses);
    gcEntity::FreeAllDestroyed();

    // A pool reset forgets a path-end event that lives in it; a dynamic
    // entity of a template that goes is destroyed, placed ones are kept.
    cDynamicMemPool events{"events", 0x10000, 0};
    gcEvent* event = cPoolNew<gcEvent>(&events, static_cast<cBase*>(nullptr));
    gcEvent* staying = cPoolNew<gcEvent>(Pool(), static_cast<cBase*>(nullptr));
    gcEntityTemplate* controlled = SizedTemplate(0);
    controlled->GetControllerTemplates().SetSize(1);
    controlled->GetControllerTemplates().Set(0, New<TestEntityControllerTemplate>());
    gcEntity* walker = EntityOf(controlled);
    walker->AddToWorld(&world);
    gcEntity* other = EntityOf(controlled);
    other->AddToWorld(&world);
    ASSERT_NE(walker->GetCommonControllerState(), nullptr);
    walker->GetCommonControllerState()->m_pathEndEvent = event;
    other->GetCommonControllerState()->m_pathEndEvent = staying;
    gcEntity::OnMemPoolResetAll(&events, 0);
    EXPECT_EQ(walker->GetCommonControllerState()->m_pathEndEvent, nullptr);
    EXPECT_EQ(other->GetCommonControllerState()->m_pathEndEvent, staying);
    EXPECT_FALSE(keeps->IsMarkedForDestroy());
    gcEntity::OnMemPoolResetAll(&factory.Pool(), 0);
    EXPECT_TRUE(keeps->IsMarkedForDestroy()) << "its template lies in the pool being reset";
    EXPECT_FALSE(walker->IsMarkedForDestroy()) << "placed";
    delete event;
    delete staying;
}

// Activation while the table is full: active, outside the table, until it
// is deactivated and activated again with room.
TEST_F(EntityLifecycleTest, AnEntityActivatedAtAFullTableStaysOutsideIt)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* filler = Logged(t);
    filler->Activate(true);
    for (int i = gcEntity::s_nActiveEntities; i < gcEntity::kMaxActiveEntities; ++i)
        gcEntity::s_pActiveEntities[gcEntity::s_nActiveEntities++] = filler;
    LoggingEntity* late = Logged(t);
    late->Activate(true);
    EXPECT_TRUE(late->IsActive());
    EXPECT_EQ(late->GetEntityFlags() & gcEntity::kFlagInActiveTable, 0u);
    gcEntity::s_nActiveEntities = 1;
    late->Activate(false);
    late->Activate(true);
    EXPECT_NE(late->GetEntityFlags() & gcEntity::kFlagInActiveTable, 0u);
    EXPECT_EQ(gcEntity::GetActiveEntity(1), late);
}
} // namespace
