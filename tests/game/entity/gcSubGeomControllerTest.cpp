// Sub-geometry controllers: which controller a config gets and when the one
// in a slot is kept, the opacity fade and its replication, and copies.
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/config/eConfigBase.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcGeomCurveController.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcGeomTrailController.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcLightController.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcParticleSystemController.h"
#include "game/entity/gcDynamicModelController.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/RecordingGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace
{
// Puts controllers into a slot through the create-and-reset call, sets fades on them and reads the
// result back from a recording geometry. The fixture pins the global update step to 20 ticks, and
// since SetFade derives its step from that number, the expected values can be worked out by hand.
// Controllers from Make stay alive until TearDown, after the geometries and configs a test holds
// as locals are gone, so deleting a controller must not depend on either. Replication is checked
// by writing one controller into a small buffer and reading that into a second one.
class SubGeomControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The update step is a static shared with the other tests of the program, so the old value
        // is kept for TearDown to put back. With 20, a fade of 600 ticks takes 600 / 20 = 30
        // updates.
        m_savedUpdateTime = eConfigBase::s_updateTime;
        eConfigBase::s_updateTime = cTimeValue(20);
    }
    void TearDown() override
    {
        // This runs while m_pool still exists, because the fixture's members are destroyed only
        // after TearDown.
        for (gcSubGeomController* controller : m_controllers)
            delete controller;
        eConfigBase::s_updateTime = m_savedUpdateTime;
    }

    // A controller made for config and geom through the slot rule.
    gcSubGeomController* Make(const gcEntityGeomConfig* config, eDynamicGeom* geom)
    {
        // Starting from an empty slot leaves nothing to keep, so two calls with the same config
        // and geometry still give two controllers.
        gcSubGeomController* slot = nullptr;
        gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, config, geom, &slot);
        // Null is a valid result, for a missing config or one without a controller, and goes back
        // to the caller unrecorded.
        if (slot)
            m_controllers.push_back(slot);
        return slot;
    }
    // A settled geometry: no update pending.
    static void Settle(RecordingGeom& geom)
    {
        // The update clears what a new geometry has pending. The counter is reset afterwards, so a
        // test counts just the updates its own fades cause.
        geom.Update(cTimeValue(0), cTimeValue(0));
        geom.updates = 0;
    }

    // Writes the fade group of controller in mode; the bit count.
    static int Write(gcSubGeomController& controller, uint32_t mode, uint8_t* buffer, int bytes)
    {
        cOutStream out(buffer, bytes);
        // The mode decides what Replicate does with the stream: kMemCardWrite writes the group,
        // while kReset declines it and leaves the offset at 0.
        gcReplicationVisitor visitor(mode, &out);
        controller.Replicate(&visitor);
        EXPECT_FALSE(out.HasBufferOverflowed());
        return out.GetCurrentOffset();
    }
    static void Read(gcSubGeomController& controller, uint32_t mode, const uint8_t* buffer, int bytes)
    {
        // The length is in bytes and covers the whole buffer, not the bit count that Write
        // returns.
        cInStream in(buffer, bytes);
        gcReplicationVisitor visitor(mode, &in);
        controller.Replicate(&visitor);
    }

    cDynamicMemPool m_pool{"sub-geometry controllers", 256 * 1024, 0};
    // Owned by the fixture: a test must not delete what Make returned, or TearDown would delete it
    // a second time. Controllers a test creates through its own slot are not listed here.
    std::vector<gcSubGeomController*> m_controllers;
    cTimeValue m_savedUpdateTime;
};

