// The primary controllers' shared movement: the speed scales approach their
// targets per move, new poses reach the model with a velocity, lerps run to
// their targets, and the base movement record survives the bit stream.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eModelAnimationState.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "engine/world/ePath.h"
#include "game/runtime/gcTrigger.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcNetGame.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/AnimationFiles.h"

#include <Eigen/Dense>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
// A template that reads through the base's own block.
class BaseReadControllerTemplate : public gcEntityControllerTemplate
{
    C_REFLECTED_CLASS(BaseReadControllerTemplate, gcEntityControllerTemplate)
public:
    explicit BaseReadControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return TestEntityController::Type(); }
};
C_REFLECTED_TYPE(BaseReadControllerTemplate, "Base Read Controller Template", 0x7E770001,
                 &BaseReadControllerTemplate::New, nullptr, nullptr, 0)

// A template whose instance type is no controller.
class WrongKindControllerTemplate : public gcEntityControllerTemplate
{
    C_REFLECTED_CLASS(WrongKindControllerTemplate, gcEntityControllerTemplate)
public:
    explicit WrongKindControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return cEnumeration::Type(); }
};
C_REFLECTED_TYPE(WrongKindControllerTemplate, "Wrong Kind Controller Template", 0x7E770002,
                 &WrongKindControllerTemplate::New, nullptr, nullptr, 0)

class EntityControllerTest : public EntityLifeFixture
{
protected:
    void SetUp() override
    {
        EntityLifeFixture::SetUp();
        kinds = MakeEnumeration("Kinds", 2);
        model = Make<TestEntityModelTemplate>("Model");
        EntityFiles::Template t;
        t.geomTemplate = RefTo(model);
        t.controllerTemplates = ElementsOf(std::vector<int>{0}, [this](ObjectFileWriter& w, int) {
            ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(0)));
        });
        entityTemplate = Make<gcEntityTemplate>("Mover");
        ASSERT_TRUE(ReadTemplate(entityTemplate, t));
        entity = Logged(entityTemplate);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->Activate(true);
        entity->Update(0);
        entity->SetPrimaryController(0);
        controller = entity->GetPrimaryController();
        state = entity->GetCommonControllerState();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(state, nullptr);
        ASSERT_NE(entity->GetModel(), nullptr);
    }

    // The entity's pose moved by offset.
    mOCS Moved(const mVec3& offset) const
    {
        mOCS pose = entity->GetLocalToWorld();
        pose.position.Add(offset);
        return pose;
    }
    static mOCS PoseAt(const mVec3& position, float heading)
    {
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(heading, 0.0f, 0.0f);
        return pose;
    }

    cEnumeration* kinds = nullptr;
    TestEntityModelTemplate* model = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    LoggingEntity* entity = nullptr;
    gcEntityController* controller = nullptr;
    gcEntityControllerCommonState* state = nullptr;
};

