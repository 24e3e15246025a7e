// The character controller: its stored forms, the installation of the
// character physics controller while it is selected, the forwarded queries
// and switches, and the moves that drive the real character physics
// controller over a static floor (root motion into velocity and
// accelerations, wake-ups, network correction, contact reports).
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eSimBipedContact.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/BipedEntityScene.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using SBC = eSimulatedBipedController;
using Cfg = eSimulatedBipedControllerConfig;
using State = gcEntityControllerCommonState;

// ---------------------------------------------------------------------------
// Stored forms.

class BipedReadTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        kinds = MakeEnumeration("Kinds", 2);
    }
    cEnumeration* kinds = nullptr;
};

// Outer versions 3 to 5 around a creature block of version 2 read the
// controller id (version 4 drops one more byte); any other outer or inner
// version is skipped whole and fails with the id unchanged; the file goes on
// after the block in every case.
TEST_F(BipedReadTest, TheTemplateReadsVersionsThreeToFive)
{
    struct Case
    {
        uint32_t version, creatureVersion;
        bool ok;
    } cases[] = {
        {3, 2, true}, {4, 2, true}, {5, 2, true}, {2, 2, false}, {6, 2, false},
        {5, 1, false}, {5, 3, false}, {4, 1, false},
    };
    for (const Case& c : cases)
    {
        auto* t = New<gcBipedControllerTemplate>();
        EntityFiles::BipedControllerTemplate stored;
        stored.version = c.version;
        stored.creatureVersion = c.creatureVersion;
        stored.base.controllerId = ValueOf(kinds->Get(1));
        stored.extraByte = 0x5A;
        uint32_t marker = 0;
        EXPECT_EQ(ReadInto(t, [&](ObjectFileWriter& w) { EntityFiles::BipedControllerTemplateBlock(w, stored); },
                           &marker),
                  c.ok)
            << c.version << "/" << c.creatureVersion;
        EXPECT_EQ(marker, kMarker) << c.version << "/" << c.creatureVersion;
        EXPECT_EQ(static_cast<uint32_t>(t->GetControllerId().GetSubHandle()),
                  c.ok ? static_cast<uint32_t>(kinds->Get(1).GetSubHandle()) : 0u)
            << c.version << "/" << c.creatureVersion;
        EXPECT_EQ(t->GetInstanceType(), gcBipedController::Type());
        delete t;
    }
}

// The controller's block of version 1 holds the creature block of version 1
// around the named block; other versions fail and are passed over.
TEST_F(BipedReadTest, TheControllerReadsItsNestedBlocks)
{
    struct Case
    {
        uint32_t outer, inner;
        bool ok;
    } cases[] = {{1, 1, true}, {2, 1, false}, {1, 2, false}, {0, 1, false}};
    for (const Case& c : cases)
    {
        auto* controller = New<gcBipedController>();
        uint32_t marker = 0;
        const bool ok = ReadInto(
            controller,
            [&](ObjectFileWriter& w) {
                w.BeginBlock(c.outer).BeginBlock(c.inner);
                w.BeginBlock(1).BeginBlock(1).EndBlock(); // the named block round the base's
                w.Name("Walker", 0);
                w.EndBlock();
                w.EndBlock().EndBlock();
            },
            &marker);
        EXPECT_EQ(ok, c.ok) << c.outer << "/" << c.inner;
        EXPECT_EQ(marker, kMarker) << c.outer << "/" << c.inner;
        delete controller;
    }
}

