// The entity loops in a running game: the sources, the radius and the
// filters of the world-wide loop, the walks of attached entities, and the
// loop rules (break, continue, return, nesting) of the frame.
#include "game/action/gcDoEntityFindAttached.h"
#include "game/action/gcDoEntityForEach.h"
#include "game/action/gcDoEntitySpawn.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/ui/gcViewport.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Entity = EntityActionScene::Entity;

// Sets flag bits of the frame when the iterator is one entity.
class FlagAt : public gcAction
{
public:
    // The value doubles as the action's return value and, on a match, as the frame's result. The
    // tests pass distinct numbers such as 7 or 9 to recognise it.
    FlagAt(const cBase* at, uint32_t flags, float value = 1.0f) : m_at(at), m_flags(flags), m_value(value) {}
    // Compares the iterator by address. Flags are added with OR, so bits already set in the frame
    // stay. The frame is null when nothing is being run, hence the check; the value is returned
    // whether or not the entity matched.
    float Evaluate() const override
    {
        gcEventStackData* data = gcEvent::GetCurStackData();
        if (data && data->m_pIterator == m_at)
        {
            data->m_flags |= m_flags;
            data->m_fResult = m_value;
        }
        return m_value;
    }

private:
    const cBase* m_at;
    uint32_t m_flags;
    float m_value;
};

class EntityLoopTest : public EntityActionSceneTest
{
protected:
    // The log is shared by the whole test program, so it is emptied before each test. The viewport
    // is set up before the base class builds the scene.
    void SetUp() override
    {
        gcViewport::Initialize();
        EntityActionSceneTest::SetUp();
        cTestRecordAction::ClearLog();
    }

    // The body runs in the order given, so the place of a Flag between two Records decides which
    // of them still logs.
    gcDoEntityForEach* ForEach(std::initializer_list<gcAction*> body)
    {
        auto* a = Make<gcDoEntityForEach>();
        ScriptBuild::Append(a->m_body, body);
        return a;
    }
    // The reference is the entity whose relatives are walked: its children by default, or its ring
    // of siblings when a test sets m_nRelation.
    gcDoEntityForEachAttached* ForEachAttached(const gcEntity* reference, std::initializer_list<gcAction*> body)
    {
        auto* a = Make<gcDoEntityForEachAttached>();
        Explicit(a->m_entity, reference);
        ScriptBuild::Append(a->m_body, body);
        return a;
    }
    gcAction* Record(int tag) { return ScriptBuild::Record(scene.Pool(), tag); }
    gcAction* Flag(const cBase* at, uint32_t flags, float value = 1.0f)
    {
        // Allocated straight from the scene's pool and not through Make, so it is not entered in
        // m_actions and can go into a loop body without being taken out of that list first.
        return cPoolNew<FlagAt>(scene.Pool(), at, flags, value);
    }
    // The operand is the tests' constant node.
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(scene.Pool(), value)); }

    // The iterators the records logged with the tag, in order.
    static std::vector<const cBase*> Visited(int tag = 1)
    {
        // One body may hold several records. Filtering by tag gives a separate visiting order for
        // each of them, which shows how far a pass got before a flag ended it.
        std::vector<const cBase*> visited;
        for (int i = 0; i < cTestRecordAction::GetLogCount(); ++i)
            if (cTestRecordAction::GetLogEntry(i).tag == tag)
                visited.push_back(cTestRecordAction::GetLogEntry(i).iterator);
        return visited;
    }
    // Placement order is also the order in which the world-wide loop is expected to visit the
    // entities, so tests can index the row by visit.
    std::vector<Entity*> Row(int n, float spacing = 1.0f)
    {
        std::vector<Entity*> row;
        for (int i = 0; i < n; ++i)
            row.push_back(&scene.Placed(mVec3(spacing * static_cast<float>(i), 0, 0)));
        return row;
    }
    // Visited answers base pointers, and vectors of different pointer types cannot be compared, so
    // each element is converted here.
    static std::vector<const cBase*> AsBases(const std::vector<Entity*>& entities)
    {
        return {entities.begin(), entities.end()};
    }

    // An iterator that is not an entity. Putting it into the frame before a loop shows afterwards
    // whether the loop restored what it found there.
    cTestConstantValue outer;
};