// Per move, whatever its length: k keeps that share of the distance, and a
// scale within 0.001 of its target takes it.
TEST_F(EntityControllerTest, SpeedScalesApproachTheirTargetsPerMove)
{
    struct Case
    {
        float blend, scale, target, expected;
    } cases[] = {
        {0.9f, 1.002f, 1.0f, 1.0018f}, // 0.002 away ends 0.0018 away
        {0.9f, 1.001f, 1.0f, 1.0f},    // 0.001 away snaps
        {0.0f, 3.0f, 0.5f, 0.5f},      // no blend: at once
        {0.5f, 0.0f, 2.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        for (int step : {1, 100})
        {
            state->m_speedScaleBlend = c.blend;
            state->m_speedScale = state->m_verticalSpeedScale = c.scale;
            state->m_speedScaleTarget = state->m_verticalSpeedScaleTarget = c.target;
            controller->gcEntityController::Move(step);
            EXPECT_NEAR(state->m_speedScale, c.expected, 1e-6f) << c.blend << ' ' << c.scale << ' ' << step;
            EXPECT_NEAR(state->m_verticalSpeedScale, c.expected, 1e-6f) << c.blend << ' ' << c.scale;
        }
    }
}

// The velocity is the move over the step; no move, a tiny one or an empty
// step (a tiny time scale truncates the step to 0 ticks) gives none rather
// than an infinite one. The local desires last one move.
TEST_F(EntityControllerTest, ApplyMovementReportsTheVelocityOfTheMove)
{
    struct Case
    {
        float dx;
        int step;
        float velocity;
    } cases[] = {
        {1.0f, 10, 60.0f},  // one unit in 10 ticks of 1/600 s
        {0.0f, 10, 0.0f},   // the same pose
        {0.003f, 10, 0.0f}, // under about 0.0032
        {1.0f, 0, 0.0f},    // empty step
        {1.0f, -5, 0.0f},
    };
    for (const Case& c : cases)
    {
        state->m_velocity = mVec3(7.0f, 7.0f, 7.0f);
        state->m_desiredLocalHPR = mVec3(1.0f, 2.0f, 3.0f);
        state->m_desiredLocalMoveHeading = state->m_desiredLocalMovePitch = 5.0f;
        const mVec3 start = entity->GetPosition();
        mOCS pose = Moved(mVec3(c.dx, 0.0f, 0.0f));
        controller->ApplyMovement(c.step, pose);
        EXPECT_NEAR(entity->GetPosition().x, start.x + c.dx, 1e-5f);
        EXPECT_FLOAT_EQ(state->m_velocity.x, c.velocity) << c.dx << ' ' << c.step;
        EXPECT_TRUE(std::isfinite(state->m_velocity.x));
        EXPECT_EQ(state->m_velocity.y, 0.0f);
        EXPECT_EQ(state->m_desiredLocalHPR.x, 0.0f);
        EXPECT_EQ(state->m_desiredLocalMoveHeading, 0.0f);
        EXPECT_EQ(state->m_desiredLocalMovePitch, 0.0f);
    }
}

// A move through a trigger's volume runs the trigger's events only when the
// entity queries triggers.
TEST_F(EntityControllerTest, AMoveQueriesTriggersWhenTheEntityAsks)
{
    gcTrigger* trigger = cPoolNew<gcTrigger>(Pool(), nullptr);
    trigger->SetName("trig");
    trigger->SetKind(gcTrigger::kKindEntities);
    eVolume& volume = trigger->GetVolume();
    volume.m_nShape = eVolume::kSphere;
    volume.m_fRadius = 2.0f;
    volume.m_pWorld = &world;
    volume.SetLocalToWorld(mOCS::Identity());
    EventProbe::Attach(trigger->GetEvent(gcTrigger::kEnter), "E");
    trigger->Activate(true);
    const uint32_t flags = entity->GetEntityFlags() & ~gcEntity::kFlagQueriesTriggers;
    for (bool queries : {false, true})
    {
        entity->SetEntityFlags(flags | (queries ? gcEntity::kFlagQueriesTriggers : 0));
        entity->SnapTo(PoseAt(mVec3(-10.0f, 0.0f, 0.0f), 0.0f), true, true);
        EventProbe::Take();
        mOCS pose = PoseAt(mVec3(0.5f, -0.5f, 0.0f), 0.0f);
        controller->ApplyMovement(10, pose);
        const std::string log = EventProbe::Take();
        EXPECT_EQ(log.rfind("E ", 0) == 0 && log.find(" | ") == std::string::npos, queries) << log;
    }
    entity->SetEntityFlags(flags);
    trigger->Activate(false);
    EventProbe::Take();
    delete trigger;
}

// A pose equal to the present one, number for number, is not handed to the
// model again: its transform stays clean.
TEST_F(EntityControllerTest, AnEqualPoseIsNotHandedToTheModel)
{
    entity->GetModel()->UpdateLocalToWorld();
    mOCS pose = entity->GetLocalToWorld();
    ASSERT_EQ(entity->GetModel()->GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
    controller->ApplyMovement(10, pose);
    EXPECT_EQ(entity->GetModel()->GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
    pose.position.z += 1.0f;
    controller->ApplyMovement(10, pose);
    EXPECT_NE(entity->GetModel()->GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
}

// The model hears of a lerp: told of the lerp on every move that leaves it
// running, and of a snap (an update at once, which takes its pending
// requests) on the move that ends it; a move without a lerp tells it
// nothing.
TEST_F(EntityControllerTest, TheModelHearsOfTheLerpAndItsEnd)
{
    eDynamicModel* m = entity->GetModel();
    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f), true, true);
    mOCS pose = Moved(mVec3(0.0f, 1.0f, 0.0f));
    m->RequestUpdate(eDynamicModel::kUpdateIkIntervals);
    controller->ApplyMovement(10, pose);
    EXPECT_NE(m->GetUpdateRequests() & eDynamicModel::kUpdateIkIntervals, 0u) << "no lerp";
    entity->LerpTo(PoseAt(mVec3(3.0f, 0.0f, 0.0f), 0.0f), 30, false);
    for (bool running : {true, true, false})
    {
        m->RequestUpdate(eDynamicModel::kUpdateIkIntervals);
        pose = entity->GetLocalToWorld();
        controller->ApplyMovement(10, pose);
        EXPECT_EQ(state->IsLerping(), running);
        EXPECT_EQ((m->GetUpdateRequests() & eDynamicModel::kUpdateIkIntervals) != 0, running);
    }
    EXPECT_EQ(entity->GetPosition().x, 3.0f);
}

// A timed lerp meets its target one move early: over three moves' time half
// the way, then all of it, then the snap ends it. A lerp of one move's time
// ends on that move at the target.
TEST_F(EntityControllerTest, ATimedLerpMeetsItsTargetOneMoveEarly)
{
    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f), true, true);
    const mOCS target = PoseAt(mVec3(10.0f, 0.0f, 0.0f), 90.0f);
    entity->LerpTo(target, 30, false);
    const float expected[] = {5.0f, 10.0f, 10.0f};
    for (int move = 0; move < 3; ++move)
    {
        EXPECT_TRUE(state->IsLerping()) << move;
        mOCS pose = entity->GetLocalToWorld();
        controller->ApplyMovement(10, pose);
        EXPECT_NEAR(entity->GetPosition().x, expected[move], 1e-4f) << move;
    }
    EXPECT_FALSE(state->IsLerping());
    EXPECT_NEAR(state->m_desiredWorldHPR.x, 90.0f, 1e-3f);

    entity->LerpTo(PoseAt(mVec3(0.0f, 4.0f, 0.0f), 0.0f), 10, false);
    mOCS pose = entity->GetLocalToWorld();
    controller->ApplyMovement(10, pose);
    EXPECT_FALSE(state->IsLerping());
    EXPECT_NEAR(entity->GetPosition().y, 4.0f, 1e-5f);
    EXPECT_NEAR(state->m_desiredWorldHPR.x, 0.0f, 1e-3f);
}

// Halfway through a lerp the orientation is the normalised slerp; a
// position-only lerp keeps the pose's orientation and the desired one, also
// when it ends.
TEST_F(EntityControllerTest, LerpsTurnHalfwayOrKeepTheOrientation)
{
    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f), true, true);
    entity->LerpTo(PoseAt(mVec3(2.0f, 0.0f, 0.0f), 90.0f), 30, false);
    mOCS pose = entity->GetLocalToWorld();
    controller->ApplyMovement(10, pose);
    EXPECT_NEAR(state->m_desiredWorldHPR.x, 45.0f, 1e-3f);
    mVec3 hpr;
    entity->GetLocalToWorld().basis.GetHPR(&hpr);
    EXPECT_NEAR(hpr.x, 45.0f, 1e-3f);

    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 30.0f), true, true);
    state->m_desiredWorldHPR = mVec3(12.0f, 0.0f, 0.0f);
    entity->LerpTo(PoseAt(mVec3(2.0f, 0.0f, 0.0f), 90.0f), 20, true);
    for (int move = 0; move < 2; ++move)
    {
        pose = entity->GetLocalToWorld();
        controller->ApplyMovement(10, pose);
        entity->GetLocalToWorld().basis.GetHPR(&hpr);
        EXPECT_NEAR(hpr.x, 30.0f, 1e-3f) << move;
        EXPECT_EQ(state->m_desiredWorldHPR.x, 12.0f) << move;
    }
    EXPECT_FALSE(state->IsLerping());
    EXPECT_NEAR(entity->GetPosition().x, 2.0f, 1e-5f);
}