// Walks a table of configs and tries each with the flag as constructed, then off, then on. The
// controller type is a property of the config's class and is reported whatever the flag says,
// while creation needs both a type and the flag.
TEST_F(SubGeomControllerTest, EachConfigKindGetsItsControllerOnlyWhenControllable)
{
    RecordingGeom geom;
    gcEntityGeomConfig generic;
    gcDynamicModelConfig model;
    gcLightConfig light;
    gcGeomTrailConfig trail;
    gcGeomCurveConfig curve;
    gcParticleSystemConfig particles;
    const struct
    {
        gcEntityGeomConfig* config;
        // Null stands for a config class that has no controller type.
        const cType* controller;
    } rows[] = {
        {&generic, nullptr},
        {&model, gcDynamicModelController::Type()},
        {&light, gcLightController::Type()},
        {&trail, gcGeomTrailController::Type()},
        {&curve, gcGeomCurveController::Type()},
        {&particles, gcParticleSystemController::Type()},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.config->GetType()->GetClassName());
        EXPECT_EQ(row.config->GetControllerType(), row.controller);
        // A new curve config is controllable; the others are not.
        EXPECT_EQ(row.config->HasController(), row.config == &curve);
        // Switched off explicitly because the curve config starts with the flag on.
        row.config->SetHasController(false);
        EXPECT_EQ(Make(row.config, &geom), nullptr) << "not controllable";
        row.config->SetHasController(true);
        gcSubGeomController* controller = Make(row.config, &geom);
        // The generic config stays without a controller even with the flag on. The checks below
        // would dereference null, so the row ends here.
        if (!row.controller)
        {
            EXPECT_EQ(controller, nullptr);
            continue;
        }
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->IsExactlyA(row.controller));
        EXPECT_EQ(controller->GetConfig(), row.config);
        EXPECT_EQ(controller->GetGeom(), &geom);
        // A new controller is opaque and idle: value and target 1, step 0.
        EXPECT_EQ(controller->GetFade(), 1.0f);
        EXPECT_EQ(controller->GetFadeTarget(), 1.0f);
        EXPECT_EQ(controller->GetFadeStep(), 0.0f);
    }
}

// Passes one slot through a chain of calls, which Make cannot do because it starts from an empty
// slot. The order matters, as each call depends on what the previous one left in the slot.
TEST_F(SubGeomControllerTest, TheSlotKeepsItsControllerUntilConfigOrGeometryChange)
{
    RecordingGeom geom;
    RecordingGeom otherGeom;
    gcGeomTrailConfig config;
    config.SetHasController(true);
    gcGeomTrailConfig otherConfig;
    otherConfig.SetHasController(true);

    gcSubGeomController* slot = nullptr;
    gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, &config, &geom, &slot);
    ASSERT_NE(slot, nullptr);
    // Kept for comparing identity. The fade of 0.25 is a second mark: a new controller would show
    // 1, even if it were placed at the same address.
    const gcSubGeomController* first = slot;
    slot->SetFade(0.25f, cTimeValue(0));

    // Unchanged: the same object, its fade kept.
    gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, &config, &geom, &slot);
    EXPECT_EQ(slot, first);
    EXPECT_EQ(slot->GetFade(), 0.25f);

    // Another geometry, then another config: a fresh controller bound to them.
    gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, &config, &otherGeom, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetGeom(), &otherGeom);
    // The fade is back at 1, so this is a new controller and not the old one bound to another
    // geometry.
    EXPECT_EQ(slot->GetFade(), 1.0f);
    gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, &otherConfig, &otherGeom, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetConfig(), &otherConfig);

    // A config that is no longer controllable, or none at all, empties it.
    otherConfig.SetHasController(false);
    gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, &otherConfig, &geom, &slot);
    EXPECT_EQ(slot, nullptr);
    // The slot is filled again so that the call with a null config has a controller to remove.
    gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, &config, &geom, &slot);
    ASSERT_NE(slot, nullptr);
    gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, nullptr, &geom, &slot);
    EXPECT_EQ(slot, nullptr);
}

