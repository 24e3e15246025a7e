// Radars: the blip of each active entity of the category around the source
// entity that the template instance relates, placed by the scaled offset,
// turned by a camera heading, held inside the ellipse of the widget and
// lifted by the height difference; sorted from the top down and drawn from
// the draw copies under the children; the stored block and the saved size.
#include "game/ui/gcUIRadar.h"
#include "game/ui/gcUIRadarInstance.h"

#include "engine/render/eDrawContext.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcConstant.h"
#include "game/save/gcFloatSet.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcViewport.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A constant whose value a test sets.
class cScaleConstant : public gcConstant
{
public:
    explicit cScaleConstant(cBase* owner = nullptr) : gcConstant(owner) {}
    // Writes the protected value of the base directly, so a test can choose the scale without
    // evaluating a script.
    void Set(float value) { m_fValue = value; }
};

// The tolerance of 0.01 covers expected values rounded to two decimals: 64 times the cosine of 45
// degrees is 45.2548 and the tables say 45.25.
void ExpectNear(const mVec2& a, const mVec2& b)
{
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
}

// Calls Place on its own, without entities or widgets, so a failure here points at the arithmetic
// and not at the walk over the entities.
TEST(UIRadarPlace, OffsetsScaleTurnAndStayInsideTheEllipse)
{
    struct Row
    {
        const char* what;
        mVec3 entity; // the source at the origin
        mVec2 size;
        float scale;
        // False passes a null heading to Place, which then leaves the offset unturned.
        bool camera;
        // In degrees, and used only when camera is true. A heading of 90 turns the offset (-20, 0)
        // to (0, 20).
        float heading;
        mVec2 pos;
        // The scaled height difference, source minus entity, so an entity above the source gives a
        // negative value: 5 above at scale 2 is -10.
        float height;
    };
    // The ellipse is applied per axis to the unit direction. For the 45 degree row the half size
    // is (64, 32) and the direction (0.7071, 0.7071), which gives (45.25, 22.63). The result is on
    // the ellipse but no longer at 45 degrees, because the two axes shrink by different amounts.
    const Row rows[] = {
        {"right", {10.0f, 0.0f, 0.0f}, {128.0f, 128.0f}, 2.0f, false, 0.0f, {20.0f, 0.0f}, 0.0f},
        {"far up, clamped", {0.0f, 100.0f, 0.0f}, {128.0f, 128.0f}, 2.0f, false, 0.0f, {0.0f, 64.0f}, 0.0f},
        {"down", {0.0f, -10.0f, 0.0f}, {128.0f, 128.0f}, 2.0f, false, 0.0f, {0.0f, -20.0f}, 0.0f},
        {"45 degrees far away", {1000.0f, 1000.0f, 0.0f}, {128.0f, 64.0f}, 2.0f, false, 0.0f, {45.25f, 22.63f}, 0.0f},
        {"camera heading 90", {-10.0f, 0.0f, 0.0f}, {128.0f, 128.0f}, 2.0f, true, 90.0f, {0.0f, 20.0f}, 0.0f},
        {"5 above", {0.0f, 0.0f, 5.0f}, {128.0f, 128.0f}, 2.0f, false, 0.0f, {0.0f, 0.0f}, -10.0f},
        {"itself", {0.0f, 0.0f, 0.0f}, {128.0f, 128.0f}, 2.0f, false, 0.0f, {0.0f, 0.0f}, 0.0f},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        mVec2 pos;
        // Starts at a value no row expects, so a Place that left the height unwritten would fail
        // the rows of height 0.
        float height = 1.0f;
        const mVec2 half(0.5f * r.size.x, 0.5f * r.size.y);
        mVec3 d;
        // Place takes the source minus the entity, the reverse of the offset it returns: the
        // entity at (10, 0, 0) gives d = (-10, 0, 0) and a position of (20, 0).
        d.Sub(mVec3(0.0f, 0.0f, 0.0f), r.entity);
        gcUIRadarInstance::Place(d, r.scale, half, r.camera ? &r.heading : nullptr,
                                 &pos, &height);
        ExpectNear(pos, r.pos);
        EXPECT_NEAR(height, r.height, 1e-4f);
    }
}

