// Triggers: switching them with entities standing inside, the events of
// movements through their volumes, the kinds and the category filter, and
// the stored form.
#include "core/cEnumeration.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcTrigger.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/game/runtime/ContentFiles.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace gcTriggerTestNs
{
// Inside the sphere and the box, behind the rectangle's plane (its front
// is +y) without touching it.
const mVec3 kInside(0.5f, -0.5f, 0.0f);
// Both far points lie on the x axis, 10 units from the origin, so each is outside a volume there
// while a move from one to the other passes straight through it.
const mVec3 kFarLeft(-10.0f, 0.0f, 0.0f);
const mVec3 kFarRight(10.0f, 0.0f, 0.0f);

// Owns the entities, templates and triggers that the tests make in its pool. Triggers stand at the
// origin of one shared world, so a trigger left switched on would answer later queries too; tests
// that loop over cases switch each one off before the next.
class TriggerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The active table is static and points at entities that are deleted below, so it is
        // emptied first. No later step or test then finds a dangling entry.
        gcEntity::s_nActiveEntities = 0;
        for (gcTrigger* trigger : m_triggers)
            delete trigger;
        for (cObject* object : m_objects)
            delete object;
        EventProbe::Take();
    }

    // Makes a named object under a GUID that the counter keeps unique within the test, and adds it
    // to cManager. The fixture deletes it in TearDown, so a test that deletes one itself must
    // first take it out of m_objects.
    template <class T>
    T* Registered(const char* name)
    {
        T* object = new (&m_pool) T(nullptr);
        object->SetName(name);
        object->SetGUID(cGUID(0x7E1, ++m_nextGuid));
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }

    // An active entity that queries triggers, standing at position.
    gcEntity* Entity(const char* name, const mVec3& position, int player = -1)
    {
        gcEntity* entity = Registered<gcEntity>(name);
        entity->AddToWorld(&m_world);
        entity->SetEntityFlags(gcEntity::kFlagQueriesTriggers);
        entity->SetPosition(position);
        entity->SetPlayerIndex(player);
        // Puts the entity straight into the static table that a trigger walks when it is switched.
        // The caller must keep the count below kMaxActiveEntities.
        gcEntity::s_pActiveEntities[gcEntity::s_nActiveEntities++] = entity;
        return entity;
    }

    // An inactive trigger of the kind at the origin in the world: a sphere
    // of radius 2, a 2 x 2 x 2 box or a 2 x 2 rectangle facing -y; its
    // events probed with E, I and X.
    gcTrigger* Trigger(uint32_t shape, uint32_t kind = gcTrigger::kKindEntities, const char* name = "trig")
    {
        gcTrigger* trigger = cPoolNew<gcTrigger>(&m_pool, nullptr);
        m_triggers.push_back(trigger);
        trigger->SetName(name);
        trigger->SetKind(kind);
        // All dimensions are set whatever the shape is, so one helper serves the sphere, the box
        // and the rectangle.
        eVolume& volume = trigger->GetVolume();
        volume.m_nShape = shape;
        volume.m_fRadius = 2.0f;
        volume.m_size = mVec3(2.0f, 2.0f, 2.0f);
        volume.m_pWorld = &m_world;
        volume.SetLocalToWorld(mOCS::Identity());
        EventProbe::Attach(trigger->GetEvent(gcTrigger::kEnter), "E");
        EventProbe::Attach(trigger->GetEvent(gcTrigger::kInside), "I");
        EventProbe::Attach(trigger->GetEvent(gcTrigger::kExit), "X");
        return trigger;
    }

    // Room for a full active table of entities, each with its model.
    cDynamicMemPool m_pool{"triggers", 32 * 1024 * 1024, 0};
    eWorld m_world;
    std::vector<gcTrigger*> m_triggers;
    std::vector<cObject*> m_objects;
    uint32_t m_nextGuid = 0;
};