// Counts the updates of a fade from 1 to 0, then runs one whose time is not a multiple of the
// update step. The exact comparisons hold because the last step is clamped to the target instead
// of passing it.
TEST_F(SubGeomControllerTest, AFadeLandsExactlyOnItsTargetAndStops)
{
    RecordingGeom geom;
    Settle(geom);
    gcGeomTrailConfig config;
    config.SetHasController(true);
    gcSubGeomController* controller = Make(&config, &geom);
    ASSERT_NE(controller, nullptr);

    // One second at 20 ticks per update: 30 updates of -1/30.
    controller->SetFade(0.0f, cTimeValue(600));
    // The distance over the number of updates: (0 - 1) / (600 / 20) = -1/30. SetFade stores target
    // and step but leaves the value alone.
    EXPECT_FLOAT_EQ(controller->GetFadeStep(), -1.0f / 30.0f);
    EXPECT_EQ(controller->GetFade(), 1.0f) << "the fade starts at the next update";
    int landedAt = 0;
    // Forty rounds go past the landing, so the loop also covers updates in which nothing is left
    // to fade.
    for (int update = 1; update <= 40; ++update)
    {
        // 7 differs from the configured 20 on purpose: the fade moves by one step per call,
        // whatever time is passed, and the 7 only reaches the geometry.
        controller->Update(cTimeValue(7));
        EXPECT_EQ(geom.GetOpacity(), controller->GetFade());
        if (!landedAt && controller->GetFadeStep() == 0.0f)
            landedAt = update;
    }
    // 1/30 has no exact float form. Thirty steps may leave a tiny rest above 0, which then takes
    // one more update to clear.
    EXPECT_TRUE(landedAt == 30 || landedAt == 31) << landedAt;
    EXPECT_EQ(controller->GetFade(), 0.0f);
    EXPECT_EQ(geom.GetOpacity(), 0.0f);
    // The geometry was updated while its opacity changed, with the step as
    // both times, and not again once it had nothing pending.
    EXPECT_EQ(geom.updates, landedAt);
    EXPECT_NE(geom.flagsAtUpdate & eDynamicGeom::kUpdateOpacity, 0u);
    EXPECT_EQ(geom.lastStep, 7);
    EXPECT_EQ(geom.lastTime, 7);

    // Upwards too, by whatever step the time gives.
    controller->SetFade(1.0f, cTimeValue(90));
    // 90 / 20 = 4.5 updates, so the step is about 0.222. Four updates reach about 0.889, and the
    // fifth would give 1.111 and is clamped to 1.
    EXPECT_FLOAT_EQ(controller->GetFadeStep(), 1.0f / 4.5f);
    for (int update = 0; update < 5; ++update)
        controller->Update(cTimeValue(20));
    EXPECT_EQ(controller->GetFade(), 1.0f);
    EXPECT_EQ(controller->GetFadeStep(), 0.0f);
}

// Covers the cases in which a fade is not spread over updates: no time, no update step, and no
// geometry to apply it to.
TEST_F(SubGeomControllerTest, AnImmediateFadeAndAMissingGeometry)
{
    RecordingGeom geom;
    Settle(geom);
    gcLightConfig config;
    config.SetHasController(true);
    gcSubGeomController* controller = Make(&config, &geom);
    ASSERT_NE(controller, nullptr);

    // Time 0 or less: invisible at the next update, no step.
    for (int ticks : {0, -5})
    {
        // Both rounds begin by bringing the geometry back to opaque, since the previous round left
        // it at 0.
        controller->SetFade(1.0f, cTimeValue(0));
        controller->Update(cTimeValue(20));
        controller->SetFade(0.0f, cTimeValue(ticks));
        // The controller takes the new value at once, but the geometry still shows 1 until the
        // next Update hands it over.
        EXPECT_EQ(controller->GetFade(), 0.0f);
        EXPECT_EQ(controller->GetFadeStep(), 0.0f);
        EXPECT_EQ(geom.GetOpacity(), 1.0f);
        controller->Update(cTimeValue(20));
        EXPECT_EQ(geom.GetOpacity(), 0.0f);
    }

    // Without a configured update step the fade cannot be spread: immediate.
    eConfigBase::s_updateTime = cTimeValue(0);
    controller->SetFade(0.5f, cTimeValue(600));
    EXPECT_EQ(controller->GetFade(), 0.5f);
    EXPECT_EQ(controller->GetFadeStep(), 0.0f);
    // Put back before the next case, whose expected step of -1/30 relies on 20.
    eConfigBase::s_updateTime = cTimeValue(20);

    // No geometry: Update changes nothing, not even the fade.
    gcSubGeomController* bare = Make(&config, nullptr);
    ASSERT_NE(bare, nullptr);
    bare->SetFade(0.0f, cTimeValue(600));
    bare->Update(cTimeValue(20));
    EXPECT_EQ(bare->GetFade(), 1.0f);
    EXPECT_FLOAT_EQ(bare->GetFadeStep(), -1.0f / 30.0f);
}