// Builds one UI template with a radar widget and the enumerations, sprites and scale constant it
// refers to. Tests change the node or the template's default relationships, then create an
// instance with Instance and drive it with Update. Entities made by Entity go into the static
// active list that the radar walks, so the fixture empties that list at both ends of a test.
class UIRadarTest : public UIWidgetKindsFixture
{
protected:
    void SetUp() override
    {
        UIWidgetKindsFixture::SetUp();
        // The active list is static and outlives a test. Starting at 0 keeps the blip counts to
        // the entities this test makes.
        gcEntity::s_nActiveEntities = 0;
        categories = MakeEnumeration("Categories", 2);
        sources = MakeEnumeration("Sources", 1);
        blipSet = MakeEnumeration("Blips", 2);
        stalkSet = MakeEnumeration("Stalks", 1);
        kinds = Make<gcEntityTemplate>("Shown");
        kinds->GetCategories().SetSize(1, categories->Get(0));
        others = Make<gcEntityTemplate>("Other");
        others->GetCategories().SetSize(1, categories->Get(1));

        // The UI template relates the source, two blip sprites and a stalk.
        t->GetRelationshipSets().SetSize(3);
        t->GetRelationshipSets()[0] = cHandleT<cEnumeration>(sources);
        t->GetRelationshipSets()[1] = cHandleT<cEnumeration>(blipSet);
        t->GetRelationshipSets()[2] = cHandleT<cEnumeration>(stalkSet);
        t->GetDefaultRelationships().SetSize(3);
        t->GetDefaultRelationships()[0].SetSize(1);
        t->GetDefaultRelationships()[1].SetSize(2);
        t->GetDefaultRelationships()[2].SetSize(1);
        blip = Sprite(8.0f, 8.0f);
        stalk = Sprite(2.0f, 50.0f);
        // Slot 1 of the blip set stays empty here; the test of the kind variable fills it.
        t->GetDefaultRelationships()[1][0] = cHandle(blip);
        t->GetDefaultRelationships()[2][0] = cHandle(stalk);

        scale = cPoolNew<cScaleConstant>(Pool(), nullptr);
        scale->SetGUID(cGUID(0x5CA1E, 1));
        scale->AddFlags(cObject::kFlagLoaded);
        // The constant has its GUID and loaded flag before it is registered, and the radar takes
        // its handle only after that.
        cManager::Add(scale);
        scale->Set(2.0f);

        node = Add<gcUIRadar>(1);
        node->m_scale = cHandleT<gcConstant>(scale);
        node->m_sourceRelationship = sources->Get(0);
        node->m_category = categories->Get(0);
        node->m_blipSpriteSet = blipSet->Get(0);
        node->m_stalkSpriteSet = stalkSet->Get(0);
    }
    void TearDown() override
    {
        // The count drops to 0 before the entities are removed, so the active list no longer
        // covers an entity that is going away.
        gcEntity::s_nActiveEntities = 0;
        for (gcEntity* e : entities)
            Remove(e);
        entities.clear();
        delete scale;
        UIWidgetKindsFixture::TearDown();
    }
    // An active entity of the template at position.
    gcEntity* Entity(const mVec3& position, gcEntityTemplate* of = nullptr)
    {
        gcEntity* e = Make<gcEntity>("E");
        e->SetTemplate(cHandleT<gcEntityTemplate>(of ? of : kinds));
        e->AddToWorld(&world);
        e->SetPosition(position);
        // Appended by hand, so the list order is the order of creation. The test of the maximum
        // depends on that order.
        gcEntity::s_pActiveEntities[gcEntity::s_nActiveEntities++] = e;
        entities.push_back(e);
        return e;
    }
    // Runs only the appearance step, which computes and sorts the blips. The draw copies do not
    // change until the next Pass.
    static void Update(gcUIRadarInstance* r) { r->OnUpdateAppearance(cTimeValue(), gcEventStackData()); }

    eWorld world;
    cEnumeration* categories = nullptr;
    cEnumeration* sources = nullptr;
    cEnumeration* blipSet = nullptr;
    cEnumeration* stalkSet = nullptr;
    gcEntityTemplate* kinds = nullptr;
    gcEntityTemplate* others = nullptr;
    cRecordingSprite* blip = nullptr;
    cRecordingSprite* stalk = nullptr;
    cScaleConstant* scale = nullptr;
    gcUIRadar* node = nullptr;
    std::vector<gcEntity*> entities;
};