// A lerp to an entity that no longer resolves stops where the entity stands.
TEST_F(EntityControllerTest, ALerpToAGoneEntityStopsInPlace)
{
    entity->SnapTo(PoseAt(mVec3(1.0f, 2.0f, 3.0f), 0.0f), true, true);
    for (bool smooth : {false, true})
    {
        if (smooth)
            entity->SmoothLerpTo(nullptr, -1, 1.0f, 1.0f, 1.0f, false);
        else
            entity->LerpTo(nullptr, -1, 30, false);
        ASSERT_TRUE(state->IsLerping());
        mOCS pose = entity->GetLocalToWorld();
        controller->ApplyMovement(10, pose);
        EXPECT_FALSE(state->IsLerping());
        EXPECT_EQ(entity->GetPosition().x, 1.0f);
        EXPECT_EQ(state->m_lerpNode, -1);
    }
    // A target destroyed while the lerp runs: the lerp stops where the
    // entity stands on the next move.
    auto* target = new (Pool()) gcEntity();
    target->SetGUID(cGUID(0xE9, 1));
    ASSERT_TRUE(cManager::Add(target));
    target->SnapTo(PoseAt(mVec3(9.0f, 9.0f, 9.0f), 90.0f), true, true);
    entity->LerpTo(target, -1, 30, false);
    mOCS pose = entity->GetLocalToWorld();
    controller->ApplyMovement(10, pose);
    ASSERT_TRUE(state->IsLerping());
    const mVec3 reached = entity->GetPosition();
    EXPECT_GT(reached.x, 1.0f) << "the lerp ran toward the target";
    delete target;
    pose = entity->GetLocalToWorld();
    controller->ApplyMovement(10, pose);
    EXPECT_FALSE(state->IsLerping());
    EXPECT_EQ(entity->GetPosition().x, reached.x);
    EXPECT_EQ(entity->GetPosition().y, reached.y);
}

// A smooth lerp follows the speed limits and ends at the target.
TEST_F(EntityControllerTest, ASmoothLerpArrives)
{
    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f), true, true);
    entity->SmoothLerpTo(PoseAt(mVec3(1.0f, 0.0f, 0.0f), 90.0f), 2.0f, 0.1f, 0.1f, false);
    float last = 0.0f;
    int moves = 0;
    for (; state->IsLerping() && moves < 600; ++moves)
    {
        mOCS pose = entity->GetLocalToWorld();
        controller->ApplyMovement(10, pose);
        EXPECT_GE(entity->GetPosition().x, last - 1e-5f);
        last = entity->GetPosition().x;
    }
    EXPECT_FALSE(state->IsLerping());
    EXPECT_GT(moves, 1);
    EXPECT_NEAR(entity->GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(state->m_desiredWorldHPR.x, 90.0f, 1e-3f);
}

// The base movement record: its fields in their fixed-point forms, its exact
// length, and a lerp kept only by a full replication.
TEST_F(EntityControllerTest, TheMovementRecordRoundTrips)
{
    entity->SnapTo(PoseAt(mVec3(100.5f, -20.25f, 3.0f), 90.0f), true, true);
    state->m_speedScaleTarget = 1.0f;
    state->m_verticalSpeedScaleTarget = 0.5f;
    state->m_desiredMoveHeading = 45.25f;
    state->m_desiredMovePitch = 0.0f;
    state->m_velocity = mVec3(6.0f, 0.0f, -1.5f);
    uint8_t buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    controller->WriteMovement(out, false, true, false);
    // Compact fields: 2 bits for 0 or 1, else 1 + the field.
    const int expectedBits = 2 + (1 + 11) + (1 + 11) + 2 + 3 * 25 + (1 + 11) + 2 + 2 + (1 + 22) + 2 + (1 + 22);
    EXPECT_EQ(out.bitPos, expectedBits);

    for (bool full : {false, true})
    {
        entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f), true, true);
        state->m_speedScaleTarget = state->m_verticalSpeedScaleTarget = 0.0f;
        state->m_desiredMoveHeading = 0.0f;
        entity->LerpTo(PoseAt(mVec3(9.0f, 9.0f, 9.0f), 0.0f), 30, false);
        cInStream in(buffer, sizeof(buffer));
        controller->ReadMovement(in, false, true, full);
        EXPECT_EQ(state->m_speedScaleTarget, 1.0f);
        EXPECT_EQ(state->m_verticalSpeedScaleTarget, 0.5f);
        // The snap to the pose read takes its heading as the desired move
        // heading, over the one the record carried.
        EXPECT_NEAR(state->m_desiredMoveHeading, 90.0f, 1e-3f);
        const mVec3 position = entity->GetPosition();
        EXPECT_NEAR(position.x, 100.5f, 1e-3f);
        EXPECT_NEAR(position.y, -20.25f, 1e-3f);
        EXPECT_NEAR(position.z, 3.0f, 1e-3f);
        mVec3 hpr;
        entity->GetLocalToWorld().basis.GetHPR(&hpr);
        EXPECT_NEAR(hpr.x, 90.0f, 1e-3f);
        EXPECT_EQ(state->m_velocity.x, 6.0f);
        EXPECT_EQ(state->m_velocity.z, -1.5f);
        EXPECT_EQ(state->IsLerping(), full);
    }
}