// Uses a source that is destroyed right after the copy, so a config or geometry pointer taken over
// from it would be dangling when the copy is updated. Fade and target are plain state and do move
// across.
TEST_F(SubGeomControllerTest, ACopyKeepsItsOwnGeometryAndTakesTheFade)
{
    RecordingGeom geom;
    Settle(geom);
    gcGeomCurveConfig config;
    // The cast holds because a curve config yields exactly this controller type. The config needs
    // no flag set, as curve configs start controllable.
    gcGeomCurveController* copy = static_cast<gcGeomCurveController*>(Make(&config, &geom));
    ASSERT_NE(copy, nullptr);
    {
        // The source's entity owns its config and geometry; both go with it.
        auto* sourceGeom = new RecordingGeom();
        auto* sourceConfig = new gcGeomCurveConfig();
        gcSubGeomController* slot = nullptr;
        gcSubGeomController::CreateAndResetInstance(&m_pool, nullptr, sourceConfig, sourceGeom, &slot);
        ASSERT_NE(slot, nullptr);
        auto* source = static_cast<gcGeomCurveController*>(slot);
        source->GetTarget().m_nKind = gcSubGeomTarget::kPoint;
        source->GetTarget().m_nNode = 3;
        source->SetFade(0.0f, cTimeValue(600));
        source->Update(cTimeValue(20));
        copy->AssignCopy(source);
        // The source was created through a local slot and is not in m_controllers, so it is
        // deleted here, ahead of the geometry and config it points to.
        delete source;
        delete sourceGeom;
        delete sourceConfig;
    }
    EXPECT_EQ(copy->GetConfig(), &config);
    EXPECT_EQ(copy->GetGeom(), &geom);
    EXPECT_EQ(copy->GetTarget().m_nKind, gcSubGeomTarget::kPoint);
    EXPECT_EQ(copy->GetTarget().m_nNode, 3);
    // The source ran one update, so the copy starts at 1 - 1/30, about 0.967. With the running
    // step taken over as well, its own next update gives about 0.933.
    EXPECT_FLOAT_EQ(copy->GetFade(), 1.0f - 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(copy->GetFadeStep(), -1.0f / 30.0f);
    copy->Update(cTimeValue(20));
    EXPECT_FLOAT_EQ(geom.GetOpacity(), 1.0f - 2.0f / 30.0f);

    // A particle controller copies its own fields the same way.
    gcParticleSystemConfig particleConfig;
    particleConfig.SetHasController(true);
    auto* particles = static_cast<gcParticleSystemController*>(Make(&particleConfig, &geom));
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->GetBirthRate(), -1.0f);
    EXPECT_EQ(particles->GetTarget().m_nNode, -1);
    // Built directly instead of through a slot, so it was never bound to geom. That the copy still
    // reports geom afterwards shows the binding was not overwritten.
    gcParticleSystemController other;
    other.SetFade(0.5f, cTimeValue(0));
    other.GetTarget().m_nNode = 2;
    particles->AssignCopy(&other);
    EXPECT_EQ(particles->GetGeom(), &geom);
    EXPECT_EQ(particles->GetFade(), 0.5f);
    EXPECT_EQ(particles->GetTarget().m_nNode, 2);
}