// The entities are created in an order that differs from the expected one, so the result shows the
// sort: y is 64, then 0, then -20.
TEST_F(UIRadarTest, BlipsOfTheCategoryAroundTheSourceTopmostFirst)
{
    gcEntity* source = Entity(mVec3(0.0f, 0.0f, 0.0f));
    t->GetDefaultRelationships()[0][0] = cHandle(source);
    Entity(mVec3(0.0f, -10.0f, 0.0f));
    Entity(mVec3(10.0f, 0.0f, 0.0f));
    Entity(mVec3(3.0f, 3.0f, 0.0f), others); // another category
    Entity(mVec3(0.0f, 100.0f, 5.0f));

    gcUITemplateInstance* instance = Instance(t);
    auto* r = As<gcUIRadarInstance>(W(instance, 1));
    ASSERT_NE(r, nullptr);
    // The array has the full maximum of elements from the start, 50 by default. GetNumBlips tells
    // how many at its front are in use.
    EXPECT_EQ(r->GetBlips().GetSize(), 50);
    EXPECT_EQ(r->GetSize(), mVec2(128.0f, 128.0f));
    Pass(instance);
    Update(r);
    ASSERT_EQ(r->GetNumBlips(), 3) << "the source and the other category left out";
    // A reference to the instance's own array, so it also shows what the later updates write.
    const cArray<gcUIRadarInstance::gcRadarBlip>& b = r->GetBlips();
    // The entity at (0, 100, 5): 100 times 2 is 200, held to the half size of 64, while the height
    // of -5 times 2 is not limited by the ellipse.
    ExpectNear(b[0].m_pos, mVec2(0.0f, 64.0f));
    EXPECT_FLOAT_EQ(b[0].m_height, -10.0f);
    ExpectNear(b[1].m_pos, mVec2(20.0f, 0.0f));
    ExpectNear(b[2].m_pos, mVec2(0.0f, -20.0f));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b[i].m_sprite, blip);
        EXPECT_EQ(b[i].m_stalkSprite, stalk);
    }
    EXPECT_NE(r->GetFlags() & gcUIWidgetInstance::kFlagDirtyState, 0u);

    // Drawing shows the draw copies: each stalk then its blip, topmost
    // first, then the children.
    EXPECT_EQ(r->GetDrawNumBlips(), 0);
    Pass(instance);
    EXPECT_EQ(r->GetDrawNumBlips(), 3);
    eCamera camera;
    ScreenCamera(camera);
    eDrawContext dc;
    r->OnDraw(dc, camera, mOCS::Identity(), 0.5f);
    // Two of the three blips have no height difference, yet a stalk is drawn for each of them as
    // well.
    ASSERT_EQ(stalk->draws.size(), 3u);
    ASSERT_EQ(blip->draws.size(), 3u);
    // The stalk keeps its width of 2 and takes the lift of 10 as its length in place of the
    // sprite's 50. It is centred halfway up, at 64 + 5 = 69, and the blip sits at its top, at 64 +
    // 10 = 74.
    EXPECT_EQ(stalk->draws[0].size, mVec2(2.0f, 10.0f));
    ExpectNear(stalk->draws[0].offset, mVec2(0.0f, 69.0f));
    ExpectNear(blip->draws[0].offset, mVec2(0.0f, 74.0f));
    EXPECT_EQ(blip->draws[0].flags, 0u);
    EXPECT_EQ(blip->draws[0].opacity, 0.5f);
    ExpectNear(blip->draws[2].offset, mVec2(0.0f, -20.0f));
    // Texture references stay the base's: not the blips'.
    r->OnRefTextures(dc, true);
    EXPECT_TRUE(blip->refs.empty());

    // The source shown: a blip at the centre with no lift.
    node->m_radarFlags = gcUIRadar::kFlagShowSourceEntity;
    Update(r);
    ASSERT_EQ(r->GetNumBlips(), 4);
    // Searched for rather than indexed, because the entity at (10, 0, 0) also has y = 0 and the
    // order of equal blips is not something to rely on.
    bool centre = false;
    for (int i = 0; i < 4; ++i)
        centre = centre || (b[i].m_pos == mVec2(0.0f, 0.0f) && b[i].m_height == 0.0f);
    EXPECT_TRUE(centre);

    // The source gone: the old blips stay.
    t->GetDefaultRelationships()[0][0] = cHandle();
    Update(r);
    EXPECT_EQ(r->GetNumBlips(), 4);
    delete instance;
}