// The seed of fuzz_entity_streams' movement record (selector 2): the
// record of a moving entity.
TEST_F(EntityControllerTest, TheMovementRecordSeedMatchesTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    entity->SnapTo(PoseAt(mVec3(10.5f, -2.25f, 1.0f), 45.0f), true, true);
    state->m_speedScaleTarget = 0.75f;
    state->m_verticalSpeedScaleTarget = 1.0f;
    state->m_velocity = mVec3(3.0f, 1.0f, 0.0f);
    uint8_t buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    controller->WriteMovement(out, false, true, false);
    CheckOrWriteSeed(corpus / "fuzz_entity_streams" / "movement_record",
                     SelectorSeed(2, std::vector<uint8_t>(buffer, buffer + out.NumBytesWritten())));
}

TEST_F(EntityControllerTest, AttractorsByNameOrIndex)
{
    state->SetAttractor(entity, "");
    EXPECT_EQ(state->m_attractorEntity.Get(), entity);
    EXPECT_EQ(state->m_attractorNode, -1);
    state->SetAttractor(entity, 4);
    EXPECT_EQ(state->m_attractorNode, 4);
    state->SetAttractor(nullptr, "head");
    EXPECT_EQ(state->m_attractorEntity.Get(), nullptr);
    EXPECT_EQ(state->m_attractorNode, -1);
}
// Root motion redirected toward the desired direction of travel: the turn
// takes the short way round, the holds keep a share of the facing, and the
// one-shot distance limit clamps the scaled length and is spent.
TEST_F(EntityControllerTest, RootMotionRunsTowardTheDesiredTravelDirection)
{
    struct Case
    {
        const char* name;
        float facing;
        mVec3 velocity;
        float desiredHeading, hold, scale, limit;
        mVec3 root;
        mVec3 expected;
    } cases[] = {
        // Facing -170, desire 170: the gap is -20, half of it kept.
        {"short way", -170.0f, {0, 0, 0}, 170.0f, 0.5f, 1.0f, -1.0f, {0, 1, 0}, {0, -1, 0}},
        {"limit", 0.0f, {0, 0, 0}, 0.0f, 0.0f, 1.0f, 0.5f, {0, 2, 0}, {0, 0.5f, 0}},
        {"limit scaled", 0.0f, {0, 0, 0}, 0.0f, 0.0f, 0.1f, 0.5f, {0, 2, 0}, {0, 0.2f, 0}},
        {"scaled", 0.0f, {0, 0, 0}, 0.0f, 0.0f, 0.5f, -1.0f, {2, 0, 0}, {0, 1, 0}},
        // No hold: the desired direction whatever the facing or velocity.
        {"no hold", 30.0f, {5, 5, 0}, 90.0f, 0.0f, 1.0f, -1.0f, {0, 3, 0}, {-3, 0, 0}},
        {"too short", 0.0f, {0, 0, 0}, 90.0f, 0.0f, 1.0f, 0.5f, {0, 0.000001f, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), c.facing), true, true);
        state->m_velocity = c.velocity;
        state->m_desiredMoveHeading = c.desiredHeading;
        state->m_desiredMovePitch = 0.0f;
        state->m_moveHeadingHold = c.hold;
        state->m_speedScale = c.scale;
        state->m_frameDistanceLimit = c.limit;
        mOCS pose;
        controller->UpdateLocalToWorld(c.root, mQuat::Identity(), &pose, nullptr);
        EXPECT_NEAR(pose.position.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(pose.position.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(pose.position.z, c.expected.z, 1e-4f) << c.name;
        if (c.limit >= 0.0f && c.root.LengthSquared() > 1e-10f)
        {
            EXPECT_EQ(state->m_frameDistanceLimit, -1.0f) << c.name;
        }
        EXPECT_EQ(entity->GetPosition().x, 0.0f) << "the entity itself does not move";
    }
}

// The root motion comes from the model: one whose primary layer plays
// nothing gives none, so the move leaves the entity where it stands.
TEST_F(EntityControllerTest, TheModelGivesTheRootMotion)
{
    eDynamicModel* m = entity->GetModel();
    entity->SnapTo(PoseAt(mVec3(1.0f, 2.0f, 0.0f), 0.0f), true, true);
    state->m_desiredMoveHeading = 90.0f;
    for (int layers : {0, 2})
    {
        m->GetAnimationControllers().SetSize(layers);
        mVec3 root(5.0f, 5.0f, 5.0f);
        mQuat turn = mQuat::Identity();
        turn.x = turn.w = 0.5f;
        m->CalcMeshRootDelta(20, &root, &turn);
        EXPECT_EQ(root.x, 0.0f) << layers;
        EXPECT_EQ(root.y, 0.0f) << layers;
        EXPECT_EQ(root.z, 0.0f) << layers;
        EXPECT_EQ(turn.x, 0.0f) << layers;
        EXPECT_EQ(turn.w, 1.0f) << layers;
        mOCS pose;
        controller->UpdateLocalToWorld(20, &pose, nullptr);
        EXPECT_EQ(pose.position.x, 1.0f) << layers;
        EXPECT_EQ(pose.position.y, 2.0f) << layers;
    }
}

// The current animation's flags: 0x02 moves the entity by the root
// translation turned into its frame, past the speed scale, the hold and the
// distance limit; 0x10 turns it by the root rotation, but only while it is
// locally controlled (a remote entity turns toward its desire).
TEST_F(EntityControllerTest, TheAnimationsFlagsSteerTheMove)
{
    eDynamicModel* m = entity->GetModel();
    m->GetAnimationControllers().SetSize(1);
    auto* playing = cPoolNew<eModelAnimationState>(Pool());
    playing->m_pNext = playing->m_pPrev = playing;
    m->GetAnimationControllers()[0].m_pCurrent = playing;
    mQuat turn;
    turn.SetHPR(mVec3(30.0f, 0.0f, 0.0f));
    // Facing 90 with the desire 0 and a hold of 0.7: the redirected move runs
    // along heading 63, scaled to 1 and limited to 0.5.
    const mVec3 redirected(-0.5f * std::sin(63.0f / 57.29578f), 0.5f * std::cos(63.0f / 57.29578f), 0.0f);
    struct Case
    {
        const char* name;
        uint8_t flags;
        bool remote;
        mVec3 expected;
        float limitAfter, heading;
    } cases[] = {
        {"redirected", 0x00, false, redirected, -1.0f, 0.0f},
        {"as animated", 0x02, false, {-2.0f, 0.0f, 0.0f}, 0.5f, 0.0f},
        {"own turn", 0x10, false, redirected, -1.0f, 120.0f},
        {"own turn, remote", 0x10, true, redirected, -1.0f, 0.0f},
    };
    const uint32_t entityFlags = entity->GetEntityFlags();
    for (const Case& c : cases)
    {
        AnimationFiles::Animation stored;
        stored.flags = c.flags;
        eAnimation* animation = Make<eAnimation>(c.name);
        ASSERT_TRUE(ReadInto(animation, [&](ObjectFileWriter& w) { AnimationFiles::AnimationBlock(w, stored); }));
        playing->m_animation = cHandleT<eAnimation>(animation);
        gcNetGame::s_nFlags = c.remote ? gcNetGame::kFlagNetworkGame : 0;
        gcNetGame::s_nClientId = c.remote ? 5 : 0;
        entity->SetEntityFlags(entityFlags | (c.remote ? gcEntity::kFlagNetReplicated : 0));

        entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 90.0f), true, true);
        state->m_desiredWorldHPR = mVec3(0.0f, 0.0f, 0.0f);
        state->m_turnDamping = mVec3(0.0f, 0.0f, 0.0f);
        state->m_desiredMoveHeading = 0.0f;
        state->m_moveHeadingHold = 0.7f;
        state->m_speedScale = 0.5f;
        state->m_frameDistanceLimit = 0.5f;
        mOCS pose;
        mVec3 hpr;
        controller->UpdateLocalToWorld(mVec3(0.0f, 2.0f, 0.0f), turn, &pose, &hpr);
        EXPECT_NEAR(pose.position.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(pose.position.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(pose.position.z, c.expected.z, 1e-4f) << c.name;
        EXPECT_EQ(state->m_frameDistanceLimit, c.limitAfter) << c.name;
        EXPECT_NEAR(hpr.x, c.heading, 1e-3f) << c.name;
        mVec3 poseHPR;
        pose.basis.GetHPR(&poseHPR);
        EXPECT_NEAR(poseHPR.x, c.heading, 1e-3f) << c.name;
        EXPECT_NEAR(state->m_desiredWorldHPR.x, c.heading, 1e-3f) << c.name;
    }
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_nClientId = 0;
    entity->SetEntityFlags(entityFlags);
    entity->ClearAnimation();
}

// The damped turn: damping 0.9 closes a tenth of the gap per move, 0 faces
// at once, the short way round; one axis leaves the others as given; the
// local form turns in the entity's own frame.
TEST_F(EntityControllerTest, TheTurnIsDampedPerAxis)
{
    struct Case
    {
        float facing, desired, damping, expected;
    } cases[] = {
        {0.0f, 100.0f, 0.9f, 10.0f},
        {0.0f, 100.0f, 0.0f, 100.0f},
        {170.0f, -170.0f, 0.5f, 180.0f},
        {10.0f, 10.000001f, 0.9f, 10.000001f},
    };
    for (bool local : {false, true})
    {
        for (const Case& c : cases)
        {
            entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), c.facing), true, true);
            state->m_desiredWorldHPR = mVec3(c.desired, 0.0f, 0.0f);
            state->m_turnDamping = mVec3(c.damping, 0.0f, 0.0f);
            if (local)
                state->m_flags |= gcEntityControllerCommonState::kDesiredHPRLocal;
            mVec3 hpr(1.0f, 2.0f, 3.0f);
            controller->HandleHPRChange(&hpr, 10, -1);
            const float wrapped = hpr.x < -179.0f ? hpr.x + 360.0f : hpr.x;
            EXPECT_NEAR(wrapped, c.expected, 1e-3f) << c.facing << ' ' << c.desired << ' ' << local;
            EXPECT_NEAR(hpr.y, 0.0f, 1e-3f);
        }
    }
    state->m_flags &= ~gcEntityControllerCommonState::kDesiredHPRLocal;
    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f), true, true);
    state->m_desiredWorldHPR = mVec3(50.0f, 20.0f, 0.0f);
    state->m_turnDamping = mVec3(0.0f, 0.0f, 0.0f);
    mVec3 hpr(7.0f, 8.0f, 9.0f);
    controller->HandleHPRChange(&hpr, 10, 1);
    EXPECT_EQ(hpr.x, 7.0f);
    EXPECT_NEAR(hpr.y, 20.0f, 1e-4f);
    EXPECT_EQ(hpr.z, 9.0f);
    // Without a selected controller the desire is taken as it stands.
    entity->SetPrimaryController(-1);
    controller->HandleHPRChange(&hpr, 10, -1);
    EXPECT_EQ(hpr.x, 50.0f);
    EXPECT_EQ(hpr.y, 20.0f);
}