// Switching on gives the entity inside an enter and then an inside event, and switching off gives
// it an exit. kInside is about 0.71 from the centre, well within the radius of 2, while the far
// entity stays silent. A rectangle has no interior, so no entity counts as standing in it.
TEST_F(TriggerTest, SwitchingTellsTheEntitiesInsideASphereOrBoxButNotARectangle)
{
    struct Case
    {
        uint32_t shape;
        const char* on;
        const char* off;
    };
    for (const Case& c : {Case{eVolume::kSphere, "E a trig 0.00 0.00 | I a trig 0.00 0.00", "X a trig 0.00 0.00"},
                          Case{eVolume::kBox, "E a trig 0.00 0.00 | I a trig 0.00 0.00", "X a trig 0.00 0.00"},
                          Case{eVolume::kRectangle, "", ""}})
    {
        SCOPED_TRACE(c.shape);
        // Entities of earlier rounds still exist in m_objects; resetting the count keeps them out
        // of this round's walk.
        gcEntity::s_nActiveEntities = 0;
        Entity("a", kInside);
        Entity("far", kFarRight);
        gcTrigger* trigger = Trigger(c.shape);
        trigger->Activate(true);
        EXPECT_TRUE(trigger->IsActive());
        EXPECT_EQ(EventProbe::Take(), c.on);
        trigger->Activate(true);
        EXPECT_EQ(EventProbe::Take(), "") << "switching on again tells nobody";
        trigger->Activate(false);
        EXPECT_FALSE(trigger->IsActive());
        EXPECT_EQ(EventProbe::Take(), c.off);
        trigger->Activate(false);
        EXPECT_EQ(EventProbe::Take(), "");
    }
}