// The walk stops once the maximum is reached, before the sort. With a maximum of 2 the entities at
// 1 and 2 are taken, giving (2, 2) and (4, 4), although those at 3 and 4 would lie higher. The
// source is first in the list but does not count towards the maximum.
TEST_F(UIRadarTest, TheMaximumBoundsTheWalk)
{
    gcEntity* source = Entity(mVec3(0.0f, 0.0f, 0.0f));
    t->GetDefaultRelationships()[0][0] = cHandle(source);
    for (int i = 1; i <= 4; ++i)
        Entity(mVec3(static_cast<float>(i), static_cast<float>(i), 0.0f));
    for (int max : {2, 0, -3})
    {
        SCOPED_TRACE(max);
        // Set before the instance is created, because the array is sized then; a later change
        // takes effect through Reset, as below.
        node->m_maxBlips = max;
        gcUITemplateInstance* instance = Instance(t);
        auto* r = As<gcUIRadarInstance>(W(instance, 1));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetBlips().GetSize(), max > 0 ? max : 0);
        Update(r);
        EXPECT_EQ(r->GetNumBlips(), max > 0 ? max : 0);
        if (max == 2)
        {
            // The first ones in the list, sorted afterwards.
            ExpectNear(r->GetBlips()[0].m_pos, mVec2(4.0f, 4.0f));
            ExpectNear(r->GetBlips()[1].m_pos, mVec2(2.0f, 2.0f));
            // A smaller maximum keeps the elements and the count within.
            node->m_maxBlips = 1;
            // No Update follows, so Reset itself must cut the count from 2 to 1. The blip that
            // remains is the first of the sorted ones.
            r->Reset(Pool(), false);
            EXPECT_EQ(r->GetBlips().GetSize(), 1);
            EXPECT_EQ(r->GetNumBlips(), 1);
            ExpectNear(r->GetBlips()[0].m_pos, mVec2(4.0f, 4.0f));
        }
        delete instance;
    }
}

TEST_F(UIRadarTest, TheSavedStateIsTheSize)
{
    gcUITemplateInstance* instance = Instance(t);
    auto* r = As<gcUIRadarInstance>(W(instance, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->SetLocalSize(mVec2(1.0f, 2.0f)));
    // The same size again reports no change.
    EXPECT_FALSE(r->SetLocalSize(mVec2(1.0f, 2.0f)));
    const std::vector<uint8_t> saved = Saved(*r);
    // Two 32-bit floats with the high byte first: 3F800000 is 1.0 and 40000000 is 2.0.
    EXPECT_EQ(saved, (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00}));
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "radar", SelectorSeed(7, saved));
    r->SetLocalSize(mVec2(5.0f, 5.0f));
    // One byte short of the second float. The load fails and the size stays (5, 5), so a half-read
    // size is never applied.
    EXPECT_FALSE(Load(*r, std::vector<uint8_t>(saved.begin(), saved.begin() + 7)));
    EXPECT_EQ(r->GetSize(), mVec2(5.0f, 5.0f));
    ASSERT_TRUE(Load(*r, saved));
    EXPECT_EQ(r->GetSize(), mVec2(1.0f, 2.0f));
    Pass(instance);
    // The bounds reach half the size from the centre, and the widget's height lies along z: (1, 2)
    // gives 0.5 in x and 1.0 in z.
    EXPECT_EQ(r->GetBounds().max, mVec3(0.5f, 0.0f, 1.0f));
    delete instance;
}

