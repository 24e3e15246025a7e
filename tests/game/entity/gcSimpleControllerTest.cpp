// The simple controller: its stored forms, its type facts and copy, and its
// move on a model of scripted root motion (speed scales, root motion, the
// path-height blend, tiny moves); the common state's attractor accessors.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/world/ePath.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcSimpleController.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/FakeMotionModel.h"
#include "tests/support/FuzzCorpus.h"

#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace EntityFiles;

// Puts one walker entity with a simple controller and a scripted model into the world, so a test
// can set root motion per tick, call Move directly and read the result from the entity's position
// and the common state. SetUp stores a template holding one controller, reads it back and brings
// the entity to life from it; controller, state and model are then fetched from the entity and are
// not owned here. PlaceAt gives a case a known start before it changes the state. The stored-form
// tests make and delete their own objects instead, and take from the fixture the enumeration whose
// two entries serve as distinct controller ids.
class SimpleControllerTest : public EntityLifeFixture
{
protected:
    void SetUp() override
    {
        EntityLifeFixture::SetUp();
        kinds = MakeEnumeration("Kinds", 2);
        modelTemplate = Make<TestEntityModelTemplate>("Model");
        Template t;
        t.geomTemplate = RefTo(modelTemplate);
        // The kinds enumeration has to exist by now, because the writer stores the value of its
        // entry 0 as the controller id. The one-element list yields one controller template, which
        // SetPrimaryController(0) selects further down.
        t.controllerTemplates = ElementsOf(std::vector<int>{0}, [this](ObjectFileWriter& w, int) {
            SimpleControllerTemplate simple;
            simple.base.controllerId = ValueOf(kinds->Get(0));
            SimpleControllerTemplateObject(w, simple);
        });
        entityTemplate = Make<gcEntityTemplate>("Walker");
        ASSERT_TRUE(ReadTemplate(entityTemplate, t));
        entity = new (Pool()) FakeMotionEntity();
        entity->SetGUID(cGUID(0xE9, 1));
        ASSERT_TRUE(cManager::Add(entity));
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        entity->Reset(Pool(), false);
        entity->AddToWorld(&world);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->Activate(true);
        entity->Update(0);
        entity->SetPrimaryController(0);
        ASSERT_NE(entity->GetPrimaryController(), nullptr);
        // The static_cast below has no check of its own, so a template that made another kind of
        // controller must stop the test here.
        ASSERT_TRUE(entity->GetPrimaryController()->IsA(gcSimpleController::Type()));
        controller = static_cast<gcSimpleController*>(entity->GetPrimaryController());
        state = entity->GetCommonControllerState();
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(entity->GetModel() && entity->GetModel()->IsA(FakeMotionModel::Type()));
        model = entity->GetFakeModel();
    }

    void TearDown() override
    {
        // The entity is still null if a fatal assertion ended SetUp early, and deleting null does
        // nothing. It goes before the base TearDown because it was added to the fixture's world.
        delete entity;
        EntityLifeFixture::TearDown();
    }

    // Snaps the entity to a pose and sets the desired orientation and travel heading to the same
    // angle, so the next Move has no turn left over from an earlier case. Heading 0 travels along
    // +y, 90 along -x and -90 along +x. The desired pitch, speed scales and flags are left as they
    // were.
    void PlaceAt(const mVec3& position, float heading)
    {
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(heading, 0.0f, 0.0f);
        entity->SnapTo(pose, true, true);
        state->m_desiredWorldHPR = mVec3(heading, 0.0f, 0.0f);
        state->m_desiredMoveHeading = heading;
    }

    cEnumeration* kinds = nullptr;
    TestEntityModelTemplate* modelTemplate = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    FakeMotionEntity* entity = nullptr;
    gcSimpleController* controller = nullptr;
    gcEntityControllerCommonState* state = nullptr;
    FakeMotionModel* model = nullptr;
};