// Each case makes one query from start to end. Outside to inside is an entry, inside to outside an
// exit, and inside at both ends an inside event. Passing right through gives both an exit and an
// entry, logged in that order because a query runs its exits first. A rectangle goes by the
// crossing: from +y to -y enters, the other way exits.
TEST_F(TriggerTest, MovementsRunExitsBeforeEntriesBeforeInsides)
{
    struct Case
    {
        const char* what;
        uint32_t shape;
        mVec3 start;
        mVec3 end;
        const char* events;
    };
    // The beside point has x = 5, which is off the 2-wide rectangle, so that move crosses the
    // plane but not the rectangle.
    const mVec3 front(0.0f, 1.0f, 0.0f), back(0.0f, -1.0f, 0.0f), beside(5.0f, -1.0f, 0.0f);
    const Case cases[] = {
        {"into a sphere", eVolume::kSphere, kFarLeft, kInside, "E a trig"},
        {"out of a box", eVolume::kBox, kInside, kFarRight, "X a trig"},
        {"staying in a sphere", eVolume::kSphere, kInside, mVec3(-0.5f, 0.0f, 0.0f), "I a trig"},
        {"through a sphere", eVolume::kSphere, kFarLeft, kFarRight, "X a trig | E a trig"},
        {"through a box", eVolume::kBox, kFarLeft, kFarRight, "X a trig | E a trig"},
        {"past a sphere", eVolume::kSphere, mVec3(-10.0f, 0.0f, 10.0f), mVec3(10.0f, 0.0f, 10.0f), ""},
        {"a rectangle front to back", eVolume::kRectangle, front, back, "E a trig"},
        {"a rectangle back to front", eVolume::kRectangle, back, front, "X a trig"},
        {"beside a rectangle", eVolume::kRectangle, mVec3(5.0f, 1.0f, 0.0f), beside, ""},
        {"standing behind a rectangle", eVolume::kRectangle, back, back, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcEntity::s_nActiveEntities = 0;
        gcEntity* entity = Entity("a", c.start);
        gcTrigger* trigger = Trigger(c.shape);
        trigger->Activate(true);
        // An entity that starts inside is told of the switch on; those events are dropped so that
        // the log holds the query alone.
        EventProbe::Take();
        // The query works on the two positions passed in, so the entity itself does not have to
        // move.
        entity->QueryTriggers_(c.start, c.end, 0, nullptr);
        std::string log = EventProbe::Take();
        // Only the order and the names matter here.
        for (size_t at; (at = log.find(" 0.00 0.00")) != std::string::npos;)
            log.erase(at, 10);
        EXPECT_EQ(log, c.events);
        // Off again before the next case, or this trigger at the same origin would answer that
        // case's query as well.
        trigger->Activate(false);
        EventProbe::Take();
    }
}

// The entity kind answers for players too, while the player kind leaves out a and b, whose player
// index is -1. A target narrows the entity kind to that one entity. A target whose object is gone
// counts as no target, so the stale handle again lets all three in.
TEST_F(TriggerTest, KindsChooseWhoseQueriesTheVolumeAnswers)
{
    gcEntity* a = Entity("a", kInside);
    Entity("b", kInside);
    Entity("player", kInside, 0);
    gcEntity* gone = Registered<gcEntity>("gone");
    // The handle is taken while the object lives and outlasts it. The object was the last one
    // registered, so pop_back removes exactly its entry and TearDown does not delete it a second
    // time.
    const cHandle stale(gone);
    delete gone;
    m_objects.pop_back();
    struct Case
    {
        uint32_t kind;
        cHandle target;
        const char* entered;
    };
    const Case cases[] = {
        {gcTrigger::kKindNone, cHandle(), ""},
        {gcTrigger::kKindEntities, cHandle(), "a b player"},
        {gcTrigger::kKindEntities, cHandle(a), "a"},
        {gcTrigger::kKindEntities, stale, "a b player"},
        {gcTrigger::kKindPlayers, cHandle(), "player"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        gcTrigger* trigger = Trigger(eVolume::kSphere, c.kind);
        // Set before the switch on, because that walk already decides whom to tell.
        trigger->SetTarget(c.target);
        trigger->Activate(true);
        std::string names;
        // Picks the entity names out of the enter lines. In "E player trig 0.00 0.00" the name
        // starts at index 2 and the next space is at 8, which gives 6 characters. This needs
        // entity names without spaces.
        for (const std::string& line : cEventProbeAction::s_log)
        {
            if (line[0] != 'E')
                continue;
            if (!names.empty())
                names += ' ';
            names.append(line, 2, line.find(' ', 2) - 2);
        }
        cEventProbeAction::s_log.clear();
        EXPECT_EQ(names, c.entered);
        // The exits logged by the switch off belong to this case and are dropped with it.
        trigger->Activate(false);
        EventProbe::Take();
    }
}

// A trigger with categories tells an entity only if its template lists one of them, and the same
// test applies to enter, inside and exit events.
TEST_F(TriggerTest, CategoriesFilterEveryEvent)
{
    cEnumeration* kinds = Registered<cEnumeration>("kinds");
    const cEnumerationValue wanted(kinds, cEnumeration::tSubHandle(0x10001));
    const cEnumerationValue other(kinds, cEnumeration::tSubHandle(0x10003));
    gcEntityTemplate* listsIt = Registered<gcEntityTemplate>("lists it");
    listsIt->GetCategories().SetSize(2);
    // The wanted category comes second, so a match has to look past the first entry.
    listsIt->GetCategories()[0] = other;
    listsIt->GetCategories()[1] = wanted;
    gcEntityTemplate* listsOther = Registered<gcEntityTemplate>("lists other");
    listsOther->GetCategories().SetSize(1);
    listsOther->GetCategories()[0] = other;

    gcEntity* match = Entity("match", kFarLeft);
    match->SetTemplate(cHandleT<gcEntityTemplate>(listsIt));
    gcEntity* mismatch = Entity("mismatch", kFarLeft);
    mismatch->SetTemplate(cHandleT<gcEntityTemplate>(listsOther));
    gcEntity* bare = Entity("bare", kFarLeft);

    gcTrigger* trigger = Trigger(eVolume::kSphere);
    trigger->GetCategories().SetSize(1);
    trigger->GetCategories()[0] = wanted;
    // All three entities stand at kFarLeft, so the switch on logs nothing and the log starts with
    // the queries.
    trigger->Activate(true);
    for (gcEntity* entity : {match, mismatch, bare})
    {
        // The three queries are an entry, a stay and an exit, so an event that skipped the filter
        // would show up for mismatch or bare.
        entity->QueryTriggers_(kFarLeft, kInside, 0, nullptr);
        entity->QueryTriggers_(kInside, kInside, 0, nullptr);
        entity->QueryTriggers_(kInside, kFarRight, 0, nullptr);
    }
    EXPECT_EQ(EventProbe::Take(), "E match trig 0.00 0.00 | I match trig 0.00 0.00 | X match trig 0.00 0.00");
    EXPECT_FALSE(bare->HasAnyCategory(1, &wanted)) << "no template, no category";
    // Pairs match as stored, whether their enumeration is loaded or not.
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), kinds));
    // kinds has already been taken out of m_objects, so TearDown does not delete it again. The
    // stored pairs outlive it and must still match.
    delete kinds;
    match->QueryTriggers_(kFarLeft, kInside, 0, nullptr);
    EXPECT_EQ(EventProbe::Take(), "E match trig 0.00 0.00");
    // Asking about zero categories answers false, yet a trigger without categories tells everyone
    // in the other tests. An empty list therefore has to be handled apart from this answer.
    EXPECT_FALSE(match->HasAnyCategory(0, &wanted));
}