// An entity template lists the character template as stored; its entity
// builds the character controller and selects it (without physics
// controllers on the model nothing is installed).
TEST_F(BipedReadTest, AnEntityTemplateBuildsTheCharacterController)
{
    EntityFiles::Template t;
    t.controllerTemplates = ElementsOf(std::vector<int>{0}, [this](ObjectFileWriter& w, int) {
        EntityFiles::BipedControllerTemplate stored;
        stored.base.controllerId = ValueOf(kinds->Get(0));
        EntityFiles::BipedControllerTemplateObject(w, stored);
    });
    auto* entityTemplate = Make<gcEntityTemplate>("Walker");
    ASSERT_TRUE(ReadTemplate(entityTemplate, t));
    ASSERT_EQ(entityTemplate->GetControllerTemplates().GetSize(), 1);
    ASSERT_NE(entityTemplate->GetControllerTemplates()[0], nullptr);
    EXPECT_TRUE(entityTemplate->GetControllerTemplates()[0]->IsA(gcBipedControllerTemplate::Type()));
    gcEntity* entity = EntityOf(entityTemplate);
    entity->SetPrimaryController(0);
    gcEntityController* controller = entity->GetPrimaryController();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->IsA(gcBipedController::Type()));
    EXPECT_FALSE(controller->HasInstalledPhysics());
    EXPECT_EQ(static_cast<gcBipedController*>(controller)->GetGravityPitch(), -90.0f);
}

// ---------------------------------------------------------------------------
// In the physics world.

// A character controller whose root motion a test gives.
class RootMotionBiped : public gcBipedController
{
    C_REFLECTED_CLASS(RootMotionBiped, gcBipedController)
public:
    explicit RootMotionBiped(cBase* owner = nullptr) : gcBipedController(owner) {}
    void CalcRootMotion(cTimeValue, mVec3* translation, mQuat* rotation) const override
    {
        *translation = root;
        *rotation = mQuat::Identity();
    }
    mVec3 root{0.0f, 0.0f, 0.0f};
};
C_REFLECTED_TYPE(RootMotionBiped, "Root Motion Biped", 0x7E77B1B0, &RootMotionBiped::New, nullptr, nullptr, 0)

class RootMotionBipedTemplate : public gcBipedControllerTemplate
{
    C_REFLECTED_CLASS(RootMotionBipedTemplate, gcBipedControllerTemplate)
public:
    explicit RootMotionBipedTemplate(cBase* owner = nullptr) : gcBipedControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return RootMotionBiped::Type(); }
};
C_REFLECTED_TYPE(RootMotionBipedTemplate, "Root Motion Biped Template", 0x7E77B1B1, &RootMotionBipedTemplate::New,
                 nullptr, nullptr, 0)

class BipedControllerTest : public BipedEntityScene, public ::testing::Test
{
protected:
    BipedControllerTest()
    {
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name, bytes); };
        if (entityTemplate)
            entityTemplate->GetControllerTemplates().Set(
                0, static_cast<RootMotionBipedTemplate*>(RootMotionBipedTemplate::New(&entityPool, entityTemplate)));
    }
    void SetUp() override
    {
        ASSERT_TRUE(started);
        ASSERT_TRUE(Floor());
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
    }
    // A standing character (landed on the floor), its controller and
    // physics controller.
    gcEntity* Stand(const mVec3& at = mVec3(0.0f, 0.0f, 0.02f), const mVec3& hpr = mVec3(0.0f, 0.0f, 0.0f))
    {
        gcEntity* entity = NewEntity(at, hpr);
        if (!entity || !PhysicsOf(entity))
            return nullptr;
        biped = static_cast<RootMotionBiped*>(BipedOf(entity));
        physics = PhysicsOf(entity);
        state = entity->GetCommonControllerState();
        for (int i = 0; i < 30 && !physics->IsOnGround(); ++i)
            Frame(biped);
        return physics->IsOnGround() ? entity : nullptr;
    }
    // The entity is another peer's.
    static void MakeRemote(gcEntity* entity)
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
        gcNetGame::s_nClientId = 5;
        entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    }

    TempDisc disc;
    RootMotionBiped* biped = nullptr;
    SBC* physics = nullptr;
    State* state = nullptr;
};