// The move's orientation follows the damped turn; a running lerp that moves
// the whole pose keeps the orientation to itself.
TEST_F(EntityControllerTest, TheMoveTurnsUnlessALerpTurns)
{
    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 0.0f), true, true);
    state->m_desiredWorldHPR = mVec3(60.0f, 0.0f, 0.0f);
    state->m_turnDamping = mVec3(0.5f, 0.0f, 0.0f);
    mOCS pose;
    mVec3 hpr;
    controller->UpdateLocalToWorld(10, &pose, &hpr);
    EXPECT_NEAR(hpr.x, 30.0f, 1e-3f);
    mVec3 poseHPR;
    pose.basis.GetHPR(&poseHPR);
    EXPECT_NEAR(poseHPR.x, 30.0f, 1e-3f);
    entity->LerpTo(PoseAt(mVec3(1.0f, 0.0f, 0.0f), 0.0f), 30, false);
    hpr = mVec3(5.0f, 5.0f, 5.0f);
    controller->UpdateLocalToWorld(10, &pose, &hpr);
    pose.basis.GetHPR(&poseHPR);
    EXPECT_NEAR(poseHPR.x, 0.0f, 1e-3f);
    EXPECT_EQ(hpr.x, 5.0f);
}

// The local desire converts to the world one through the entity's basis and
// back; without the local flag neither changes.
TEST_F(EntityControllerTest, DesiredOrientationConvertsBetweenFrames)
{
    entity->SnapTo(PoseAt(mVec3(0.0f, 0.0f, 0.0f), 30.0f), true, true);
    state->m_desiredLocalHPR = mVec3(20.0f, 10.0f, 0.0f);
    state->m_desiredWorldHPR = mVec3(0.0f, 0.0f, 0.0f);
    controller->UpdateDesiredWorldHPR();
    EXPECT_EQ(state->m_desiredWorldHPR.x, 0.0f);
    state->m_flags |= gcEntityControllerCommonState::kDesiredHPRLocal;
    controller->UpdateDesiredWorldHPR();
    EXPECT_NEAR(state->m_desiredWorldHPR.x, 50.0f, 1e-3f);
    EXPECT_NEAR(state->m_desiredWorldHPR.y, 10.0f, 1e-3f);
    state->m_desiredLocalHPR = mVec3(0.0f, 0.0f, 0.0f);
    controller->UpdateDesiredLocalHPR();
    EXPECT_NEAR(state->m_desiredLocalHPR.x, 20.0f, 1e-3f);
    EXPECT_NEAR(state->m_desiredLocalHPR.y, 10.0f, 1e-3f);
}
// The local desire is the world desire in the entity's frame: D * C^T with
// the bases as rows, against Eigen's product.
TEST_F(EntityControllerTest, TheLocalDesireMatchesTheMatrixProduct)
{
    auto toEigen = [](const mBasis& b) {
        Eigen::Matrix3d m;
        for (int r = 0; r < 3; ++r)
            m.row(r) = Eigen::Vector3d(b[r].x, b[r].y, b[r].z);
        return m;
    };
    struct Case
    {
        mVec3 facing, desired;
    } cases[] = {
        {{30, 0, 0}, {50, 10, 0}},     {{-170, 0, 0}, {170, 0, 0}},   {{45, 20, 10}, {-60, -15, 5}},
        {{120, -30, 0}, {0, 0, 0}},    {{0, 80, 0}, {90, 0, 30}},     {{-90, 5, -40}, {10, 60, -20}},
    };
    for (const Case& c : cases)
    {
        mOCS pose = mOCS::Identity();
        pose.basis.SetHPR(c.facing);
        entity->SnapTo(pose, true, true);
        state->m_flags |= gcEntityControllerCommonState::kDesiredHPRLocal;
        state->m_desiredWorldHPR = c.desired;
        controller->UpdateDesiredLocalHPR();
        mBasis desired;
        desired.SetHPR(c.desired);
        const Eigen::Matrix3d product = toEigen(desired) * toEigen(entity->GetLocalToWorld().basis).transpose();
        mBasis expected;
        for (int r = 0; r < 3; ++r)
            expected[r] = mVec3(static_cast<float>(product(r, 0)), static_cast<float>(product(r, 1)),
                                static_cast<float>(product(r, 2)));
        mVec3 expectedHPR;
        expected.GetHPR(&expectedHPR);
        for (int axis = 0; axis < 3; ++axis)
        {
            float diff = std::fabs((&state->m_desiredLocalHPR.x)[axis] - (&expectedHPR.x)[axis]);
            diff = std::fmin(diff, std::fabs(diff - 360.0f));
            EXPECT_LT(diff, 1e-4f) << c.facing.x << ' ' << c.desired.x << " axis " << axis << " got "
                                   << state->m_desiredLocalHPR.x << ',' << state->m_desiredLocalHPR.y << ','
                                   << state->m_desiredLocalHPR.z << " want " << expectedHPR.x << ','
                                   << expectedHPR.y << ',' << expectedHPR.z;
        }
    }
}