TEST_F(EntityLoopTest, DefaultsVisitEveryActiveEntityOnceInOrder)
{
    const std::vector<Entity*> row = Row(5);
    row[3]->Activate(false);
    // The loop walks the list of active entities, so the deactivated one is taken out of that list
    // first. The count of 4 below relies on this.
    gcEntity::RemoveAllInactive();
    auto* loop = ForEach({Record(1)});
    scene.data.m_pIterator = &outer;
    EXPECT_EQ(Run(loop), 1.0f);
    std::vector<const cBase*> expected;
    // The expected order is read from the list itself, which ties the loop to the list's order and
    // not to the order of placement.
    for (int i = 0; i < gcEntity::s_nActiveEntities; ++i)
        expected.push_back(gcEntity::s_pActiveEntities[i]);
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(Visited(), expected);
    EXPECT_EQ(scene.data.m_pIterator, &outer);
}

TEST_F(EntityLoopTest, BreakContinueAndReturn)
{
    const std::vector<Entity*> row = Row(5);
    // Break on the third: the loop ends after it, the flag is clear and
    // the list after the loop goes on.
    auto* breaking = ForEach({Record(1), Flag(row[2], gcEventStackData::kFlagBreak), Record(2)});
    // Record 1 stands before the flag and record 2 behind it, so the entity that breaks appears in
    // the first log but not in the second.
    scene.data.m_pIterator = &outer;
    EXPECT_EQ(Run(breaking), 1.0f);
    EXPECT_EQ(Visited(1), AsBases({row[0], row[1], row[2]}));
    EXPECT_EQ(Visited(2), AsBases({row[0], row[1]}));
    EXPECT_EQ(scene.data.m_flags, 0u);
    EXPECT_EQ(scene.data.m_pIterator, &outer);

    // Continue skips the rest of one pass only.
    cTestRecordAction::ClearLog();
    auto* continuing = ForEach({Record(1), Flag(row[1], gcEventStackData::kFlagContinue), Record(2)});
    Run(continuing);
    EXPECT_EQ(Visited(1).size(), 5u);
    EXPECT_EQ(Visited(2), AsBases({row[0], row[2], row[3], row[4]}));
    EXPECT_EQ(scene.data.m_flags, 0u);

    // Return ends the loop and stays set; the iterator is put back.
    cTestRecordAction::ClearLog();
    auto* returning = ForEach({Record(1), Flag(row[3], gcEventStackData::kFlagReturn, 7.0f)});
    Run(returning);
    // row[3] is the fourth entity, so four visits mean that its own pass began and no further one
    // did. Unlike break and continue, the return bit must survive for the code around the loop.
    EXPECT_EQ(Visited(1).size(), 4u);
    EXPECT_EQ(scene.data.m_flags, gcEventStackData::kFlagReturn);
    EXPECT_EQ(scene.data.m_pIterator, &outer);

    // The attachment loop answers the body's last value.
    scene.data.m_flags = 0;
    cTestRecordAction::ClearLog();
    Entity& parent = scene.Placed(mVec3(0, 5, 0));
    for (Entity* child : row)
        scene.Attach(*child, parent);
    auto* attached = ForEachAttached(&parent, {Record(1), Flag(row[1], gcEventStackData::kFlagBreak, 9.0f)});
    // The value 9 comes from the flag action, the last one evaluated before the break. The
    // world-wide loops above answered 1 instead.
    EXPECT_EQ(Run(attached), 9.0f);
    EXPECT_EQ(Visited(1).size(), 2u);
    EXPECT_EQ(scene.data.m_flags, 0u);
    EXPECT_EQ(scene.data.m_pIterator, &outer);
}