// The nested switch off runs in the middle of the walk of the switch on. When it returns, that
// walk must notice that the trigger is off and stop, so a gets no inside event either.
TEST_F(TriggerTest, AnEventThatSwitchesTheTriggerBackEndsTheWalk)
{
    Entity("a", kInside);
    Entity("b", kInside);
    gcTrigger* trigger = Trigger(eVolume::kSphere);
    // A second action on the same event, run after the E probe. Its label is logged before the
    // function is called, which puts "off" ahead of the exits.
    EventProbe::Attach(trigger->GetEvent(gcTrigger::kEnter), "off", [trigger] { trigger->Activate(false); });
    trigger->Activate(true);
    // a enters and switches it off: both standing inside get their exits,
    // and b is not told of the switch on.
    EXPECT_EQ(EventProbe::Take(), "E a trig 0.00 0.00 | off a trig 0.00 0.00 | X a trig 0.00 0.00 | "
                                  "X b trig 0.00 0.00");
    EXPECT_FALSE(trigger->IsActive());
}

// A snap leaves the volumes at the old place and enters those at the new
// one, even when the pose does not change.
TEST_F(TriggerTest, ASnapLeavesAndEntersAgainEvenInPlace)
{
    gcEntity* a = Entity("a", kInside);
    // Adds to the existing flags, since replacing them would drop kFlagQueriesTriggers.
    a->SetEntityFlags(a->GetEntityFlags() | gcEntity::kFlagActive);
    gcTrigger* trigger = Trigger(eVolume::kSphere);
    trigger->Activate(true);
    EventProbe::Take();
    const mOCS pose = a->GetLocalToWorld();
    // With the pose unchanged, a plain movement would log just an inside event. The snap logs the
    // exit first, then the entry and the inside event.
    a->SnapTo(pose, false, false);
    EXPECT_EQ(EventProbe::Take(), "X a trig 0.00 0.00 | E a trig 0.00 0.00 | I a trig 0.00 0.00");
    EXPECT_TRUE(a->GetLocalToWorld() == pose);
    // The new place lies outside the volume, so the exit is all that remains.
    a->SnapTo(mOCS(kFarRight, mBasis::Identity()), false, false);
    EXPECT_EQ(EventProbe::Take(), "X a trig 0.00 0.00");
}