TEST_F(SimpleControllerTest, TypesNamesAndCopies)
{
    EXPECT_EQ(gcSimpleControllerTemplate::Type()->GetTypeId(), 0xF3u);
    EXPECT_EQ(gcSimpleController::Type()->GetTypeId(), 0xF4u);
    EXPECT_STREQ(gcSimpleControllerTemplate::Type()->GetDisplayName(), "Simple Controller Template");
    EXPECT_STREQ(gcSimpleController::Type()->GetDisplayName(), "Simple Controller Template");
    EXPECT_TRUE(gcSimpleController::Type()->IsDerivedFrom(gcEntityController::Type()));
    EXPECT_TRUE(gcSimpleControllerTemplate::Type()->IsDerivedFrom(gcEntityControllerTemplate::Type()));
    const auto* t = static_cast<const gcEntityControllerTemplate*>(controller->GetTemplate());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetInstanceType(), gcSimpleController::Type());
    // This id has gone the whole way from the writer in SetUp through ReadTemplate to the template
    // the live controller points at.
    EXPECT_TRUE(t->GetControllerId() == kinds->Get(0));

    controller->SetName("Walk");
    // The copy points at the same template object and takes the name, but has no physics
    // installed. It belongs to the test, which deletes it.
    cBase* copy = controller->Copy(Pool(), nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsA(gcSimpleController::Type()));
    const auto* simple = static_cast<const gcSimpleController*>(copy);
    EXPECT_EQ(simple->GetTemplate(), controller->GetTemplate());
    EXPECT_STREQ(simple->GetName(), "Walk");
    EXPECT_FALSE(simple->HasInstalledPhysics());
    delete copy;
}