TEST_F(EntityLoopTest, NestedLoopsRestoreTheOuterEntity)
{
    Entity& a = scene.Placed(mVec3(0, 0, 0));
    Entity& b = scene.Placed(mVec3(1, 0, 0));
    Entity& child = scene.Placed(mVec3(2, 0, 0));
    scene.Attach(child, a);
    auto* inner = Make<gcDoEntityForEachAttached>();
    // The inner reference is resolved through the frame's iterator, so in each outer pass it means
    // the entity the outer loop is at.
    inner->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kIterator;
    ScriptBuild::Append(inner->m_body, {Record(2)});
    auto* loop = ForEach({Record(1), inner, Record(3)});
    // The inner loop belongs to the outer body now.
    std::erase(m_actions, static_cast<gcAction*>(inner));
    scene.data.m_pIterator = &outer;
    Run(loop);
    const std::vector<const cBase*> first = Visited(1);
    // Record 3 runs after the inner loop. Logging the same entities as record 1 proves that the
    // inner loop put the outer entity back each time, even in the pass where it had moved on to
    // the child.
    EXPECT_EQ(Visited(3), first);
    // One entry in total: the child hangs from the first entity, and the passes for the second
    // entity and for the child itself find nothing attached.
    EXPECT_EQ(Visited(2), std::vector<const cBase*>{&child});
    EXPECT_NE(std::find(first.begin(), first.end(), &b), first.end());
    EXPECT_EQ(scene.data.m_pIterator, &outer);
}