// Events may destroy and create entities while the switch walks them. The walk must neither touch
// a destroyed entity nor take in a new one; c is first told at the next switch, which starts from
// the table as it then is.
TEST_F(TriggerTest, TheSwitchWalksTheEntitiesAsTheyWereWhenItCame)
{
    gcEntity* a = Entity("a", kInside);
    gcEntity* b = Entity("b", kInside);
    gcTrigger* trigger = Trigger(eVolume::kSphere);
    // a's entry destroys b and spawns c, both changing the active table.
    EventProbe::Attach(trigger->GetEvent(gcTrigger::kEnter), "spawn", [this, a, b] {
        // The work is done for a's entry alone; an entry by another entity would otherwise delete
        // b twice.
        if (gcEvent::GetCurParams()->m_pObjects[0] != a)
            return;
        // Removes b by moving the last entry into its slot. With a and b listed the count falls
        // from 2 to 1, and the new c then lands in slot 1, where b was. A walk that read the live
        // table would find c there and tell it.
        gcEntity::s_pActiveEntities[1] = gcEntity::s_pActiveEntities[--gcEntity::s_nActiveEntities];
        // Ownership is given up before the delete, so TearDown does not free b again.
        m_objects.erase(std::find(m_objects.begin(), m_objects.end(), b));
        delete b;
        Entity("c", kInside);
    });
    trigger->Activate(true);
    EXPECT_EQ(EventProbe::Take(), "E a trig 0.00 0.00 | spawn a trig 0.00 0.00 | I a trig 0.00 0.00");
    EXPECT_EQ(gcEntity::s_nActiveEntities, 2);
    trigger->Activate(false);
    EXPECT_EQ(EventProbe::Take(), "X a trig 0.00 0.00 | X c trig 0.00 0.00");
}

// Switches nested inside the events of switches, over a full active table:
// every level tells every entity standing inside, however deep.
TEST_F(TriggerTest, NestedSwitchesOverAFullTableTellEveryone)
{
    Entity("a", kInside);
    // Fills the rest of the table with entities outside the volume, so every nested switch has a
    // full table to walk while the outer walks are still unfinished.
    while (gcEntity::s_nActiveEntities < gcEntity::kMaxActiveEntities)
        Entity("far", kFarRight);
    gcTrigger* levels[4];
    const char* names[4] = {"t1", "t2", "t3", "t4"};
    for (int i = 0; i < 4; ++i)
        levels[i] = Trigger(eVolume::kSphere, gcTrigger::kKindEntities, names[i]);
    // Each level's entry switches the next one on.
    for (int i = 0; i < 3; ++i)
    {
        // A local of this round, captured by value, so each action keeps its own next trigger
        // after the loop has moved on.
        gcTrigger* next = levels[i + 1];
        EventProbe::Attach(levels[i]->GetEvent(gcTrigger::kEnter), "on", [next] { next->Activate(true); });
    }
    // One call opens four walks inside each other: t1's entry switches on t2, t2's switches on t3,
    // and t3's switches on t4. The inside events come as the walks return, so the checks below
    // look for each line and not for an order.
    levels[0]->Activate(true);
    const std::string log = EventProbe::Take();
    for (const char* name : names)
    {
        // The space after the name closes the match, so a longer trigger name could not satisfy
        // it.
        EXPECT_NE(log.find(std::string("E a ") + name + " "), std::string::npos) << name << ": " << log;
        EXPECT_NE(log.find(std::string("I a ") + name + " "), std::string::npos) << name << ": " << log;
    }
    for (gcTrigger* trigger : levels)
        EXPECT_TRUE(trigger->IsActive());
}