// Selection installs and activates the character physics controller and
// keeps only the present heading as the desire (a tilted entity gets pitch
// and roll 0); the entity's activity switches it; deselection removes it.
TEST_F(BipedControllerTest, SelectionInstallsThePhysicsController)
{
    Config();
    gcEntity* entity = NewEntity(mVec3(0.0f, 0.0f, 1.0f), mVec3(40.0f, 20.0f, -10.0f), false);
    ASSERT_NE(entity, nullptr);
    State* common = entity->GetCommonControllerState();
    common->m_flags |= State::kDesiredHPRLocal;
    common->m_desiredLocalHPR = mVec3(5.0f, 6.0f, 7.0f);
    entity->SetPrimaryController(0);
    gcBipedController* controller = BipedOf(entity);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->HasInstalledPhysics());
    SBC* c = controller->GetBipedPhysicsController();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsActivated());
    EXPECT_NEAR(common->m_desiredWorldHPR.x, 40.0f, 1e-3f);
    EXPECT_EQ(common->m_desiredWorldHPR.y, 0.0f);
    EXPECT_EQ(common->m_desiredWorldHPR.z, 0.0f);
    EXPECT_FALSE(common->IsUsingDesiredLocalHPR());
    EXPECT_EQ(common->m_desiredLocalHPR, mVec3(0.0f, 0.0f, 0.0f));

    entity->Activate(false);
    EXPECT_FALSE(c->IsActivated());
    entity->Activate(true);
    EXPECT_TRUE(c->IsActivated());

    entity->SetPrimaryController(-1);
    EXPECT_FALSE(controller->HasInstalledPhysics());
    EXPECT_FALSE(c->IsActivated());
    EXPECT_EQ(entity->GetModel()->GetCurrentPhysicsController(), nullptr);

    // Deleted while installed: the model keeps no active controller.
    auto* loose = static_cast<gcBipedController*>(gcBipedController::New(&entityPool, entity));
    ASSERT_NE(loose, nullptr);
    loose->OnSelected();
    EXPECT_TRUE(loose->HasInstalledPhysics());
    EXPECT_TRUE(c->IsActivated());
    delete loose;
    EXPECT_FALSE(c->IsActivated());
    EXPECT_EQ(entity->GetModel()->GetCurrentPhysicsController(), nullptr);
}

// Without any physics controller every query answers false or 0 and every
// switch changes nothing; a move still runs without one. On another kind of
// physics controller the gravity switch and the shape work, the character
// queries and up motion do not; wall-walk gravity needs wall walking.
TEST_F(BipedControllerTest, QueriesAndSwitchesNeedTheirPhysicsController)
{
    Config();
    // No physics controllers: the entity's own model, never given the
    // scene's template.
    gcEntity* bare = cPoolNew<gcEntity>(&entityPool);
    ASSERT_NE(bare, nullptr);
    entities.push_back(bare);
    bare->SetTemplate(entityTemplate);
    bare->Reset(&entityPool, false);
    bare->SetPrimaryController(0);
    gcBipedController* none = BipedOf(bare);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->HasInstalledPhysics());

    gcEntity* entity = NewEntity(mVec3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(entity, nullptr);
    gcBipedController* other = BipedOf(entity);
    ASSERT_TRUE(entity->GetModel()->SetPhysicsController(eKeyframedController::Type()));
    ePhysicsController* keyframed = entity->GetModel()->GetCurrentPhysicsController();
    ASSERT_NE(keyframed, nullptr);

    for (gcBipedController* c : {none, other})
    {
        const bool any = c == other;
        EXPECT_FALSE(c->IsWallWalkEnabled());
        EXPECT_FALSE(c->IsFalling());
        EXPECT_FALSE(c->IsSliding());
        EXPECT_FALSE(c->IsOnGround());
        EXPECT_FALSE(c->IsUpMotionEnabled());
        EXPECT_FALSE(c->EnableUpMotion(true));
        EXPECT_FALSE(c->IsUpMotionEnabled());
        EXPECT_EQ(c->GetShape(), any ? keyframed->GetCurrentShape() : 0);
        EXPECT_EQ(c->IsGravityEnabled(), any);
        EXPECT_EQ(c->EnableGravity(false), any);
        EXPECT_FALSE(c->IsGravityEnabled());
        if (any)
        {
            EXPECT_FALSE(keyframed->m_bGravityEnabled);
            EXPECT_TRUE(c->EnableGravity(true));
            EXPECT_TRUE(keyframed->m_bGravityEnabled);
        }
        c->SetGravityHeading(45.0f);
        c->SetGravityPitch(10.0f);
        EXPECT_EQ(c->GetGravityHeading(), 0.0f);
        EXPECT_EQ(c->GetGravityPitch(), -90.0f);
    }
    EXPECT_FALSE(none->SetShape(1, mVec3(0.0f, 0.0f, 0.0f)));
    none->Move(kFrameTicks);
    none->PostPhysicsMove(kFrameTicks);
}

