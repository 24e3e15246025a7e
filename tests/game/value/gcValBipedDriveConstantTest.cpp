// The character movement value on real character controllers, the drive
// status against the scripted drive, the constant value, and the stored
// forms of the three.
#include "core/cFileSystem.h"
#include "core/cManager.h"
#include "core/cUpdateOS.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/script/gcConstant.h"
#include "game/value/gcValBipedControllerVariable.h"
#include "game/value/gcValConstant.h"
#include "game/value/gcValDriveStatus.h"
#include "sdk/dvd/DVD.h"
#include "tests/game/entity/BipedEntityScene.h"
#include "tests/game/value/EntityValueFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using SBC = eSimulatedBipedController;
using Cfg = eSimulatedBipedControllerConfig;
using BipedVar = gcValBipedControllerVariable;

class BipedValueTest : public BipedEntityScene, public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(started); }
    void TearDown() override
    {
        for (cBase* node : m_nodes)
            delete node;
        m_nodes.clear();
    }

    // An entity of the scene that the manager knows (so a handle names it),
    // hanging in the air with its character physics controller selected.
    gcEntity* Character()
    {
        gcEntity* entity = NewEntity(mVec3(0.0f, 0.0f, 5.0f));
        if (entity && !cManager::Add(entity))
            return nullptr;
        return entity;
    }
    BipedVar* Value(const gcEntity* entity, int selector)
    {
        auto* node = static_cast<BipedVar*>(BipedVar::New(&entityPool, nullptr));
        m_nodes.push_back(node);
        node->GetEntity().GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        node->GetEntity().GetHelper().m_explicit = cHandle(entity);
        node->SetSelector(selector);
        return node;
    }
    float Read(const gcEntity* entity, int selector) { return Value(entity, selector)->Evaluate(); }

private:
    std::vector<cBase*> m_nodes;
};