// Paths: a straight one of length 8 along +X and one whose first row is
// empty.
class EntityPathTest : public EntityControllerTest
{
protected:
    ePath* MakePath(uint32_t id, const std::vector<RowSpec>& rows)
    {
        auto* path = static_cast<ePath*>(map->CreateObject(ePath::Type(), cGUID(0x300, id), false, 0, false));
        BuildPath(*path, rows);
        path->AddFlags(cObject::kFlagLoaded);
        return path;
    }
    // Places the entity at x on the path with speed along +X.
    void StandAt(float x, float speed)
    {
        entity->SnapTo(PoseAt(mVec3(x, 0.0f, 0.0f), -90.0f), true, true);
        state->m_velocity = mVec3(speed, 0.0f, 0.0f);
    }
    void Follow(const ePath* followed, bool neverEnds, bool loop, const gcEvent* endEvent = nullptr)
    {
        controller->FollowPath(followed, 0.0f, 1.0f, true, false, false, false, neverEnds, loop, endEvent);
    }
    int PathFinished() const { return entity->Count(16); }

    PooledFactory<cTestStoredMap> map{"map"};
    ePath* path = MakePath(1, {StraightRow({0, 4, 8})});
    ePath* empty = MakePath(2, {RowSpec{}});
};

TEST_F(EntityPathTest, AnEmptyPathLeavesARunningPathAlone)
{
    StandAt(2.0f, 1.0f);
    Follow(path, false, true);
    const uint32_t flags = state->m_flags;
    Follow(empty, true, false);
    controller->FollowPath(nullptr, 0.0f, 1.0f, true, false, false, false, true, false, nullptr);
    EXPECT_EQ(state->m_pathController.m_path.Get(), path);
    EXPECT_EQ(state->m_flags, flags);
    EXPECT_NE(entity->GetFinalUpdateFlags() & gcEntity::kFinalPath, 0u);
}