TEST_F(EntityLoopTest, RadiusAndFilters)
{
    gcEntityTemplate* tagged = scene.Template();
    Entity& centre = scene.Placed(mVec3(0, 0, 0));
    Entity& onSphere = scene.Placed(mVec3(3, 4, 0)); // distance 5
    Entity& far = scene.Placed(mVec3(30, 0, 0));
    Entity& same = scene.Placed(mVec3(0, 0, 0));
    onSphere.SetTemplate(cHandleT<gcEntityTemplate>(tagged));
    // The masks are chosen so that the filters give different answers: bit 0 for the centre, bit
    // 31 for the one on the sphere, bits 0 and 1 for the far one and none for the last.
    centre.SetGroupMask(0x1);
    onSphere.SetGroupMask(0x80000000u);
    far.SetGroupMask(0x3);
    same.SetGroupMask(0);

    struct Case
    {
        const char* name;
        bool centred;
        bool hasRadius;
        float radius;
        int32_t filter;
        bool hasGroup;
        float group;
        bool withTemplate;
        std::vector<const cBase*> expected;
    };
    // Group n stands for bit n - 1, with fractions dropped: 1.9 acts as 1. A value of 0.5 still
    // counts as group 1, while exactly 0 passes none, and so does 33, beyond the 32 bits. The
    // radius is inclusive: (3, 4, 0) lies at distance 5 and passes at 5 but not at 4.999.
    const std::vector<Case> cases = {
        {"no centre: every entity", false, true, 1.0f, 0, false, 0, false, {&centre, &onSphere, &far, &same}},
        {"no radius operand: the centre's position only", true, false, 0, 0, false, 0, false, {&centre, &same}},
        {"radius -1: any distance", true, true, -1.0f, 0, false, 0, false, {&centre, &onSphere, &far, &same}},
        {"a candidate on the sphere passes", true, true, 5.0f, 0, false, 0, false, {&centre, &onSphere, &same}},
        {"just inside misses it", true, true, 4.999f, 0, false, 0, false, {&centre, &same}},
        {"group 1 is bit 0", false, false, 0, 6, true, 1.0f, false, {&centre, &far}},
        {"group 32 is bit 31", false, false, 0, 6, true, 32.0f, false, {&onSphere}},
        {"group 0.5 is bit 0", false, false, 0, 6, true, 0.5f, false, {&centre, &far}},
        {"group 1.9 is bit 0", false, false, 0, 6, true, 1.9f, false, {&centre, &far}},
        {"group 0 passes none", false, false, 0, 6, true, 0.0f, false, {}},
        {"group 33 passes none", false, false, 0, 6, true, 33.0f, false, {}},
        {"an empty group passes none", false, false, 0, 6, false, 0, false, {}},
        {"group mask shares a bit", false, false, 0, 5, false, 0, false, {&far}},
        {"template filter", false, false, 0, 2, false, 0, true, {&onSphere}},
        {"template filter with none: no template matches", false, false, 0, 2, false, 0, false, {}},
        {"other filters pass everything", false, false, 0, 3, false, 0, false, {&centre, &onSphere, &far, &same}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTestRecordAction::ClearLog();
        // A new loop for each case, because operands the case does not mention must be truly empty
        // and not left over from the case before.
        auto* loop = ForEach({Record(1)});
        if (c.centred)
            Explicit(loop->m_centerEntity, &centre);
        if (c.hasRadius)
            Set(loop->m_radius, c.radius);
        loop->m_nFilter = c.filter;
        // Set in each case, though filter 5 alone depends on it. Mask 0x2 shares bit 1 with the
        // far entity's 0x3 and nothing with the centre's 0x1. The group number cases must ignore
        // it.
        loop->m_nGroupMask = 0x2;
        if (c.hasGroup)
            Set(loop->m_groupNumber, c.group);
        if (c.withTemplate)
            loop->m_template.GetHelper().m_explicit = cHandle(tagged);
        Run(loop);
        EXPECT_EQ(Visited(), c.expected);
    }
}

TEST_F(EntityLoopTest, CategoryFilters)
{
    gcEntityTemplate* tagged = scene.Template();
    const std::vector<cEnumerationValue> entries = scene.Enumeration(2);
    ASSERT_EQ(entries.size(), 2u);
    const cEnumerationValue a = entries[0];
    const cEnumerationValue b = entries[1];
    // The category sits on the template, so an entity gains it through SetTemplate. The plain
    // entity is given no template here and so has no category to match.
    tagged->GetCategories().SetSize(1, a);
    Entity& plain = scene.Placed(mVec3(0, 0, 0));
    Entity& withA = scene.Placed(mVec3(1, 0, 0));
    withA.SetTemplate(cHandleT<gcEntityTemplate>(tagged));
    Entity& parent = scene.Placed(mVec3(5, 5, 0));
    // Takes the parent out of the active list, so the world-wide loop sees just the two entities
    // under test. It can still serve as the reference for the attached search.
    parent.Activate(false);
    gcEntity::RemoveAllInactive();

    for (int32_t filter : {0, 1})
    {
        SCOPED_TRACE(filter);
        // No categories: the world-wide loop passes everything.
        cTestRecordAction::ClearLog();
        auto* loop = ForEach({Record(1)});
        loop->m_nFilter = filter;
        Run(loop);
        EXPECT_EQ(Visited(), AsBases({&plain, &withA}));

        cTestRecordAction::ClearLog();
        // SetSize fills both entries with the first category and the next line replaces the
        // second. The entity has one of the two, which satisfies filter 0 (any) but not filter 1
        // (all).
        loop->m_categories.SetSize(2, a);
        loop->m_categories[1] = b;
        Run(loop);
        // Any of a and b: only withA; all of them: none.
        EXPECT_EQ(Visited(), filter == 0 ? AsBases({&withA}) : AsBases({}));

        // The attachment actions list nothing without categories.
        scene.Attach(withA, parent);
        auto* find = Make<gcDoEntityFindAttached>();
        Explicit(find->m_entity, &parent);
        find->m_nFilter = filter;
        // Find-attached answers 1 when it finds nothing and 0 when it stores an entity, the
        // reverse of the usual reading. An empty category list is a failure here, although it
        // passes everything in the world-wide loop.
        scene.Run([&] { EXPECT_EQ(find->Evaluate(), 1.0f); });
        // With a single category "any" and "all" mean the same, so both passes must find the
        // entity.
        find->m_categories.SetSize(1, a);
        scene.Run([&] { EXPECT_EQ(find->Evaluate(), 0.0f); });
        EXPECT_EQ(scene.data.m_pObjects[0], &withA);
        // The next pass attaches the same entity again, so it is released here.
        withA.Detach(false);
    }
}

TEST_F(EntityLoopTest, ThePlayersSources)
{
    Entity& first = scene.Placed(mVec3(0, 0, 0));
    Entity& second = scene.Placed(mVec3(1, 0, 0));
    Entity& inactive = scene.Placed(mVec3(2, 0, 0));
    Entity& gone = scene.Placed(mVec3(3, 0, 0));
    scene.Placed(mVec3(4, 0, 0));
    // The player numbers are given out of order on purpose. The loop goes by player number: 1, 3,
    // 6, and not by the order of assignment or placement.
    scene.SetPlayerEntity(6, &first);
    scene.SetPlayerEntity(1, &second);
    scene.SetPlayerEntity(3, &inactive);
    scene.SetPlayerEntity(4, &gone);
    inactive.Activate(false);
    // Player 4 loses its entity and must be skipped, although the entity itself is still active.
    // The inactive entity of player 3 stays in kPlayers and drops out of kActivePlayers.
    gcPlayer::Get(4)->SetEntity(cHandleT<gcEntity>());

    auto* players = ForEach({Record(1)});
    players->m_nSource = gcDoEntityForEach::kPlayers;
    Run(players);
    EXPECT_EQ(Visited(), AsBases({&second, &inactive, &first}));

    cTestRecordAction::ClearLog();
    players->m_nSource = gcDoEntityForEach::kActivePlayers;
    Run(players);
    EXPECT_EQ(Visited(), AsBases({&second, &first}));

    cTestRecordAction::ClearLog();
    players->m_nSource = 9;
    // The bit is set beforehand because a loop that ran would clear it. Finding it unchanged
    // afterwards shows that the unknown source was turned away before the frame was touched.
    scene.data.m_flags = gcEventStackData::kFlagContinue;
    EXPECT_EQ(Run(players), 1.0f);
    EXPECT_TRUE(Visited().empty());
    // An unknown source leaves the frame alone.
    EXPECT_EQ(scene.data.m_flags, gcEventStackData::kFlagContinue);
    scene.data.m_flags = 0;
}

TEST_F(EntityLoopTest, TheDragBoxSource)
{
    Entity& middle = scene.Placed(mVec3(0.5f, 0, 1));
    Entity& right = scene.Placed(mVec3(4, 0, 1));
    scene.Placed(mVec3(0, -30, 0)); // behind the camera
    const eCamera& camera = scene.ViewportCamera(mVec3(0, -10, 0), mVec3(0, 0, 0)).GetCamera();
    mVec3 m;
    mVec3 r;
    // The boxes are built around positions projected with the scene's own camera, so the cases do
    // not depend on fixed screen coordinates or on the size of the viewport.
    ASSERT_TRUE(camera.XformWorldToScreen(middle.GetLocalToWorld().position, &m, -1, -1));
    ASSERT_TRUE(camera.XformWorldToScreen(right.GetLocalToWorld().position, &r, -1, -1));
    // The boxes reach 1 to either side of the middle entity. A gap of more than 2 keeps the right
    // one outside them.
    ASSERT_GT(r.x - m.x, 2.0f);
    auto* loop = ForEach({Record(1)});
    loop->m_nSource = gcDoEntityForEach::kDragBox;

    struct Case
    {
        const char* name;
        mVec2 from;
        mVec2 to;
        std::vector<const cBase*> expected;
    };
    // In x the box includes its start and excludes its end: an entity at m.x is inside a box that
    // starts at m.x and outside one that ends there. In y the end is excluded as well.
    const std::vector<Case> cases = {
        {"about the middle one", mVec2(m.x - 1, m.y - 1), mVec2(m.x + 1, m.y + 1), {&middle}},
        {"the left edge is inside", mVec2(m.x, m.y - 1), mVec2(m.x + 1, m.y + 1), {&middle}},
        {"the right edge is not", mVec2(m.x - 1, m.y - 1), mVec2(m.x, m.y + 1), {}},
        {"the top edge is not", mVec2(m.x - 1, m.y - 1), mVec2(m.x + 1, m.y), {}},
        {"both", mVec2(m.x - 1, r.y - 1), mVec2(r.x + 1, m.y + 1), {&middle, &right}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTestRecordAction::ClearLog();
        scene.Drag(c.from, c.to);
        Run(loop);
        EXPECT_EQ(Visited(), c.expected);
    }

    // No drag in progress: nothing.
    cTestRecordAction::ClearLog();
    scene.EndDrag();
    Run(loop);
    EXPECT_TRUE(Visited().empty());
}

TEST_F(EntityLoopTest, EveryEntitySourceVisitsTheRingAsItWasWhenTheLoopBegan)
{
    // Spawned entities join the ring of all entities.
    mOCS at = mOCS::Identity();
    // The spawn placement used here reads the event's transform. The pointer refers to a local
    // variable, so the end of the test sets it back to null.
    scene.params.m_pTransform = &at;
    auto* spawn = Make<gcDoEntitySpawn>();
    spawn->m_template.GetHelper().m_explicit = cHandle(scene.Template());
    spawn->m_nPlacement = gcDoEntitySpawn::kAtEventLocation;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Run(spawn), 1.0f);
    // A copy of the list taken before the loop, since the loop's body adds to the scene's own.
    const std::vector<gcEntity*> before = scene.Spawned();
    ASSERT_EQ(before.size(), 3u);

    // A body that spawns: the loop ends after the entities it began with.
    auto* body = static_cast<gcDoEntitySpawn*>(spawn->Copy(scene.Pool(), nullptr));
    // The body gets a copy because the first spawn action was created with Make and is still
    // listed in m_actions.
    auto* loop = ForEach({Record(1), body});
    loop->m_nSource = gcDoEntityForEach::kAll;
    Run(loop);
    EXPECT_EQ(Visited(), std::vector<const cBase*>(before.begin(), before.end()));
    // Three passes with one spawn each: 3 + 3 = 6. Were the newcomers visited too, each would
    // spawn another and the loop would not end.
    EXPECT_EQ(scene.Spawned().size(), 6u);

    // Entities marked for destruction are still offered.
    cTestRecordAction::ClearLog();
    before[0]->Destroy(cTimeValue());
    auto* plain = ForEach({Record(1)});
    plain->m_nSource = gcDoEntityForEach::kAll;
    Run(plain);
    EXPECT_EQ(Visited().size(), 6u);
    scene.params.m_pTransform = nullptr;
}

TEST_F(EntityLoopTest, AttachedWalks)
{
    Entity& parent = scene.Placed(mVec3(0, 0, 0));
    std::vector<Entity*> children;
    // More than the 32 entities a walk will list, so that the limit is reached.
    for (int i = 0; i < 40; ++i)
    {
        children.push_back(&scene.Placed(mVec3(1, static_cast<float>(i), 0)));
        scene.Attach(*children.back(), parent);
    }
    std::vector<const cBase*> ring;
    // The size bound ends the walk even if the siblings link round in a circle. The ring is read
    // from the entities, so the test does not assume in which order attaching links them.
    for (gcEntity* e = parent.GetFirstChild(); e && ring.size() < 40; e = e->GetNextSibling())
        ring.push_back(e);
    ASSERT_EQ(ring.size(), 40u);

    // 40 children give 32 visits, in walking order.
    auto* each = ForEachAttached(&parent, {Record(1)});
    Run(each);
    EXPECT_EQ(Visited(), std::vector<const cBase*>(ring.begin(), ring.begin() + 32));

    // Direction 1: the first child, then the last, backwards.
    cTestRecordAction::ClearLog();
    each->m_nDirection = 1;
    Run(each);
    const std::vector<const cBase*> backwards = Visited();
    ASSERT_EQ(backwards.size(), 32u);
    EXPECT_EQ(backwards[0], ring[0]);
    EXPECT_EQ(backwards[1], ring[39]);
    EXPECT_EQ(backwards[2], ring[38]);

    // Marked for destruction: never listed. Activity filters.
    cTestRecordAction::ClearLog();
    each->m_nDirection = 0;
    // 39 children remain, still more than the limit, so the count stays at 32. That the marked
    // child is left out is shown by the search through the list.
    children[0]->Destroy(cTimeValue());
    Run(each);
    const std::vector<const cBase*> alive = Visited();
    EXPECT_EQ(alive.size(), 32u);
    EXPECT_EQ(std::find(alive.begin(), alive.end(), children[0]), alive.end());

    // Relation 1 from a child: the child and its siblings; find-attached
    // never answers the reference itself.
    auto* find = Make<gcDoEntityFindAttached>();
    Explicit(find->m_entity, children[5]);
    find->m_nRelation = gcDoEntityFindAttachedBase::kSiblings;
    find->m_nSlot = 2;
    // Fills the slot with another object first, so that the result must have been written by the
    // action.
    scene.data.m_pObjects[2] = &outer;
    scene.Run([&] { EXPECT_EQ(find->Evaluate(), 0.0f); });
    ASSERT_NE(scene.data.m_pObjects[2], nullptr);
    EXPECT_NE(scene.data.m_pObjects[2], children[5]);
    EXPECT_EQ(scene.data.m_pObjects[2], children[5]->GetNextSibling());

    // Relation 0: the first qualifying child.
    find->m_nRelation = gcDoEntityFindAttachedBase::kChildren;
    Explicit(find->m_entity, &parent);
    find->m_nActivity = gcDoEntityFindAttachedBase::kActiveOnly;
    scene.Run([&] { EXPECT_EQ(find->Evaluate(), 0.0f); });
    // The marked child may or may not stand first in the ring, depending on how attaching links
    // it, so the expected answer allows for both.
    const cBase* firstAlive = ring[0] == children[0] ? ring[1] : ring[0];
    EXPECT_EQ(scene.data.m_pObjects[2], firstAlive);

    // Nothing suits: the slot is emptied first, the value is 1.
    find->m_nActivity = gcDoEntityFindAttachedBase::kInactiveOnly;
    scene.Run([&] { EXPECT_EQ(find->Evaluate(), 1.0f); });
    EXPECT_EQ(scene.data.m_pObjects[2], nullptr);

    // Another relation selects nothing.
    cTestRecordAction::ClearLog();
    each->m_nRelation = 2;
    EXPECT_EQ(Run(each), 0.0f);
    EXPECT_TRUE(Visited().empty());
}

TEST_F(EntityLoopTest, AParentlessReferenceIsARingOfItselfAlone)
{
    Entity& alone = scene.Placed(mVec3(0, 0, 0));
    // The entity has no sibling link to follow, so a walk along the links alone would come back
    // empty. The loop must still visit the reference itself.
    ASSERT_EQ(alone.GetNextSibling(), nullptr);
    auto* each = ForEachAttached(&alone, {Record(1)});
    each->m_nRelation = gcDoEntityFindAttachedBase::kSiblings;
    Run(each);
    EXPECT_EQ(Visited(), std::vector<const cBase*>{&alone});

    auto* find = Make<gcDoEntityFindAttached>();
    Explicit(find->m_entity, &alone);
    find->m_nRelation = gcDoEntityFindAttachedBase::kSiblings;
    scene.data.m_pObjects[0] = &outer;
    // The ring holds just the reference, which find-attached leaves out, so the same relation that
    // gave the loop one visit gives 1 and an emptied slot here.
    scene.Run([&] { EXPECT_EQ(find->Evaluate(), 1.0f); });
    EXPECT_EQ(scene.data.m_pObjects[0], nullptr);

    // No children: relation 0 visits nothing.
    cTestRecordAction::ClearLog();
    each->m_nRelation = gcDoEntityFindAttachedBase::kChildren;
    // The body is not evaluated, so the loop answers 0 and not the value of a record.
    EXPECT_EQ(Run(each), 0.0f);
    EXPECT_TRUE(Visited().empty());
}

TEST_F(EntityLoopTest, AFindSlotOutsideTheFiveNamesNoSlot)
{
    Entity& parent = scene.Placed(mVec3(0, 0, 0));
    Entity& child = scene.Placed(mVec3(1, 0, 0));
    scene.Attach(child, parent);
    auto* find = Make<gcDoEntityFindAttached>();
    Explicit(find->m_entity, &parent);
    // The slots are numbered 0 to 4. The values tried are the neighbours just outside both ends
    // and one far beyond.
    for (int32_t slot : {-1, 5, 1000})
    {
        SCOPED_TRACE(slot);
        find->m_nSlot = slot;
        // Taken by reference so that the array itself is filled. After the search all five must be
        // unchanged: with a slot out of range the action neither stores the child nor empties a
        // slot, and it answers 1 although a child exists.
        for (cBase*& object : scene.data.m_pObjects)
            object = &outer;
        scene.Run([&] { EXPECT_EQ(find->Evaluate(), 1.0f); });
        for (cBase* object : scene.data.m_pObjects)
            EXPECT_EQ(object, &outer);
    }
    // Outside any frame nothing is stored either.
    find->m_nSlot = 0;
    // Called directly and not through scene.Run, so there is no current frame. Slot 0 is in range
    // and a child exists; the answer 1 is due to the absent frame.
    EXPECT_EQ(find->Evaluate(), 1.0f);
}
} // namespace