// Each read selector answers its state of the real physics controller;
// 19 and 20 read 0.0; every selector without a state reads 0.0.
TEST_F(BipedValueTest, EachSelectorReadsItsState)
{
    Config();
    gcEntity* entity = Character();
    ASSERT_NE(entity, nullptr);
    gcBipedController* biped = BipedOf(entity);
    SBC* physics = PhysicsOf(entity);
    ASSERT_NE(physics, nullptr);

    auto* fresh = static_cast<BipedVar*>(BipedVar::New(&entityPool, nullptr));
    EXPECT_EQ(fresh->GetSelector(), BipedVar::kFalling) << "a new value asks whether the biped falls";
    delete fresh;

    struct Row
    {
        const char* what;
        uint16_t state;
        float fallSpeed;
        float falling, sliding, onGround;
    };
    const Row rows[] = {
        {"falling", 0, 2.0f, 1.0f, 0.0f, 0.0f},
        {"hanging still", 0, 0.0f, 0.0f, 0.0f, 0.0f},
        {"sliding", SBC::kStateSliding, 2.0f, 0.0f, 1.0f, 0.0f},
        {"on the ground", SBC::kStateOnGround, 0.0f, 0.0f, 0.0f, 1.0f},
        {"supported", SBC::kStateSupported, 2.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        physics->m_bipedState = row.state;
        physics->m_fallSpeed = row.fallSpeed;
        physics->m_groundContact.m_pBody = nullptr;
        EXPECT_EQ(Read(entity, BipedVar::kFalling), row.falling);
        EXPECT_EQ(Read(entity, BipedVar::kSliding), row.sliding);
        EXPECT_EQ(Read(entity, BipedVar::kOnGround), row.onGround);
    }

    // Up motion and gravity read and write through the value.
    physics->m_bipedState = 0;
    for (const int selector : {BipedVar::kUpMotion, BipedVar::kGravity})
    {
        SCOPED_TRACE(selector);
        BipedVar* value = Value(entity, selector);
        value->Set(1.0f);
        EXPECT_EQ(value->Evaluate(), 1.0f);
        value->Set(0.0f);
        EXPECT_EQ(value->Evaluate(), 0.0f);
        value->Set(-0.5f);
        EXPECT_EQ(value->Evaluate(), 1.0f) << "any value but 0 switches on";
    }
    EXPECT_TRUE(physics->m_bipedState & SBC::kStateUpMotion);
    EXPECT_TRUE(biped->IsGravityEnabled());

    // The shape kind and the time field, in seconds (300 ticks in the air).
    EXPECT_EQ(Read(entity, BipedVar::kShape), static_cast<float>(physics->GetCurrentShape()));
    physics->m_bipedState = 0;
    biped->Move(cTimeValue(300));
    ASSERT_EQ(static_cast<int>(biped->GetAirborneTime()), 300);
    EXPECT_FLOAT_EQ(Read(entity, BipedVar::kTime), 0.5f);
    EXPECT_EQ(Read(entity, BipedVar::kWallWalk), 0.0f);

    // Everything on at once: the selectors without a state still read 0.0
    // and take no write.
    physics->m_bipedState = SBC::kStateOnGround | SBC::kStateUpMotion;
    const float heading = biped->GetGravityHeading();
    for (const int selector : {0, 1, 2, 3, 4, 5, 9, 13, 14, 15, 16, 19, 20, 21, -1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(selector);
        BipedVar* value = Value(entity, selector);
        EXPECT_EQ(value->Evaluate(), 0.0f);
        value->Set(0.0f);
        EXPECT_TRUE(physics->IsUpMotionEnabled());
        EXPECT_TRUE(biped->IsGravityEnabled());
        EXPECT_EQ(biped->GetGravityHeading(), heading);
    }
}

// The wall-walk gravity angles are written only while wall walking is on,
// and read 0.0 even after a write that took.
TEST_F(BipedValueTest, GravityAnglesNeedWallWalking)
{
    Cfg& config = Config(Cfg::kFlagSphereCast);
    for (const bool wallWalk : {false, true})
    {
        SCOPED_TRACE(wallWalk);
        config.m_bipedFlags = Cfg::kFlagSphereCast | (wallWalk ? Cfg::kFlagWallWalk : 0u);
        gcEntity* entity = Character();
        ASSERT_NE(entity, nullptr);
        gcBipedController* biped = BipedOf(entity);
        EXPECT_EQ(Read(entity, BipedVar::kWallWalk), wallWalk ? 1.0f : 0.0f);
        BipedVar* heading = Value(entity, BipedVar::kGravityHeading);
        BipedVar* pitch = Value(entity, BipedVar::kGravityPitch);
        heading->Set(90.0f);
        pitch->Set(-30.0f);
        EXPECT_EQ(biped->GetGravityHeading(), wallWalk ? 90.0f : 0.0f);
        EXPECT_EQ(biped->GetGravityPitch(), wallWalk ? -30.0f : -90.0f);
        EXPECT_EQ(heading->Evaluate(), 0.0f);
        EXPECT_EQ(pitch->Evaluate(), 0.0f);
    }
}

// No selected controller (index -1), no entity: 0.0 and no write.
TEST_F(BipedValueTest, WithoutASelectedBipedNothingIsReadOrWritten)
{
    Config();
    gcEntity* entity = Character();
    ASSERT_NE(entity, nullptr);
    gcBipedController* biped = BipedOf(entity);
    SBC* physics = PhysicsOf(entity);
    physics->m_bipedState = SBC::kStateOnGround;
    physics->m_groundContact.m_pBody = nullptr;
    ASSERT_EQ(Read(entity, BipedVar::kOnGround), 1.0f);

    entity->SetPrimaryController(-1);
    ASSERT_EQ(entity->GetPrimaryControllerIndex(), -1);
    EXPECT_EQ(Read(entity, BipedVar::kOnGround), 0.0f);
    EXPECT_EQ(Read(entity, BipedVar::kGravity), 0.0f);
    Value(entity, BipedVar::kGravityHeading)->Set(45.0f);
    EXPECT_EQ(biped->GetGravityHeading(), 0.0f);

    // A selection past the controllers is refused by the entity and leaves
    // none selected.
    entity->SetPrimaryController(entity->GetNumPrimaryControllers());
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), -1);
    EXPECT_EQ(Read(entity, BipedVar::kOnGround), 0.0f);

    EXPECT_EQ(Read(nullptr, BipedVar::kFalling), 0.0f);
}

// ---------------------------------------------------------------------------
// On the entity values' scene: a controller of another kind, the drive, the
// constant, and the stored forms.

class DriveConstantValues : public EntityValueFixture
{
protected:
    void TearDown() override
    {
        DVDHostSetDriveStatus(DVD_STATE_END);
        cFileSystem::GetFileStatus();
        s_bResetDisabled = false;
        EntityValueFixture::TearDown();
    }
    float Drive(int32_t status)
    {
        auto* node = Node<gcValDriveStatus>();
        node->SetStatus(status);
        return node->Evaluate();
    }
};

TEST_F(DriveConstantValues, AControllerOfAnotherKindIsNoBiped)
{
    gcEntity& walker = world.Walker();
    ASSERT_NE(walker.GetPrimaryController(), nullptr);
    for (const int selector : {BipedVar::kFalling, BipedVar::kGravity, BipedVar::kTime})
    {
        auto* node = Node<BipedVar>();
        node->SetSelector(selector);
        world.With(&walker, [&] {
            EXPECT_EQ(node->Evaluate(), 0.0f) << selector;
            node->Set(1.0f);
        });
    }
}