// The stored forms that read: the template's id through the base block
// (either base version), the instance's name.
TEST_F(SimpleControllerTest, TheBlocksOfVersionOneRead)
{
    auto* t = New<gcSimpleControllerTemplate>();
    SimpleControllerTemplate stored;
    stored.base.controllerId = ValueOf(kinds->Get(1));
    // ReadInto hands back the word that follows the block. Finding kMarker there shows that the
    // read ended at the block's end, neither short of it nor past it.
    uint32_t marker = 0;
    EXPECT_TRUE(ReadInto(t, [&](ObjectFileWriter& w) { SimpleControllerTemplateBlock(w, stored); }, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_TRUE(t->GetControllerId() == kinds->Get(1));
    stored.base.version = 6;
    EXPECT_TRUE(ReadInto(t, [&](ObjectFileWriter& w) { SimpleControllerTemplateBlock(w, stored); }, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_TRUE(t->GetControllerId() == kinds->Get(1)) << "the older base block keeps the id";
    delete t;

    auto* c = New<gcSimpleController>();
    ControllerInstance instance;
    instance.name = "Walker";
    EXPECT_TRUE(ReadInto(c, [&](ObjectFileWriter& w) { ControllerInstanceBlock(w, instance); }, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_STREQ(c->GetName(), "Walker");
    delete c;
}

// Damaged or foreign blocks: false, the object unchanged, and the reader
// stands after the block when its framing holds (a cut file ends it).
TEST_F(SimpleControllerTest, CorruptControllerBlocksChangeNothing)
{
    struct Case
    {
        const char* name;
        bool isTemplate;
        // The first is the version of the outer block. The second is that of the block nested in
        // it: the base block for a template, where 7 is good, or the controller block for an
        // instance, where 1 is good. A version row spoils one of the two and keeps the other good,
        // so the refusal can be put down to that one.
        uint32_t version, innerVersion;
        // When set, this replaces the stored length of the name. 4000 claims far more characters
        // than the five of "Other", so the reader has to check the count against its block.
        std::optional<int32_t> nameCount;
        size_t cut; // bytes dropped from the end of the file (0: none)
    } cases[] = {
        {"template version 0", true, 0, 7, {}, 0},
        {"template version 2", true, 2, 7, {}, 0},
        {"template base version 5", true, 1, 5, {}, 0},
        {"template cut", true, 1, 7, {}, 10},
        {"instance version 0", false, 0, 1, {}, 0},
        {"instance version 2", false, 2, 1, {}, 0},
        {"controller block version 2", false, 1, 2, {}, 0},
        {"name past its block", false, 1, 1, 4000, 0},
        {"instance cut", false, 1, 1, {}, 12},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        if (c.isTemplate)
        {
            SimpleControllerTemplate stored;
            stored.version = c.version;
            stored.base.version = c.innerVersion;
            stored.base.controllerId = ValueOf(kinds->Get(1));
            SimpleControllerTemplateBlock(w, stored);
        }
        else
        {
            ControllerInstance stored;
            stored.version = c.version;
            stored.controllerVersion = c.innerVersion;
            stored.name = "Other";
            stored.nameCount = c.nameCount;
            ControllerInstanceBlock(w, stored);
        }
        w.U32(kMarker);
        std::vector<uint8_t> bytes = w.Finish();
        // The four-byte marker was written after the block, so a cut has to be longer than that to
        // damage the block itself. The cut rows therefore have no marker left to look for.
        bytes.resize(bytes.size() - c.cut);
        auto file = Open(bytes);
        ASSERT_TRUE(file) << c.name;
        if (c.isTemplate)
        {
            auto* t = New<gcSimpleControllerTemplate>();
            // The object starts with entry 0 while the file holds entry 1, so a read that assigned
            // the id before it failed would show. The name "Kept" does the same against "Other"
            // for the instance.
            t->SetControllerId(kinds->Get(0));
            EXPECT_FALSE(t->Read(*file, Pool())) << c.name;
            EXPECT_TRUE(t->GetControllerId() == kinds->Get(0)) << c.name;
            delete t;
        }
        else
        {
            auto* s = New<gcSimpleController>();
            s->SetName("Kept");
            EXPECT_FALSE(s->Read(*file, Pool())) << c.name;
            EXPECT_STREQ(s->GetName(), "Kept") << c.name;
            delete s;
        }
        if (c.cut == 0)
        {
            EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        }
    }
}

// The speed scales step once per move of a positive step: smoothing 0 jumps,
// 0.5 halves the distance and lands on the target at the tenth move (2^-10
// is within 0.001); an empty step steps nothing.
TEST_F(SimpleControllerTest, TheSpeedScalesStepPerMove)
{
    struct Case
    {
        float smoothing;
        int movesToLand;
    } cases[] = {{0.0f, 1}, {0.5f, 10}};
    for (const Case& c : cases)
    {
        state->m_speedScaleBlend = c.smoothing;
        state->m_speedScale = state->m_verticalSpeedScale = 0.0f;
        state->m_speedScaleTarget = state->m_verticalSpeedScaleTarget = 1.0f;
        // Both scales start at 0 with target 1, so a smoothing step taken for a zero or negative
        // time would move them off 0 at once.
        controller->Move(0);
        controller->Move(-5);
        EXPECT_EQ(state->m_speedScale, 0.0f) << "no step, no smoothing";
        int moves = 0;
        float distance = 1.0f;
        // Landing sets the scale to the target itself, which is why an exact comparison can end
        // the loop. The limit of 100 stops a scale that never lands from hanging the test.
        while (state->m_speedScale != 1.0f && moves < 100)
        {
            controller->Move(1);
            ++moves;
            // The landing move is left out because it does not follow the halving. With 0.5 the
            // ninth move leaves 1/512, about 0.00195, and the tenth would leave 1/1024, about
            // 0.00098, which is under 0.001 and becomes exactly 0.
            if (state->m_speedScale != 1.0f)
            {
                distance *= 1.0f - c.smoothing;
                EXPECT_FLOAT_EQ(1.0f - state->m_speedScale, distance) << c.smoothing << " move " << moves;
            }
        }
        EXPECT_EQ(moves, c.movesToLand) << c.smoothing;
        // The vertical scale had the same start and target, so it must have landed by the same
        // move.
        EXPECT_EQ(state->m_verticalSpeedScale, 1.0f) << c.smoothing;
    }
}

// The root motion moves the entity along the desired direction of travel,
// and the velocity is that move over the step.
TEST_F(SimpleControllerTest, RootMotionMovesTheEntity)
{
    PlaceAt(mVec3(1.0f, 2.0f, 0.0f), 90.0f);
    // Over 20 ticks this is 0.2 units along the model's own +y. Heading 90 turns that to -x, so x
    // goes from 1.0 to 0.8 and y stays at 2.0.
    model->m_rootPerTick = mVec3(0.0f, 0.01f, 0.0f);
    controller->Move(20);
    const mVec3 position = entity->GetPosition();
    EXPECT_NEAR(position.x, 0.8f, 1e-5f);
    EXPECT_NEAR(position.y, 2.0f, 1e-5f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_NEAR(state->m_velocity.x, -6.0f, 1e-3f); // 0.2 units in 20/600 s
}

// The path-height blend: only with both path flags and a path that
// resolves; the weights are 0.85f and 1 - 0.85f in single precision, bit for
// bit. With the following flag alone, or a path that is gone, the height is
// the integration's.
TEST_F(SimpleControllerTest, ThePathHeightBlendsOnlyWhenAskedAndResolvable)
{
    ePath* path = Make<ePath>("Ridge");
    RowSpec row;
    // The path runs level at height 2 from x = -10 to x = 10, so a distance of 10 along it is the
    // point above the origin, where the rows start.
    row.positions = {mVec3(-10.0f, 0.0f, 2.0f), mVec3(10.0f, 0.0f, 2.0f)};
    BuildPath(*path, {row});
    path->AddFlags(cObject::kFlagLoaded);
    ePath* gone = Make<ePath>("Gone");
    BuildPath(*gone, {row});
    // The handle is taken while the path is still alive; removing the path afterwards leaves a
    // handle that names something but resolves to null.
    const cHandleT<ePath> stale(gone);
    Remove(gone);
    ASSERT_EQ(stale.Get(), nullptr);

    // Volatile makes the compiler load these as floats at run time instead of folding the whole
    // expression. The sum is 0.85 * 0 + 0.15 * (2 + 0.5), about 0.375, and the rows compare it
    // exactly, so its rounding has to match the controller's.
    volatile float keep = 0.85f;
    volatile float frameHeight = 0.0f;
    volatile float pointHeight = 2.0f;
    volatile float snap = 0.5f;
    const float blended = keep * frameHeight + (1.0f - keep) * (pointHeight + snap);
    // 1 - 0.85f and 0.15f are neighbouring but different floats. If both gave the same product
    // here, the exact comparison below could not tell which weight the blend used.
    ASSERT_NE(blended, 0.15f * 2.5f) << "the single-precision weight is what the blend keeps";

    constexpr uint32_t kFollow = gcEntityControllerCommonState::kFollowingPath;
    constexpr uint32_t kHeight = gcEntityControllerCommonState::kPathSnapHeight;
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool resolves;
        float expectedZ;
    } cases[] = {
        {"both flags", kFollow | kHeight, true, blended},
        {"following only", kFollow, true, 0.0f},
        {"height option only", kHeight, true, 0.0f},
        {"stale path", kFollow | kHeight, false, 0.0f},
    };
    model->m_snapHeight = 0.5f;
    model->m_rootPerTick = mVec3(0.0f, 0.01f, 0.0f);
    for (const Case& c : cases)
    {
        // The previous row moved the entity to x = 0.2 and perhaps changed its height, and the
        // blend starts from the current height, so each row begins again at the origin. Heading
        // -90 travels along +x, the way the path runs.
        PlaceAt(mVec3(0.0f, 0.0f, 0.0f), -90.0f);
        state->m_flags = c.flags;
        state->m_pathController.m_path = c.resolves ? cHandleT<ePath>(path) : stale;
        state->m_pathController.m_currentDistance = 10.0f;
        controller->Move(20);
        const mVec3 position = entity->GetPosition();
        EXPECT_EQ(position.z, c.expectedZ) << c.name;
        EXPECT_NEAR(position.x, 0.2f, 1e-5f) << c.name << ": the move goes on";
        // The next row calls PlaceAt before it sets its own flags, so clearing them here keeps the
        // path flags out of that snap.
        state->m_flags = 0;
    }
}

// A move of at most 0.0001 units keeps the position bit for bit while the
// turn stands; a longer one moves.
TEST_F(SimpleControllerTest, ATinyMoveKeepsThePositionExactly)
{
    // None of these values is exact in binary, so a position that was recomputed rather than left
    // alone would be likely to differ in its last bits.
    const mVec3 start(1.1f, 2.3f, 0.7f);
    struct Case
    {
        // Divided by the 20 ticks of the move, so the totals are 0.00009 and 0.0002 units, one on
        // each side of the 0.0001 limit.
        float perTick;
        bool moves;
    } cases[] = {{0.00009f / 20.0f, false}, {0.0002f / 20.0f, true}};
    for (const Case& c : cases)
    {
        PlaceAt(start, 0.0f);
        // Only the orientation gets a new target. The travel heading stays 0 from PlaceAt, so the
        // root motion still goes along y, and zero damping lets the whole 30 degrees be turned in
        // this one move.
        state->m_desiredWorldHPR = mVec3(30.0f, 0.0f, 0.0f);
        state->m_turnDamping = mVec3(0.0f, 0.0f, 0.0f);
        model->m_rootPerTick = mVec3(0.0f, c.perTick, 0.0f);
        controller->Move(20);
        const mVec3 position = entity->GetPosition();
        if (c.moves)
        {
            EXPECT_NE(position.y, start.y) << c.perTick;
        }
        else
        {
            // memcmp compares bits, so it would also tell 0 from -0, which == does not. Stepping
            // from &position.x relies on x, y and z being consecutive floats in mVec3.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(std::memcmp(&position.x + axis, &start.x + axis, sizeof(float)), 0) << c.perTick;
        }
        mVec3 hpr;
        entity->GetLocalToWorld().basis.GetHPR(&hpr);
        EXPECT_NEAR(hpr.x, 30.0f, 1e-3f) << "the new orientation stands";
    }
}

// The record's costs: targets 0 and 1 take two bits, 1.25 a prefix bit and
// 11; a position takes 25 bits an axis, and one past the form's range stays
// at its edge instead of wrapping.
TEST_F(SimpleControllerTest, TheMovementRecordCostsAndSaturates)
{
    // The parts add up to 91 bits: 4 for the two headings, 75 for the position, 6 for the angles
    // and 6 for the velocity. A row adds 2 bits for the vertical target of 1 and 2 or 12 for its
    // own target, so 95 or 105 in all.
    const int fixed = (2 + 2) + 3 * 25 + 3 * 2 + 3 * 2; // headings, angles, velocity all 0
    struct Case
    {
        float target;
        float x;
        int bits;
        // 25 bits over -8192 to 8192 give steps of 1/2048, since 16384 * 2048 is 2^25. The highest
        // value is thus one step below 8192, while -8192 itself can be stored. 5 and 0.5 are whole
        // numbers of steps and come back exactly.
        float readX;
    } cases[] = {
        {0.0f, 5.0f, 2 + 2 + fixed, 5.0f},
        {1.0f, -5.0f, 2 + 2 + fixed, -5.0f},
        {1.25f, 0.5f, 12 + 2 + fixed, 0.5f},
        {1.0f, 9000.0f, 2 + 2 + fixed, 8192.0f - 1.0f / 2048.0f},
        {1.0f, -9000.0f, 2 + 2 + fixed, -8192.0f},
    };
    for (const Case& c : cases)
    {
        PlaceAt(mVec3(c.x, 0.0f, 0.0f), 0.0f);
        state->m_speedScaleTarget = c.target;
        state->m_verticalSpeedScaleTarget = 1.0f;
        // The fixed part of the cost holds only while these are 0, so they are cleared again for
        // each row after the previous read.
        state->m_desiredMoveHeading = state->m_desiredMovePitch = 0.0f;
        state->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
        uint8_t buffer[64] = {};
        cOutStream out(buffer, sizeof(buffer));
        controller->WriteMovement(out, false, true, false);
        EXPECT_EQ(out.bitPos, c.bits) << c.target << ' ' << c.x;
        // Back at the origin, x can get its expected value only from the record. The read must be
        // given the same three switches as the write, since both have to agree on what the stream
        // holds.
        PlaceAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f);
        cInStream in(buffer, sizeof(buffer));
        controller->ReadMovement(in, false, true, false);
        EXPECT_EQ(state->m_speedScaleTarget, c.target);
        EXPECT_EQ(entity->GetPosition().x, c.readX) << c.x;
    }
}

TEST_F(SimpleControllerTest, TheAttractorResolvesOrIsNull)
{
    EXPECT_EQ(state->GetAttractor(), nullptr);
    state->SetAttractor(entity, 3);
    EXPECT_EQ(state->GetAttractor(), entity);
    EXPECT_EQ(state->GetAttractorSubIndex(), 3);
    gcEntity* other = EntityOf(entityTemplate);
    state->SetAttractor(other, -1);
    EXPECT_EQ(state->GetAttractor(), other);
    // The state keeps a handle rather than a pointer, so the lookup turns null by itself once the
    // entity is gone; nothing has to clear the attractor.
    Remove(other);
    EXPECT_EQ(state->GetAttractor(), nullptr) << "a gone entity";
    // A handle to an object that is no entity resolves to none.
    state->m_attractorEntity = cHandle(kinds);
    EXPECT_EQ(state->GetAttractor(), nullptr);
}

// The seeds of fuzz_controllers: selector 0 a simple template, 1 a simple
// controller.
TEST_F(SimpleControllerTest, TheFuzzSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_controllers";
    SimpleControllerTemplate t;
    // The reference is spelled out instead of taken from kinds, so the seed's bytes do not depend
    // on the objects this fixture makes.
    t.base.controllerId = EnumValue{Ref{UIFiles::kEnumerationTypeId, cGUID(0xE, 1)}, 0x10001};
    ControllerInstance instance;
    instance.name = "Walker";
    // This seed holds two blocks after its selector, a template and then an instance. The other
    // template seed stops after the template.
    CheckOrWriteSeed(dir / "simple_template", SelectorSeed(0, [&](ObjectFileWriter& w) {
                         SimpleControllerTemplateBlock(w, t);
                         ControllerInstanceBlock(w, instance);
                     }));
    // The same t is reused, so the base version may change only after the first seed has been
    // built with the default one.
    t.base.version = 6;
    CheckOrWriteSeed(dir / "simple_template_old_base",
                     SelectorSeed(0, [&](ObjectFileWriter& w) { SimpleControllerTemplateBlock(w, t); }));
    CheckOrWriteSeed(dir / "simple_controller",
                     SelectorSeed(1, [&](ObjectFileWriter& w) { ControllerInstanceBlock(w, instance); }));
}
} // namespace