// Arrival: a plain path stops and tells the state once with the end event;
// a looping one tells it at every arrival and goes on; one that never ends
// keeps following and tells nothing; speed 0 makes no progress.
TEST_F(EntityPathTest, ArrivalEndsLoopsOrNeverComes)
{
    struct Case
    {
        const char* name;
        bool neverEnds, loop;
        float speed;
        bool following;
        int messages, runs;
    } cases[] = {
        {"plain", false, false, 1.0f, false, 1, 1},
        {"loop", false, true, 1.0f, true, 1, 1},
        {"never ends", true, false, 1.0f, true, 0, 0},
        {"standing", false, false, 0.0f, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        entity->messages.clear();
        cTestRecordAction::ClearLog();
        StandAt(8.0f, c.speed);
        Follow(path, c.neverEnds, c.loop, ScriptBuild::Event(Pool(), {ScriptBuild::Record(Pool(), 5)}));
        controller->HandleFollowPath(10);
        EXPECT_EQ((state->m_flags & gcEntityControllerCommonState::kFollowingPath) != 0, c.following) << c.name;
        EXPECT_EQ(PathFinished(), c.messages) << c.name;
        EXPECT_EQ(cTestRecordAction::GetLogCount(), c.runs) << c.name;
        EXPECT_EQ(state->m_pathController.m_path.Get() != nullptr, c.following) << c.name;
        controller->CancelFollowPath();
    }
}

// A path whose object is gone counts as arrival: following stops, the
// state hears that the path finished and the end event runs.
TEST_F(EntityPathTest, AGonePathCountsAsArrival)
{
    ePath* gone = MakePath(4, {StraightRow({0, 4, 8})});
    StandAt(2.0f, 1.0f);
    Follow(gone, false, false, ScriptBuild::Event(Pool(), {ScriptBuild::Record(Pool(), 5)}));
    entity->messages.clear();
    cTestRecordAction::ClearLog();
    delete gone;
    controller->HandleFollowPath(10);
    EXPECT_EQ(state->m_flags & gcEntityControllerCommonState::kFollowingPath, 0u);
    EXPECT_EQ(PathFinished(), 1);
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 1);
    EXPECT_EQ(state->m_pathController.m_path.Get(), nullptr);
}

// A looping path tells the state and runs the end event at every arrival
// and goes on following.
TEST_F(EntityPathTest, ALoopArrivesAtEveryRound)
{
    StandAt(8.0f, 600.0f);
    Follow(path, false, true, ScriptBuild::Event(Pool(), {ScriptBuild::Record(Pool(), 5)}));
    cTestRecordAction::ClearLog();
    entity->messages.clear();
    for (float x : {8.0f, 4.0f, 8.0f, 4.0f, 8.0f})
    {
        StandAt(x, 600.0f);
        controller->HandleFollowPath(10);
        EXPECT_NE(state->m_flags & gcEntityControllerCommonState::kFollowingPath, 0u) << x;
    }
    EXPECT_EQ(PathFinished(), 3);
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 3);
    EXPECT_EQ(state->m_pathController.m_path.Get(), path);
}

// The end event is kept only with actions; a cancel keeps it, and a new
// path without one clears it.
TEST_F(EntityPathTest, TheEndEventNeedsActions)
{
    StandAt(2.0f, 1.0f);
    Follow(path, false, false, ScriptBuild::Event(Pool(), {}));
    EXPECT_EQ(state->m_pathEndEvent, nullptr);
    const gcEvent* event = ScriptBuild::Event(Pool(), {ScriptBuild::Record(Pool(), 1)});
    Follow(path, false, false, event);
    EXPECT_EQ(state->m_pathEndEvent, event);
    controller->CancelFollowPath();
    EXPECT_EQ(state->m_pathEndEvent, event);
    EXPECT_EQ(state->m_flags & gcEntityControllerCommonState::kFollowingPath, 0u);
    EXPECT_EQ(state->m_pathController.m_path.Get(), nullptr);
    Follow(path, false, false);
    EXPECT_EQ(state->m_pathEndEvent, nullptr);
}

// The camera that follows the entity hears of a change of path: starting a
// path, another path or a cancel tells it; the same path again, a start that
// places the entity, or a cancel with no path does not.
int s_pathChangesTold = 0;

TEST_F(EntityPathTest, TheCameraHearsOfAnotherPath)
{
    gcViewport::Initialize();
    gcViewport* viewport = gcViewport::Get(0);
    viewport->SetEnabled(true);
    gcCamera::gcState* following = viewport->GetCamera().GetCurrentState();
    following->m_eMode = gcCamera::kModeFollowFixedDirection;
    following->m_followState.m_hEntity = cHandleT<gcEntity>(entity);
    gcCamera::tHandlerFn& handler = gcCamera::s_EntityPathChanged[gcCamera::kModeFollowFixedDirection];
    const gcCamera::tHandlerFn saved = handler;
    handler = [](gcCamera&, gcCamera::gcState&) { ++s_pathChangesTold; };
    ePath* other = MakePath(3, {StraightRow({0, 2})});
    struct Step
    {
        const char* what;
        std::function<void()> run;
        int told;
    } steps[] = {
        {"first path", [&] { Follow(path, false, false); }, 1},
        {"same path", [&] { Follow(path, false, false); }, 0},
        {"another path", [&] { Follow(other, false, false); }, 1},
        {"placing the entity",
         [&] { controller->FollowPath(path, 0.0f, 1.0f, true, true, false, false, false, false, nullptr); }, 0},
        {"cancel", [&] { controller->CancelFollowPath(); }, 1},
        {"cancel without a path", [&] { controller->CancelFollowPath(); }, 0},
    };
    StandAt(2.0f, 1.0f);
    for (const Step& step : steps)
    {
        s_pathChangesTold = 0;
        step.run();
        EXPECT_EQ(s_pathChangesTold, step.told) << step.what;
    }
    handler = saved;
    following->m_followState.m_hEntity = cHandleT<gcEntity>();
    viewport->SetEnabled(false);
    gcViewport::Initialize();
}