// On the character physics controller: up motion is its flag 0x80; the
// wall-walk gravity angles are taken only with wall walking on, then set
// the gravity direction and restart the airborne gravity-reset timer.
TEST_F(BipedControllerTest, UpMotionAndWallWalkGravity)
{
    Cfg& config = Config(Cfg::kFlagSphereCast);
    for (bool wallWalk : {false, true})
    {
        SCOPED_TRACE(wallWalk);
        config.m_bipedFlags = Cfg::kFlagSphereCast | (wallWalk ? Cfg::kFlagWallWalk : 0u);
        gcEntity* entity = NewEntity(mVec3(0.0f, 0.0f, 1.0f));
        ASSERT_NE(entity, nullptr);
        gcBipedController* c = BipedOf(entity);
        SBC* sbc = PhysicsOf(entity);
        ASSERT_NE(sbc, nullptr);
        EXPECT_TRUE(c->EnableUpMotion(true));
        EXPECT_TRUE(sbc->m_bipedState & SBC::kStateUpMotion);
        EXPECT_TRUE(c->IsUpMotionEnabled());
        EXPECT_TRUE(c->EnableUpMotion(false));
        EXPECT_FALSE(c->IsUpMotionEnabled());
        EXPECT_EQ(c->IsWallWalkEnabled(), wallWalk);

        sbc->m_wallReleaseRamp = 0.5f;
        c->SetGravityHeading(90.0f);
        c->SetGravityPitch(0.0f);
        mVec3 g;
        sbc->GetGravityDirection(&g);
        if (wallWalk)
        {
            EXPECT_EQ(c->GetGravityHeading(), 90.0f);
            EXPECT_EQ(c->GetGravityPitch(), 0.0f);
            // Heading 90, level: along -X.
            EXPECT_NEAR(g.x, -1.0f, 1e-5f);
            EXPECT_NEAR(g.y, 0.0f, 1e-5f);
            EXPECT_NEAR(g.z, 0.0f, 1e-5f);
            EXPECT_EQ(sbc->m_wallReleaseRamp, 0.0f);
        }
        else
        {
            EXPECT_EQ(c->GetGravityHeading(), 0.0f);
            EXPECT_EQ(c->GetGravityPitch(), -90.0f);
            EXPECT_EQ(g, mVec3(0.0f, 0.0f, -1.0f));
            EXPECT_EQ(sbc->m_wallReleaseRamp, 0.5f);
        }
    }
}