// The group holds the step followed by one more number, chosen by whether the step is still
// nonzero after rounding to multiples of 1/1024. Writer and reader must choose alike, so the
// decision has to rest on the rounded step, not the exact one.
TEST_F(SubGeomControllerTest, TheFadeGroupSendsTheTargetOrTheValueTheStepLeaves)
{
    using V = gcReplicationVisitor;
    RecordingGeom geom;
    gcGeomTrailConfig config;
    config.SetHasController(true);
    gcSubGeomController* sender = Make(&config, &geom);
    gcSubGeomController* receiver = Make(&config, &geom);
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(receiver, nullptr);

    const struct
    {
        const char* what;
        // The factor 30 in two of the targets is the number of updates in 600 ticks. It cancels
        // out in SetFade and leaves 0.4/1024 or 0.7/1024 as the step of one update.
        float from, to;
        int ticks;
        bool sendsValue;
    } rows[] = {
        {"fading", 1.0f, 0.0f, 600, false},
        {"idle", 0.75f, 0.75f, 0, true},
        // 0.4/1024 per update goes out as 0: the value follows.
        {"step below the stream's resolution", 1.0f, 1.0f - 0.4f / 1024.0f * 30.0f, 600, true},
        // 0.7/1024 goes out as 1/1024: the target follows, as the receiver
        // reads a step that is not 0.
        {"step rounded up by the stream", 1.0f, 1.0f - 0.7f / 1024.0f * 30.0f, 600, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The first call jumps to the start value, the second begins the fade, and the update
        // moves it one step, so in the fading row the current value differs from both ends.
        sender->SetFade(row.from, cTimeValue(0));
        sender->SetFade(row.to, cTimeValue(row.ticks));
        sender->Update(cTimeValue(20));
        // Clears the step left by the previous row and sets a value that no row sends, so an
        // untouched field can be told from a received one.
        receiver->SetFade(0.25f, cTimeValue(0));

        uint8_t buffer[16] = {};
        const int bits = Write(*sender, V::kMemCardWrite, buffer, sizeof(buffer));
        EXPECT_GT(bits, 1);
        Read(*receiver, V::kMemCardRead, buffer, sizeof(buffer));
        // Rounding to the nearest 1/1024 is off by at most half of that: 0.4/1024 arrives as 0, an
        // error of 0.4/1024, and 0.7/1024 as 1/1024, an error of 0.3/1024.
        EXPECT_NEAR(receiver->GetFadeStep(), sender->GetFadeStep(), 0.5f / 1024.0f);
        if (row.sendsValue)
        {
            EXPECT_EQ(receiver->GetFadeStep(), 0.0f);
            EXPECT_NEAR(receiver->GetFade(), sender->GetFade(), 0.5f / 1024.0f);
            EXPECT_EQ(receiver->GetFadeTarget(), 0.25f) << "the target is not sent";
            // The receiver holds the value.
            const float held = receiver->GetFade();
            // The receiver's old target is still 0.25, but with a step of 0 an update must not
            // pull the value towards it.
            receiver->Update(cTimeValue(20));
            EXPECT_EQ(receiver->GetFade(), held);
        }
        else
        {
            EXPECT_NE(receiver->GetFadeStep(), 0.0f);
            EXPECT_NEAR(receiver->GetFadeTarget(), row.to, 0.5f / 1024.0f);
            EXPECT_EQ(receiver->GetFade(), 0.25f) << "the value moves from where it is";
        }
    }

    // A declined group: nothing is written, nothing read changes the fade.
    sender->SetFade(0.0f, cTimeValue(600));
    uint8_t buffer[16] = {};
    // The sender has a fade running, so there would be something to send: the 0 comes from the
    // mode alone.
    EXPECT_EQ(Write(*sender, V::kReset, buffer, sizeof(buffer)), 0);
    receiver->SetFade(0.25f, cTimeValue(0));
    // A zero byte reads as a group that is not there.
    const uint8_t absent[1] = {0};
    Read(*receiver, V::kMemCardRead, absent, sizeof(absent));
    EXPECT_EQ(receiver->GetFade(), 0.25f);
    EXPECT_EQ(receiver->GetFadeTarget(), 0.25f);
    EXPECT_EQ(receiver->GetFadeStep(), 0.0f);
}

// The seeds of fuzz_entity_records for the fade group (kind 1): a running
// fade and an idle one as save data (visitor 2), and a running fade as a
// network update (visitor 0). Run with GAME_UPDATE_CORPUS=1 to (re)write.
TEST_F(SubGeomControllerTest, FadeGroupsAreRecordFuzzSeeds)
{
    using V = gcReplicationVisitor;
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    RecordingGeom geom;
    gcGeomTrailConfig config;
    config.SetHasController(true);
    gcSubGeomController* controller = Make(&config, &geom);
    ASSERT_NE(controller, nullptr);
    const struct
    {
        const char* name;
        // Stored as the first byte of the seed, ahead of the stream. It has to fit the mode beside
        // it, which decides the form of the stream.
        uint8_t visitorKind;
        uint32_t mode;
        float to;
        int ticks;
    } seeds[] = {
        {"fade_running_save", 2, V::kMemCardWrite, 0.0f, 600},
        {"fade_idle_save", 2, V::kMemCardWrite, 0.5f, 0},
        {"fade_running_update", 0, V::kUpdateWrite, 0.25f, 300},
    };
    for (const auto& seed : seeds)
    {
        // Resets the fade left by the previous seed. After one update the running ones are
        // partway: for 300 ticks the step is -0.75 / 15 = -0.05 and the value 0.95.
        controller->SetFade(1.0f, cTimeValue(0));
        controller->SetFade(seed.to, cTimeValue(seed.ticks));
        controller->Update(cTimeValue(20));
        uint8_t buffer[16] = {};
        cOutStream out(buffer, sizeof(buffer));
        gcReplicationVisitor visitor(seed.mode, &out);
        visitor.SetNetConnection(0);
        controller->Replicate(&visitor);
        ASSERT_FALSE(out.HasBufferOverflowed());
        ASSERT_GT(out.GetCurrentOffset(), 0) << seed.name;
        // Sized by the bytes written plus one for the visitor kind, so the unused rest of the
        // buffer stays out of the seed.
        std::vector<uint8_t> bytes(1 + static_cast<size_t>(out.NumBytesWritten()));
        bytes[0] = seed.visitorKind;
        std::copy(buffer, buffer + out.NumBytesWritten(), bytes.begin() + 1);
        CheckOrWriteSeed(corpus / "fuzz_entity_records" / seed.name, SelectorSeed(1, bytes));
    }
}

// The controllers of a real entity: a copy taken from one keeps the fade and
// its own geometry after that entity, with its sub-geometries, is gone.
class SubGeomEntityTest : public EntityFixture
{
};

TEST_F(SubGeomEntityTest, ACopyOutlivesTheEntityItWasTakenFrom)
{
    const cTimeValue savedUpdateTime = eConfigBase::s_updateTime;
    // Set by hand, as this fixture does not derive from the one that pins the update step.
    eConfigBase::s_updateTime = cTimeValue(20);
    gcEntityTemplate* t = Make<gcEntityTemplate>("Lamp");
    gcLightConfig* config = New<gcLightConfig>(t);
    // The model gives the entity a geometry for this config. Without one, Update would leave the
    // source's fade at 1.
    config->SetGeomTemplate(cHandleT<eGeomTemplate>(Make<TestEntityModelTemplate>("Bulb")));
    // Switched on before the entity is made, because light configs start without a controller and
    // index 0 would then be null.
    config->SetHasController(true);
    t->GetSubGeomConfigs().SetSize(1);
    t->GetSubGeomConfigs().Set(0, config);
    gcEntity* entity = EntityOf(t);
    gcSubGeomController* source = entity->GetSubGeomController(0);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->GetGeom(), nullptr);
    source->SetFade(0.0f, cTimeValue(600));
    source->Update(cTimeValue(20));

    RecordingGeom geom;
    gcLightConfig ownConfig;
    ownConfig.SetHasController(true);
    gcSubGeomController* copy = nullptr;
    gcSubGeomController::CreateAndResetInstance(Pool(), nullptr, &ownConfig, &geom, &copy);
    ASSERT_NE(copy, nullptr);
    copy->AssignCopy(source);
    // The source and its geometry go with the entity, so source must not be used from here on.
    Remove(entity);

    EXPECT_EQ(copy->GetGeom(), &geom);
    EXPECT_EQ(copy->GetConfig(), &ownConfig);
    EXPECT_FLOAT_EQ(copy->GetFade(), 1.0f - 1.0f / 30.0f);
    copy->Update(cTimeValue(20));
    EXPECT_FLOAT_EQ(geom.GetOpacity(), 1.0f - 2.0f / 30.0f);
    // Created through a local slot, so the test owns it and deletes it while geom and ownConfig
    // still exist.
    delete copy;
    eConfigBase::s_updateTime = savedUpdateTime;
}
} // namespace