TEST_F(UIRadarTest, OnlyVersion2BlocksAreRead)
{
    UIFiles::Node n = UITemplateBuilder::Widget("R", 1);
    n.typeId = UIFiles::kRadarTypeId;
    n.wrapped = false;
    n.radar = UIFiles::Radar{};
    // Both flag bits, checked below through ShowSourceEntity and NoAttachedEntities.
    n.radar->flags = 3;
    n.radar->maxBlips = 7;
    n.radar->size[0] = 64.0f;
    n.radar->size[1] = 32.0f;
    n.radar->category = {RefTo(categories), static_cast<uint32_t>(categories->Get(1).GetSubHandle())};
    n.radar->blipSpriteSet = {RefTo(blipSet), static_cast<uint32_t>(blipSet->Get(0).GetSubHandle())};
    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        n.radar->version = version;
        if (version == 2)
        {
            ObjectFileWriter w;
            w.BeginBlock(1);
            UIFiles::Widget(w, n);
            w.EndBlock();
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widgets" / "radar", w.Finish());
        }
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::RadarBlock(w, n, *n.radar); });
        gcUIRadar* r = New<gcUIRadar>();
        EXPECT_EQ(r->Read(*file, Pool()), version == 2);
        // Checked for each version: a refused block must still be passed over to its end, or
        // whatever follows it in the file would be read from the wrong place.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        if (version == 2)
        {
            EXPECT_TRUE(r->ShowSourceEntity());
            EXPECT_TRUE(r->NoAttachedEntities());
            EXPECT_EQ(r->m_maxBlips, 7);
            EXPECT_EQ(r->m_size, mVec2(64.0f, 32.0f));
            EXPECT_EQ(r->m_category, categories->Get(1));
            EXPECT_EQ(r->m_blipSpriteSet.Get(), blipSet);
            EXPECT_EQ(r->GetInstanceType(), gcUIRadarInstance::Type());
            gcUIRadar* copy = New<gcUIRadar>();
            copy->AssignCopy(r);
            EXPECT_EQ(copy->m_category, r->m_category);
            EXPECT_EQ(copy->m_maxBlips, 7);
            std::vector<cBase*> visited;
            // Visits the copy and not the original, so this also shows that AssignCopy carried the
            // enumeration references over.
            copy->VisitReferences(
                0, nullptr,
                [](cBase*, cBase* target, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(target); },
                &visited, 0);
            EXPECT_NE(std::find(visited.begin(), visited.end(), categories), visited.end());
            EXPECT_NE(std::find(visited.begin(), visited.end(), blipSet), visited.end());
            delete copy;
        }
        else
        {
            // A refused block leaves the default maximum, not the 7 from the file.
            EXPECT_EQ(r->m_maxBlips, 50);
        }
        delete r;
    }
}
} // namespace

namespace
{
// The variable's value, truncated towards zero, is the slot in both sprite sets: 1.7 gives slot 1
// and -0.5 gives slot 0. A slot outside the blip set, such as -1 or 2, drops the entity, while a
// missing stalk only leaves the blip without one.
TEST_F(UIRadarTest, TheKindVariableChoosesTheSprites)
{
    cEnumeration* vars = MakeEnumeration("Vars", 1);
    gcFloatSet* set = New<gcFloatSet>(kinds);
    set->SetEnumeration(vars);
    set->SetSize(1);
    kinds->GetVariableSets().InsertAt(0, set);
    node->m_kindVariable = vars->Get(0);
    cRecordingSprite* second = Sprite(4.0f, 4.0f);
    t->GetDefaultRelationships()[1][1] = cHandle(second);

    // Uses the template of the other category: the source need not match the radar's category to
    // serve as its centre.
    gcEntity* source = Entity(mVec3(0.0f, 0.0f, 0.0f), others);
    t->GetDefaultRelationships()[0][0] = cHandle(source);
    struct Row
    {
        float value;
        eSprite* sprite; // null: left out
        eSprite* stalk;
    };
    const Row rows[] = {
        {1.7f, second, nullptr}, // the stalk set has no slot 1
        {-0.5f, blip, stalk},
        {-1.0f, nullptr, nullptr},
        {2.0f, nullptr, nullptr}, // the blip set's size
    };
    // Each row lies 1 lower than the one before, so the sorted blips keep the order of the rows: y
    // = 20 for the first and 18 for the second.
    float y = 10.0f;
    for (const Row& r : rows)
    {
        gcEntity* e = Entity(mVec3(0.0f, y, 0.0f));
        e->GetVariables().SetSize(1);
        e->GetVariables()[0].SetSize(1, r.value);
        y -= 1.0f;
    }
    gcUITemplateInstance* instance = Instance(t);
    auto* radar = As<gcUIRadarInstance>(W(instance, 1));
    ASSERT_NE(radar, nullptr);
    Update(radar);
    ASSERT_EQ(radar->GetNumBlips(), 2);
    EXPECT_EQ(radar->GetBlips()[0].m_sprite, second);
    EXPECT_EQ(radar->GetBlips()[0].m_stalkSprite, nullptr);
    EXPECT_EQ(radar->GetBlips()[1].m_sprite, blip);
    EXPECT_EQ(radar->GetBlips()[1].m_stalkSprite, stalk);

    // Without the blip set among the template's sets the last blips stay.
    node->m_blipSpriteSet = vars->Get(0);
    Update(radar);
    EXPECT_EQ(radar->GetNumBlips(), 2);
    delete instance;
}
} // namespace