// The root motion becomes a move in the wanted direction: one unit forward
// with the desired move heading 90 while facing 0 is one unit along -X; a
// frame-distance limit of 0 stops the horizontal part for one move (and
// switches acceleration off for it) while the vertical part still applies,
// scaled; accelerations are the change of the move over the step squared.
TEST_F(BipedControllerTest, RootMotionBecomesTheMoveInTheWantedDirection)
{
    Config();
    gcEntity* entity = Stand();
    ASSERT_NE(entity, nullptr);
    const float dt = cTimeValue(kFrameTicks).GetSeconds();
    struct Case
    {
        const char* name;
        mVec3 root;
        float moveHeading, speedScale, verticalScale, limit;
        mVec3 delta;
        bool accelerationOff;
    } cases[] = {
        {"forward, heading 90", {0, 1, 0}, 90.0f, 1.0f, 1.0f, -1.0f, {-1, 0, 0}, false},
        {"sideways root, heading 0", {1, 0, 0}, 0.0f, 1.0f, 1.0f, -1.0f, {0, 1, 0}, false},
        {"scaled", {0, 2, 0.5f}, 180.0f, 0.5f, 2.0f, -1.0f, {0, -1, 1}, false},
        {"limit 0", {0, 1, 0.5f}, 90.0f, 1.0f, 2.0f, 0.0f, {0, 0, 1}, true},
        {"limit 0.25", {0, 1, 0}, 0.0f, 1.0f, 1.0f, 0.25f, {0, 0.25f, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state->m_desiredMoveHeading = c.moveHeading;
        state->m_speedScale = c.speedScale;
        state->m_verticalSpeedScale = c.verticalScale;
        state->m_frameDistanceLimit = c.limit;
        const mVec3 before = entity->GetPosition();
        const mVec3 previous = biped->GetPrevRootDelta();
        mOCS pose;
        mVec3 hpr, delta;
        float a = -1.0f, b = -1.0f;
        biped->UpdateLocalToWorld(kFrameTicks, c.root, mQuat::Identity(), &pose, &hpr, &a, &b, &delta);
        EXPECT_NEAR(delta.x, c.delta.x, 1e-5f);
        EXPECT_NEAR(delta.y, c.delta.y, 1e-5f);
        EXPECT_NEAR(delta.z, c.delta.z, 1e-5f);
        EXPECT_NEAR(pose.position.x, before.x + c.delta.x, 1e-4f);
        EXPECT_NEAR(pose.position.y, before.y + c.delta.y, 1e-4f);
        EXPECT_EQ(state->m_frameDistanceLimit, -1.0f);
        EXPECT_EQ((biped->GetBipedFlags() & gcBipedController::kFlagNoAcceleration) != 0, c.accelerationOff);
        EXPECT_NEAR(a, std::hypot(delta.x - previous.x, delta.y - previous.y) / (dt * dt), 1e-2f);
        EXPECT_NEAR(b, std::fabs(delta.z - previous.z) / (dt * dt), 1e-2f);
        EXPECT_EQ(biped->GetPrevRootDelta(), delta);
    }
    // An empty step gives no acceleration rather than an infinite one.
    float a = -1.0f, b = -1.0f;
    mOCS pose;
    biped->UpdateLocalToWorld(0, mVec3(0, 1, 0), mQuat::Identity(), &pose, nullptr, &a, &b, nullptr);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

// A whole frame: the move hands the velocity to the character physics
// controller, which walks the entity along -X; a limit of 0 requests only
// the vertical motion and switches acceleration off for that move.
TEST_F(BipedControllerTest, MovesWalkThroughThePhysicsController)
{
    Config();
    gcEntity* entity = Stand();
    ASSERT_NE(entity, nullptr);
    const float dt = cTimeValue(kFrameTicks).GetSeconds();
    state->m_desiredMoveHeading = 90.0f;
    biped->root = mVec3(0.0f, 0.05f, 0.0f);
    biped->Move(kFrameTicks);
    EXPECT_NEAR(physics->m_requestedVelocity.x, -0.05f / dt, 1e-3f);
    EXPECT_NEAR(physics->m_requestedVelocity.y, 0.0f, 1e-4f);
    EXPECT_TRUE(physics->m_bipedState & SBC::kStateAcceleration);
    const mVec3 start = entity->GetPosition();
    ePhysics::Get()->Update(cTimeValue(kFrameTicks));
    biped->PostPhysicsMove(kFrameTicks);
    for (int i = 0; i < 29; ++i)
        Frame(biped);
    const mVec3 end = entity->GetPosition();
    EXPECT_LT(end.x - start.x, -1.0f) << "30 frames at 3 units a second";
    EXPECT_GT(end.x - start.x, -1.6f);
    EXPECT_NEAR(end.y, start.y, 0.05f);
    EXPECT_GT(end.z, 0.3f) << "still on the floor";
    EXPECT_LT(end.z, 1.0f);
    EXPECT_NEAR(state->m_velocity.x, -3.0f, 0.5f);

    biped->root = mVec3(0.0f, 0.05f, 0.02f);
    state->m_frameDistanceLimit = 0.0f;
    biped->Move(kFrameTicks);
    EXPECT_EQ(physics->m_requestedVelocity.x, 0.0f);
    EXPECT_EQ(physics->m_requestedVelocity.y, 0.0f);
    EXPECT_NEAR(physics->m_requestedVelocity.z, 0.02f / dt, 1e-3f);
    EXPECT_FALSE(physics->m_bipedState & SBC::kStateAcceleration);
    biped->Move(kFrameTicks);
    EXPECT_TRUE(physics->m_bipedState & SBC::kStateAcceleration);
}

// A step of no ticks (or fewer) changes nothing at all.
TEST_F(BipedControllerTest, AnEmptyStepDoesNothing)
{
    Config();
    ASSERT_NE(Stand(), nullptr);
    biped->root = mVec3(0.0f, 1.0f, 0.0f);
    state->m_speedScale = 0.5f;
    state->m_speedScaleTarget = 1.0f;
    state->m_frameDistanceLimit = 0.5f;
    physics->m_requestedVelocity = mVec3(7.0f, 7.0f, 7.0f);
    const cTimeValue airborne = biped->GetAirborneTime();
    for (int ticks : {0, -10})
    {
        biped->Move(ticks);
        EXPECT_EQ(state->m_speedScale, 0.5f);
        EXPECT_EQ(state->m_frameDistanceLimit, 0.5f);
        EXPECT_EQ(physics->m_requestedVelocity, mVec3(7.0f, 7.0f, 7.0f));
        EXPECT_EQ(biped->GetAirborneTime(), airborne);
        EXPECT_EQ(biped->GetPrevRootDelta(), mVec3(0.0f, 0.0f, 0.0f));
    }
}

// A character counts its time off the ground and restarts at landing; a
// desire is kept as its heading alone.
TEST_F(BipedControllerTest, AirborneTimeAndHeadingOnlyDesire)
{
    Config();
    gcEntity* entity = NewEntity(mVec3(0.0f, 0.0f, 2.0f));
    ASSERT_NE(entity, nullptr);
    gcBipedController* c = BipedOf(entity);
    SBC* sbc = PhysicsOf(entity);
    State* common = entity->GetCommonControllerState();
    common->m_desiredWorldHPR = mVec3(30.0f, 15.0f, 5.0f);
    c->Move(kFrameTicks);
    EXPECT_EQ(common->m_desiredWorldHPR, mVec3(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(static_cast<int>(c->GetAirborneTime()), kFrameTicks);
    ePhysics::Get()->Update(cTimeValue(kFrameTicks));
    c->PostPhysicsMove(kFrameTicks);
    int frames = 1;
    while (!sbc->IsOnGround() && frames < 120)
    {
        Frame(c);
        ++frames;
    }
    ASSERT_TRUE(sbc->IsOnGround());
    EXPECT_GT(static_cast<int>(c->GetAirborneTime()), 10 * kFrameTicks);
    c->Move(kFrameTicks);
    EXPECT_EQ(static_cast<int>(c->GetAirborneTime()), 0);
}

// Wake-ups: a character standing still on static ground with its facing
// unchanged stays asleep; standing on an awake body that is not simulated
// (a keyframed platform) it is woken, on a simulated or a sleeping body not;
// a velocity or a turn wakes it.
TEST_F(BipedControllerTest, WakeRules)
{
    Config();
    gcEntity* entity = Stand();
    ASSERT_NE(entity, nullptr);
    // Let the facing settle on the present one.
    mVec3 hpr;
    entity->GetLocalToWorld().basis.GetHPR(&hpr);
    state->m_desiredWorldHPR = hpr;
    Frame(biped);
    ASSERT_TRUE(physics->IsOnGround());
    eRigidBodyState platform;
    eRigidBodyState* ground = physics->m_groundContact.m_pBody;
    ASSERT_EQ(ground, nullptr) << "the floor is static";
    struct Case
    {
        const char* name;
        bool onBody;
        uint32_t bodyFlags;
        mVec3 root;
        float desiredHeading;
        bool woken;
    } cases[] = {
        {"still on static ground", false, 0, {0, 0, 0}, 0.0f, false},
        {"on a keyframed body", true, 0, {0, 0, 0}, 0.0f, true},
        {"on a simulated body", true, eRigidBodyState::kFlagSimulated, {0, 0, 0}, 0.0f, false},
        {"on a sleeping body", true, eRigidBodyState::kFlagAsleep, {0, 0, 0}, 0.0f, false},
        {"moving", false, 0, {0, 0.05f, 0}, 0.0f, true},
        {"turning", false, 0, {0, 0, 0}, 20.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        biped->root = mVec3(0.0f, 0.0f, 0.0f);
        state->m_desiredWorldHPR = hpr;
        physics->m_groundContact.m_pBody = nullptr;
        for (int i = 0; i < 30 && !physics->IsOnGround(); ++i)
            Frame(biped);
        ASSERT_TRUE(physics->IsOnGround());
        physics->ForceSleepState(true, false);
        ASSERT_TRUE(physics->IsSleeping());
        platform.m_flags = c.bodyFlags;
        physics->m_groundContact.m_pBody = c.onBody ? &platform : nullptr;
        biped->root = c.root;
        state->m_desiredWorldHPR = mVec3(hpr.x + c.desiredHeading, 0.0f, 0.0f);
        biped->Move(kFrameTicks);
        EXPECT_EQ(!physics->IsSleeping(), c.woken);
    }
    physics->m_groundContact.m_pBody = nullptr;
}

// A remote character works its position error off over three moves (a
// third, a half, then all that is left, through the movement body's extra
// velocity), so that three whole frames bring it where its owner has it,
// each a third of the way; an error above 3 units snaps on the next move,
// facing the desired heading only. A locally controlled one ignores the
// error.
TEST_F(BipedControllerTest, RemoteCharactersCorrectTowardTheOwner)
{
    Config();
    gcEntity* entity = Stand();
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(physics->GetMovementCollider(), nullptr);

    // Local: untouched.
    state->m_positionCorrection = mVec3(2.5f, 0.0f, 0.0f);
    state->m_correctionSteps = 3;
    biped->Move(kFrameTicks);
    EXPECT_EQ(state->m_correctionSteps, 3);
    state->m_correctionSteps = 0;

    MakeRemote(entity);
    ASSERT_FALSE(entity->IsLocallyControlled());
    const mVec3 start = entity->GetPosition();
    state->m_positionCorrection = mVec3(2.5f, 0.0f, 0.0f);
    state->m_correctionSteps = 3;
    const float left[] = {2.5f * 2.0f / 3.0f, 2.5f / 3.0f, 0.0f};
    for (int move = 0; move < 3; ++move)
    {
        SCOPED_TRACE(move);
        physics->ForceSleepState(true, false);
        biped->Move(kFrameTicks);
        EXPECT_EQ(state->m_correctionSteps, 2 - move);
        EXPECT_NEAR(state->m_positionCorrection.x, left[move], 1e-5f);
        EXPECT_FALSE(physics->IsSleeping());
        ePhysics::Get()->Update(cTimeValue(kFrameTicks));
        biped->PostPhysicsMove(kFrameTicks);
        EXPECT_NEAR(entity->GetPosition().x - start.x, 2.5f - left[move], 0.01f);
        EXPECT_NEAR(entity->GetPosition().y, start.y, 0.01f);
    }

    struct Snap
    {
        float error;
    } snaps[] = {{3.5f}, {10.0f}};
    for (const Snap& s : snaps)
    {
        SCOPED_TRACE(s.error);
        entity->SnapTo(mOCS(mVec3(0.0f, 0.0f, 0.5f), mBasis::Identity()), true, true);
        state->m_desiredWorldHPR = mVec3(60.0f, 0.0f, 0.0f);
        state->m_positionCorrection = mVec3(0.0f, s.error, 0.0f);
        state->m_correctionSteps = 3;
        biped->Move(kFrameTicks);
        EXPECT_EQ(state->m_correctionSteps, 0);
        EXPECT_EQ(state->m_positionCorrection, mVec3(0.0f, 0.0f, 0.0f));
        EXPECT_NEAR(entity->GetPosition().y, s.error, 1e-4f);
        mVec3 now;
        entity->GetLocalToWorld().basis.GetHPR(&now);
        EXPECT_NEAR(now.x, 60.0f, 1e-3f);
        EXPECT_NEAR(now.y, 0.0f, 1e-3f);
        // The body went along: the pose after physics keeps the snap.
        ePhysics::Get()->Update(cTimeValue(kFrameTicks));
        biped->PostPhysicsMove(kFrameTicks);
        EXPECT_NEAR(entity->GetPosition().y, s.error, 0.05f);
    }
}

// After physics a locally controlled character reports each valid contact
// not yet reported (and not out of reach) once, marking it while awake; a
// remote one reports nothing.
TEST_F(BipedControllerTest, ContactsAreReportedWhileLocallyControlled)
{
    Config(Cfg::kFlagSphereCast | Cfg::kFlagClamped, true);
    gcEntity* entity = Stand();
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(physics->GetBipedContacts(), nullptr);
    const auto clearReported = [&] {
        for (eSimBipedContact* c = physics->GetBipedContacts(); c; c = c->m_pNext)
            c->m_flags &= static_cast<uint16_t>(~eSimBipedContact::kFlagReported);
    };
    const auto anyReported = [&] {
        for (const eSimBipedContact* c = physics->GetBipedContacts(); c; c = c->m_pNext)
            if (c->m_flags & eSimBipedContact::kFlagReported)
                return true;
        return false;
    };
    MakeRemote(entity);
    clearReported();
    biped->PostPhysicsMove(kFrameTicks);
    EXPECT_FALSE(anyReported());

    gcNetGame::s_nFlags = 0;
    biped->PostPhysicsMove(kFrameTicks);
    EXPECT_TRUE(anyReported());
    for (const eSimBipedContact* c = physics->GetBipedContacts(); c; c = c->m_pNext)
    {
        const bool eligible = (c->m_flags & eSimBipedContact::kFlagValid) &&
                              !((c->m_flags & eSimBipedContact::kFlagOutOfReach) &&
                                !(c->m_flags & eSimBipedContact::kFlagClampReach));
        EXPECT_EQ((c->m_flags & eSimBipedContact::kFlagReported) != 0, eligible);
    }
}

// While a lerp runs the pose after physics is the entity's own with the
// handed orientation, and the lerp moves it.
TEST_F(BipedControllerTest, ALerpMovesTheEntityAfterPhysics)
{
    Config();
    gcEntity* entity = Stand();
    ASSERT_NE(entity, nullptr);
    const mVec3 start = entity->GetPosition();
    state->m_lerpTarget = mOCS(mVec3(start.x + 1.0f, start.y, start.z), mBasis::Identity());
    state->m_lerpTimeLeft = 4 * kFrameTicks;
    state->m_flags |= State::kLerpToPose;
    for (int i = 0; i < 4; ++i)
        Frame(biped);
    EXPECT_NEAR(entity->GetPosition().x, start.x + 1.0f, 1e-3f);
}
} // namespace