// Each scripted drive state gives its file status: only the status to test
// that equals it reads 1.0; statuses outside 0-5 never do. A new value asks
// whether there is no error. Every evaluation polls the drive again.
TEST_F(DriveConstantValues, DriveStatusMatchesTheStatusNowReported)
{
    auto* fresh = Node<gcValDriveStatus>();
    EXPECT_EQ(fresh->GetStatus(), 5);
    DVDHostSetDriveStatus(DVD_STATE_END);
    EXPECT_EQ(fresh->Evaluate(), 1.0f);

    struct Row
    {
        int32_t drive;
        int status;
    };
    const Row rows[] = {
        {DVD_STATE_RETRY, 0},       {DVD_STATE_NO_DISK, 1},     {DVD_STATE_COVER_OPEN, 2},
        {DVD_STATE_WRONG_DISK, 3},  {DVD_STATE_FATAL_ERROR, 4}, {DVD_STATE_END, 5},
        {DVD_STATE_COVER_CLOSED, 5}, {DVD_STATE_MOTOR_STOPPED, 5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.drive);
        DVDHostSetDriveStatus(row.drive);
        for (int status = -1; status <= 6; ++status)
            EXPECT_EQ(Drive(status), status == row.status ? 1.0f : 0.0f) << status;
        s_bResetDisabled = false;
    }
    // A busy drive keeps the status found before.
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(Drive(2), 1.0f);
    DVDHostSetDriveStatus(DVD_STATE_BUSY);
    EXPECT_EQ(Drive(2), 1.0f);
    DVDHostSetDriveStatus(DVD_STATE_END);
    EXPECT_EQ(Drive(2), 0.0f) << "asked anew";
    EXPECT_EQ(Drive(6), 0.0f);
}

// A constant that is loaded gives its number; an empty handle, one whose
// constant is gone and one that names another kind of object give 0.0.
// The constant comes from the pool's operator new and goes through the
// class's destroying delete, which hands it back to that pool; GCC at -O3,
// inlining the destructor, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
TEST_F(DriveConstantValues, ConstantReadsOnlyALiveConstant)
{
    class TestConstant : public gcConstant
    {
    public:
        explicit TestConstant(cBase* owner = nullptr) : gcConstant(owner) {}
        void Set(float value) { m_fValue = value; }
    };
    auto* constant = cPoolNew<TestConstant>(world.scene.Pool(), nullptr);
    ASSERT_NE(constant, nullptr);
    ASSERT_TRUE(cManager::Add(constant));
    constant->Set(-2.5f);
    auto* node = Node<gcValConstant>();
    EXPECT_EQ(node->Evaluate(), 0.0f) << "no constant";
    node->SetConstant(cHandleT<gcConstant>(constant));
    EXPECT_EQ(node->Evaluate(), -2.5f);

    // Another kind of object under the handle.
    gcEntity& walker = world.Walker();
    node->SetConstant(cHandleT<gcConstant>(cHandle(&walker)));
    EXPECT_EQ(node->Evaluate(), 0.0f);

    node->SetConstant(cHandleT<gcConstant>(constant));
    delete constant;
    EXPECT_EQ(node->Evaluate(), 0.0f) << "stale";
}
#pragma GCC diagnostic pop

// Version 1 only for all three: the fields as stored; another version is
// refused and leaves the defaults. Copies take the fields.
TEST_F(DriveConstantValues, StoredFormsAndCopies)
{
    bool ok = false;
    auto* biped = Stored<BipedVar>([](W& w) { ValueWriter::BipedControllerVariableNode(w, FirstObject(), 17); }, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(biped->GetSelector(), 17);
    auto* drive = Stored<gcValDriveStatus>([](W& w) { ValueWriter::DriveStatusNode(w, 2); }, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(drive->GetStatus(), 2);
    auto* constant =
        Stored<gcValConstant>([](W& w) { ValueWriter::ConstantNode(w, [](W& out) { RefWriter::Handle(out, {}); }); },
                              &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(constant->GetConstant().IsEmpty());

    for (const uint32_t version : {0u, 2u})
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(Stored<BipedVar>([=](W& w) { ValueWriter::BipedControllerVariableNode(w, FirstObject(), 17, version); },
                                &ok)
                      ->GetSelector(),
                  BipedVar::kFalling);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Stored<gcValDriveStatus>([=](W& w) { ValueWriter::DriveStatusNode(w, 2, version); }, &ok)->GetStatus(),
                  5);
        EXPECT_FALSE(ok);
        Stored<gcValConstant>(
            [=](W& w) { ValueWriter::ConstantNode(w, [](W& out) { RefWriter::Handle(out, {}); }, version); }, &ok);
        EXPECT_FALSE(ok);
    }

    auto* bipedCopy = Node<BipedVar>();
    bipedCopy->AssignCopy(biped);
    EXPECT_EQ(bipedCopy->GetSelector(), 17);
    auto* driveCopy = Node<gcValDriveStatus>();
    driveCopy->AssignCopy(drive);
    EXPECT_EQ(driveCopy->GetStatus(), 2);
    auto* named = Node<gcValConstant>();
    named->SetConstant(cHandleT<gcConstant>(cHandle::FromValue(0x12345)));
    auto* constantCopy = Node<gcValConstant>();
    constantCopy->AssignCopy(named);
    EXPECT_EQ(constantCopy->GetConstant().GetValue(), 0x12345u) << "the handle word as it is";
}
} // namespace