// On a guest, the host's entities (owner 0) count as driven here, and so
// query triggers here, only once a full-screen streamed cinematic has
// started (full-screen and started flags both set), not while one is
// queued, pending, loading or loaded and waiting for its start. Another
// guest's entity is never driven here; this guest's own always is.
TEST_F(TriggerTest, OnAGuestTheHostsEntitiesAreDrivenHereOnlyOnceAFullscreenCinematicHasStarted)
{
    // This peer is guest 1 of a network game, with a running map.
    struct GuestWithMap
    {
        // The member initialisers have run before this body, so the saved values are the ones from
        // before the guest state is set.
        explicit GuestWithMap(cMemPool* pool) : map(cPoolNew<gcMap>(pool))
        {
            gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
            gcNetGame::s_nClientId = 1;
            gcMap::s_pMap = map;
        }
        // Puts the statics back even when an assertion leaves the test early. s_pMap is restored
        // before the map is deleted, so it does not point at a dead map.
        ~GuestWithMap()
        {
            gcMap::s_pMap = savedMap;
            delete map;
            gcNetGame::s_nFlags = savedFlags;
            gcNetGame::s_nClientId = savedClientId;
        }
        uint32_t savedFlags = gcNetGame::s_nFlags;
        int32_t savedClientId = gcNetGame::s_nClientId;
        gcMap* savedMap = gcMap::s_pMap;
        gcMap* map;
    } guest(&m_pool);
    gcMap* map = guest.map;
    ASSERT_NE(map, nullptr);

    struct Case
    {
        const char* state;
        uint32_t mapFlags;
        bool hostsDrivenHere;
    };
    // The host's entity is driven here when 0x4000 and 0x8000 are both set, whatever other bits
    // are. 0xC000 alone is enough and a queued 0x200000 on top changes nothing, while 0xB000 has
    // 0x8000 without 0x4000 and fails.
    const Case cases[] = {
        {"no cinematic", 0, false},
        {"full-screen queued behind another", 0x200000, false},
        {"full-screen pending", 0x1000 | 0x200 | 0x400 | 0x4000, false},
        {"full-screen loading", 0x1000 | 0x400 | 0x4000 | 0x8 | 0x2000, false},
        {"full-screen loaded, waiting for its start", 0x1000 | 0x400 | 0x4000 | 0x2000, false},
        {"full-screen started", 0x1000 | 0x2000 | 0x4000 | 0x8000, true},
        {"full-screen and started flags alone", 0x4000 | 0x8000, true},
        {"started with another full-screen one queued", 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x200000, true},
        {"started flag without the full-screen flag", 0x1000 | 0x2000 | 0x8000, false},
        {"a cinematic that is not full-screen plays", 0x1000 | 0x2000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        map->SetMapFlags(c.mapFlags);
        gcEntity::s_nActiveEntities = 0;
        gcEntity* hosts = Entity("host's", kFarLeft);
        gcEntity* mine = Entity("mine", kFarLeft);
        gcEntity* theirs = Entity("theirs", kFarLeft);
        const std::pair<gcEntity*, int> owners[] = {{hosts, 0}, {mine, 1}, {theirs, 2}};
        for (const auto& [entity, owner] : owners)
        {
            // Added to the flags that Entity set, because without kFlagQueriesTriggers the queries
            // below would prove nothing about ownership.
            entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagNetReplicated);
            entity->SetNetClientId(owner, 0);
        }
        EXPECT_EQ(hosts->IsLocallyControlled(), c.hostsDrivenHere);
        EXPECT_TRUE(mine->IsLocallyControlled());
        EXPECT_FALSE(theirs->IsLocallyControlled());

        gcTrigger* trigger = Trigger(eVolume::kSphere);
        trigger->Activate(true);
        EventProbe::Take();
        // The same move is asked of all three entities, and one that is not driven here must log
        // nothing. The log thus shows that the query itself applies the ownership rule, besides
        // IsLocallyControlled.
        for (gcEntity* entity : {hosts, mine, theirs})
            entity->QueryTriggers_(kFarLeft, kInside, 0, nullptr);
        EXPECT_EQ(EventProbe::Take(), c.hostsDrivenHere ? "E host's trig 0.00 0.00 | E mine trig 0.00 0.00"
                                                        : "E mine trig 0.00 0.00");
        // Switched off so that it does not answer the next state's queries next to the new
        // trigger.
        trigger->Activate(false);
        EventProbe::Take();
    }
}