// Steering turns the desire toward the steering point and the travel along
// the facing; standing on the steering point the heading is that of the
// zero direction, 0.
TEST_F(EntityPathTest, SteeringTurnsTowardTheSteeringPoint)
{
    state->m_flags |= gcEntityControllerCommonState::kSteerToPath;
    StandAt(2.0f, 1.0f);
    entity->SnapTo(PoseAt(mVec3(2.0f, -3.0f, 0.0f), 45.0f), false, true);
    Follow(path, false, false);
    controller->HandleFollowPath(10);
    mVec3 steer;
    path->GetPosAtT(path->GetPathT(state->m_pathController.m_steerDistance, 0), 0, &steer);
    const float toward = std::atan2(-(steer.x - 2.0f), steer.y + 3.0f) * 57.29578f;
    EXPECT_NEAR(state->m_desiredWorldHPR.x, toward, 1e-3f);
    EXPECT_NEAR(state->m_desiredMoveHeading, 45.0f, 1e-3f);

    Follow(path, false, false);
    path->GetPosAtT(path->GetPathT(state->m_pathController.m_steerDistance, 0), 0, &steer);
    entity->SetLocalToWorld(PoseAt(steer, 30.0f));
    state->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
    state->m_desiredWorldHPR = mVec3(99.0f, 9.0f, 3.0f);
    controller->HandleFollowPath(10);
    EXPECT_EQ(state->m_desiredWorldHPR.x, 0.0f);
    EXPECT_EQ(state->m_desiredWorldHPR.y, 0.0f);
    EXPECT_EQ(state->m_desiredWorldHPR.z, 3.0f);
}
// A controller slot follows its template: the same template keeps and
// resets its controller, another one replaces it, a template whose type is
// no controller leaves the slot empty (the object made is deleted), and no
// template empties it.
TEST_F(EntityControllerTest, TheSlotHoldsOnlyAControllerOfItsTemplate)
{
    BaseReadControllerTemplate first, second;
    WrongKindControllerTemplate wrong;
    gcEntityController* slot = nullptr;
    gcEntityControllerTemplate::CreateAndResetInstance(Pool(), entity, &first, &slot);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->IsA(TestEntityController::Type()));
    EXPECT_EQ(slot->GetTemplate(), &first);
    EXPECT_EQ(slot->GetEntity(), entity);
    slot->SetName("kept");
    gcEntityControllerTemplate::CreateAndResetInstance(Pool(), entity, &first, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->GetName(), "kept");
    EXPECT_EQ(static_cast<TestEntityController*>(slot)->resets, 2);
    gcEntityControllerTemplate::CreateAndResetInstance(Pool(), entity, &second, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTemplate(), &second);
    EXPECT_STRNE(slot->GetName(), "kept");
    gcEntityControllerTemplate::CreateAndResetInstance(Pool(), entity, &wrong, &slot);
    EXPECT_EQ(slot, nullptr);
    gcEntityControllerTemplate::CreateAndResetInstance(Pool(), entity, &first, &slot);
    EXPECT_NE(slot, nullptr);
    gcEntityControllerTemplate::CreateAndResetInstance(Pool(), entity, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);
}

// The template's block: version 7 reads the id, version 6 is passed over by
// its framing with the id kept (an array count past the block fails), any
// other version is skipped and fails; the reader always ends after the
// block.
TEST_F(EntityControllerTest, TheTemplateReadsVersionsSixAndSeven)
{
    using EntityFiles::ControllerTemplate;
    struct Case
    {
        uint32_t version;
        bool ok;
        int entry; // the entry the id names after the read
        std::optional<int32_t> secondCount = std::nullopt;
    } cases[] = {{7, true, 1}, {6, true, 0}, {5, false, 0}, {8, false, 0}, {6, false, 0, 0x10000000}};
    for (const Case& c : cases)
    {
        BaseReadControllerTemplate read;
        BaseReadControllerTemplate* t = &read;
        t->SetControllerId(kinds->Get(0));
        ControllerTemplate block;
        block.version = c.version;
        block.controllerId = ValueOf(kinds->Get(1));
        block.first = ElementsOf(std::vector<int>{0}, [this](ObjectFileWriter& w, int) {
            ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(1)));
        });
        block.second.count = c.secondCount;
        uint32_t marker = 0;
        EXPECT_EQ(ReadInto(t, [&](ObjectFileWriter& w) { EntityFiles::ControllerTemplateBlock(w, block); }, &marker),
                  c.ok)
            << c.version;
        EXPECT_EQ(marker, kMarker) << c.version;
        EXPECT_TRUE(t->GetControllerId() == kinds->Get(c.entry)) << c.version;
    }
    BaseReadControllerTemplate named;
    char name[128] = {};
    named.GetName(name);
    EXPECT_STREQ(name, "<none>");
    named.SetControllerId(kinds->Get(1));
    named.GetName(name);
    EXPECT_EQ(std::string(name).rfind("Kinds.", 0), 0u) << name;
}
} // namespace