namespace
{
TEST_F(UIRadarTest, AttachedEntitiesCanBeLeftOut)
{
    gcEntity* source = Entity(mVec3(0.0f, 0.0f, 0.0f));
    t->GetDefaultRelationships()[0][0] = cHandle(source);
    gcEntity* carrier = Entity(mVec3(10.0f, 0.0f, 0.0f));
    gcEntity* carried = Entity(mVec3(0.0f, 10.0f, 0.0f));
    carried->AttachToParent(carrier, -1, mOCS::Identity(), false);
    ASSERT_TRUE(carried->IsAttached());
    gcUITemplateInstance* instance = Instance(t);
    auto* r = As<gcUIRadarInstance>(W(instance, 1));
    ASSERT_NE(r, nullptr);
    Update(r);
    EXPECT_EQ(r->GetNumBlips(), 2);
    node->m_radarFlags = gcUIRadar::kFlagNoAttachedEntities;
    Update(r);
    // The carrier remains; only the entity attached to it is left out. The flag is read at each
    // Update, so the same instance follows the change.
    EXPECT_EQ(r->GetNumBlips(), 1);
    // TearDown removes entities in the order of creation, the carrier first, so the attachment is
    // undone before that.
    carried->Detach(false);
    delete instance;
}
} // namespace

namespace
{
// The heading comes from the camera of the viewport of the source's player:
// turned by 90 degrees an entity to the left shows straight up; a player
// without a viewport has no camera and the blip stays where it lies.
TEST_F(UIRadarTest, TheSourcePlayersCameraTurnsTheBlips)
{
    gcViewport::Initialize();
    gcPlayer* player = gcPlayer::Get(0);
    ASSERT_NE(player, nullptr);
    // The player is shared with other tests, so its viewport is put back at the end.
    const int savedViewport = player->GetViewport();
    gcCamera& camera = gcViewport::Get(0)->GetCamera();
    camera.LookFromPoint(0, mVec3::Zero(), mVec3(90.0f, 0.0f, 0.0f));
    camera.Update(10);
    // Makes sure the heading is in effect after the camera's update, so that a wrong blip position
    // below is the radar's doing.
    ASSERT_NEAR(camera.GetRotation().x, 90.0f, 1e-3f);

    // Away from the origin, so the blip must come from the difference: -5 - 5 = -10 in x, times 2
    // is -20.
    gcEntity* source = Entity(mVec3(5.0f, 5.0f, 0.0f));
    // Links the source to player 0, whose viewport index then selects the camera.
    source->SetPlayerIndex(0);
    t->GetDefaultRelationships()[0][0] = cHandle(source);
    Entity(mVec3(-5.0f, 5.0f, 0.0f)); // 10 to the left of the source
    gcUITemplateInstance* instance = Instance(t);
    auto* r = As<gcUIRadarInstance>(W(instance, 1));
    ASSERT_NE(r, nullptr);

    struct Row
    {
        const char* what;
        int viewport;
        mVec2 pos;
    };
    const Row rows[] = {
        {"the viewport's camera at heading 90", 0, {0.0f, 20.0f}},
        {"no viewport, no camera", -1, {-20.0f, 0.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Changed on a live instance: the camera is looked up anew at each Update and not kept
        // from the first one.
        player->SetViewport(row.viewport);
        Update(r);
        ASSERT_EQ(r->GetNumBlips(), 1);
        ExpectNear(r->GetBlips()[0].m_pos, row.pos);
    }
    player->SetViewport(savedViewport);
    delete instance;
    gcViewport::Initialize();
}
} // namespace