using TriggerStoredForm = ObjectFileFixture;
// Version 3 has neither the spare word nor the group mask, 4 adds the spare word and 5 the mask;
// what a version lacks keeps its default, 0xFFFFFFFF and 0. Versions 2 and 6 are refused, and the
// trigger must then show its defaults throughout.
TEST_F(TriggerStoredForm, VersionsThreeToFive)
{
    struct Case
    {
        uint32_t version;
        bool ok;
        uint32_t spare;
        uint32_t mask;
    };
    for (const Case& c : {Case{3, true, 0xFFFFFFFF, 0}, Case{4, true, 0x5BA2E, 0}, Case{5, true, 0x5BA2E, 0x30},
                          Case{2, false, 0xFFFFFFFF, 0}, Case{6, false, 0xFFFFFFFF, 0}})
    {
        SCOPED_TRACE(c.version);
        ContentFiles::Trigger t;
        t.version = c.version;
        // The stored values differ from the defaults (active at start, kind 4, radius about
        // 0.707), so each check tells a value that was read from one left alone.
        t.startActive = false;
        t.kind = 2;
        t.radius = 3.0f;
        t.categories = {{cGUID(), 0x10001}, {cGUID(), 0x10002}};
        t.tagged = true;
        ObjectFileWriter w;
        ContentFiles::TriggerBlock(w, t);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        cDynamicMemPool pool("stored trigger", 256 * 1024, 0);
        gcTrigger* trigger = cPoolNew<gcTrigger>(&pool, nullptr);
        EXPECT_EQ(trigger->Read(*file, &pool), c.ok);
        // The marker must be next in every case, so a refused block is skipped whole and what
        // follows it can still be read.
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        EXPECT_EQ(trigger->GetSpareWord(), c.spare);
        EXPECT_EQ(trigger->GetGroupMask(), c.mask);
        EXPECT_EQ(trigger->GetStartActive(), !c.ok);
        EXPECT_EQ(trigger->GetKind(), c.ok ? 2u : 4u);
        EXPECT_EQ(trigger->GetCategories().GetSize(), c.ok ? 2 : 0);
        EXPECT_EQ(trigger->GetVolume().m_fRadius, c.ok ? 3.0f : 0.70710677f);
        EXPECT_FALSE(trigger->IsActive());
        if (c.ok)
        {
            EXPECT_EQ(trigger->GetEvent(gcTrigger::kEnter).GetActions().GetSize(), 1);
            // The copy must hold the categories, the mask and the enter action itself, and it
            // starts inactive.
            gcTrigger copy;
            copy.AssignCopy(trigger);
            EXPECT_EQ(copy.GetCategories().GetSize(), 2);
            EXPECT_EQ(copy.GetGroupMask(), c.mask);
            EXPECT_EQ(copy.GetEvent(gcTrigger::kEnter).GetActions().GetSize(), 1);
            EXPECT_FALSE(copy.IsActive());
        }
        // The trigger lives in the pool of this round, so it has to be deleted before the pool
        // goes out of scope.
        delete trigger;
    }
}

TEST_F(TriggerStoredForm, ACategoryCountBeyondTheBlockFailsTheRead)
{
    ContentFiles::Trigger t;
    // Claims 268,435,456 categories, far more than the block holds. The read must fail with the
    // list still empty, and the stream must still end up at the marker.
    t.categoryCount = 0x10000000;
    ObjectFileWriter w;
    ContentFiles::TriggerBlock(w, t);
    w.U32(0x5AFE0000);
    auto file = Open(w);
    gcTrigger trigger;
    EXPECT_FALSE(trigger.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
    EXPECT_EQ(trigger.GetCategories().GetSize(), 0);
}
} // namespace gcTriggerTestNs
