// The particle-system controller: its attractor target, birth-rate changes
// and spawn requests handed over once, the velocity source chosen when the
// system is hung and fed every update, and the target group.
#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcParticleSystemController.h"
#include "tests/game/entity/SubGeomKindFixture.h"

#include <gtest/gtest.h>

namespace
{
class ParticleSystemControllerTest : public SubGeomKindFixture
{
protected:
    gcParticleSystemController* For(gcEntity* entity, eDynamicGeom* geom)
    {
        // All controllers made here share the one m_config. Either the entity or the geom may be
        // null, and the tests use both cases.
        return ControllerFor<gcParticleSystemController>(entity, &m_config, geom);
    }
    ePoint* PointAt(const mVec3& position)
    {
        ePoint* point = Make<ePoint>("Point");
        point->m_frame.position = position;
        point->AddFlags(cObject::kFlagLoaded);
        return point;
    }
    static void Place(gcEntity* entity, const mVec3& position)
    {
        // Starts from the identity, so this replaces the model's whole transform and not just its
        // position.
        mOCS frame = mOCS::Identity();
        frame.position = position;
        entity->GetModel()->SetLocalToWorld(frame);
    }

    gcParticleSystemConfig m_config;
};

TEST_F(ParticleSystemControllerTest, TheAttractorFollowsAnEntityNodeOrAPoint)
{
    // A world-space system at the origin keeps world points as they are.
    TestParticleTemplate particles;
    eParticleSystem system;
    system.SetTemplatePointer(&particles);
    gcEntity* owner = ModelEntity("Owner");
    gcParticleSystemController* controller = For(owner, &system);
    // A new controller already counts as aimed at an entity node, with node -1 and no entity set
    // here. A birth rate of -1 is likewise its value before any request.
    EXPECT_EQ(controller->GetTarget().m_nKind, gcSubGeomTarget::kEntityNode);
    EXPECT_EQ(controller->GetTarget().m_nNode, -1);
    EXPECT_EQ(controller->GetBirthRate(), -1.0f);

    gcEntity* target = ModelEntity("Target");
    Place(target, mVec3(1.0f, 2.0f, 3.0f));
    // The name matches no node the test relies on, and the attractor is expected at the entity's
    // own position, (1, 2, 3).
    controller->SetTarget(cHandleT<gcEntity>(target), cName("nowhere"));
    controller->Update(20);
    EXPECT_EQ(system.GetAttractor(), mVec3(1.0f, 2.0f, 3.0f));

    ePoint* point = PointAt(mVec3(-4.0f, 5.0f, 6.0f));
    // Aiming at a point also has to clear the entity handle, since the target keeps one field for
    // each kind and only one of them may be in use.
    controller->SetTarget(cHandleT<ePoint>(point));
    EXPECT_EQ(controller->GetTarget().m_nKind, gcSubGeomTarget::kPoint);
    EXPECT_TRUE(controller->GetTarget().m_entity.IsEmpty());
    controller->Update(20);
    EXPECT_EQ(system.GetAttractor(), mVec3(-4.0f, 5.0f, 6.0f));

    // A target entity that is gone keeps its handle with node -1, and the
    // attractor stays where it was.
    const cHandleT<gcEntity> gone(target);
    Remove(target);
    controller->SetTarget(gone, cName("head"));
    EXPECT_EQ(controller->GetTarget().m_nKind, gcSubGeomTarget::kEntityNode);
    EXPECT_EQ(controller->GetTarget().m_entity, gone);
    EXPECT_EQ(controller->GetTarget().m_nNode, -1);
    EXPECT_TRUE(controller->GetTarget().m_point.IsEmpty());
    controller->Update(20);
    EXPECT_EQ(system.GetAttractor(), mVec3(-4.0f, 5.0f, 6.0f));
}

TEST_F(ParticleSystemControllerTest, BirthRatesAndSpawnsAreHandedOverOnce)
{
    // The bin supplies the particles and has to be set up before the spawn requests below. It is
    // shut down again at the end of that part.
    ASSERT_TRUE(eParticleBin::InitializeCapacities(16, 0, 0));
    TestParticleTemplate particles;
    // At a rate of 0 the system emits nothing by itself, so every particle counted later comes
    // from a spawn request.
    particles.m_settings.m_fRate = 0.0f;
    eParticleSystem system;
    system.SetTemplatePointer(&particles);
    system.Reset(nullptr, true);
    gcParticleSystemController* controller = For(nullptr, &system);

    controller->SetBirthRate(5.0f);
    EXPECT_TRUE(controller->IsBirthRateChanged());
    controller->Update(20);
    EXPECT_EQ(system.GetRateOverride(), 5.0f);
    EXPECT_FALSE(controller->IsBirthRateChanged());

    // The same rate again is not sent again.
    system.SetBirthRate(9.0f);
    // The 9 set directly on the system acts as a witness. If the controller handed over its
    // unchanged 5 again, the override would fall back from 9 to 5.
    controller->SetBirthRate(5.0f);
    EXPECT_FALSE(controller->IsBirthRateChanged());
    controller->Update(20);
    EXPECT_EQ(system.GetRateOverride(), 9.0f);

    // A change set twice before an update is still handed over.
    controller->SetBirthRate(7.0f);
    // The second call sees the value it already holds. It must not clear the change that the first
    // call left waiting.
    controller->SetBirthRate(7.0f);
    controller->Update(20);
    EXPECT_EQ(system.GetRateOverride(), 7.0f);

    // Two requests between updates spawn one particle (the system is
    // updated with its controller: back at the template's rate of 0, it
    // emits nothing itself).
    system.Reset(nullptr, true);
    controller->RequestSpawn();
    controller->RequestSpawn();
    controller->Update(20);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 1);
    EXPECT_FALSE(controller->IsSpawnRequested());
    // The request was used up by the update before, so a further update leaves the count at 1.
    controller->Update(20);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 1);
    // The system still holds the spawned particle. It is reset first, while the bin that supplied
    // the particle still exists.
    system.Reset(nullptr, true);
    eParticleBin::Uninitialize();

    // Without its system nothing is handed over (and nothing breaks).
    gcParticleSystemController* bare = For(nullptr, nullptr);
    bare->SetBirthRate(3.0f);
    bare->RequestSpawn();
    bare->Update(20);
    // The change is still marked as waiting, because the mark is cleared by handing the rate over
    // and here there is no system to take it.
    EXPECT_TRUE(bare->IsBirthRateChanged());
}

// Hanging the system picks the nearest entity, from the owner up, that a
// primary controller moves, when the config asks for inherited velocity.
TEST_F(ParticleSystemControllerTest, TheVelocitySourceIsTheNearestMovedAncestor)
{
    auto* particles = Make<TestParticleTemplate>("Particles");
    // Builds a template with one particle config, inserted at index 0, and an entity from it.
    // inherit is a percentage, and moved adds a controller template and makes its controller the
    // primary one.
    auto entityWithParticles = [&](const std::string& name, float inherit, bool moved) {
        gcEntityTemplate* t = Make<gcEntityTemplate>(name + " template");
        t->SetGeomTemplate(Make<TestEntityModelTemplate>(name + " model"));
        auto* config = static_cast<gcParticleSystemConfig*>(gcParticleSystemConfig::New(Pool(), t));
        config->SetGeomTemplate(cHandleT<eGeomTemplate>(particles));
        config->SetHasController(true);
        config->SetParticleScale(2.0f);
        config->SetInheritVelocity(inherit);
        t->GetSubGeomConfigs().InsertAt(0, config);
        // The controller template must be in place before the entity is made below, or
        // SetPrimaryController(0) would have no controller to name.
        if (moved)
            t->GetControllerTemplates().InsertAt(
                0, static_cast<gcEntityControllerTemplate*>(TestEntityControllerTemplate::New(Pool(), t)));
        gcEntity* entity = EntityOf(t);
        if (moved)
            entity->SetPrimaryController(0);
        return entity;
    };
    gcEntity* grandparent = entityWithParticles("Grandparent", 0.0f, true);
    gcEntity* parent = entityWithParticles("Parent", 0.0f, false);
    gcEntity* child = entityWithParticles("Child", 50.0f, false);
    parent->AttachToParent(grandparent, -1, mOCS::Identity(), false);
    child->AttachToParent(parent, -1, mOCS::Identity(), false);

    // The parents are linked first because the velocity source is chosen at this moment. Hung
    // earlier, the system would find no moved ancestor.
    child->AttachSubGeom(0);
    auto* system = dcast<eParticleSystem*>(child->GetSubGeom(0));
    auto* controller = static_cast<gcParticleSystemController*>(child->GetSubGeomController(0));
    ASSERT_NE(system, nullptr);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(system->IsExactlyA(eParticleSystem::Type()));
    EXPECT_EQ(system->GetParticleScale(), 2.0f);
    // The config's 50 arrives as a factor of 0.5.
    EXPECT_EQ(system->GetInheritFactor(), 0.5f);
    // The search passes over the child and the parent, which have no primary controller, and stops
    // at the grandparent.
    EXPECT_EQ(controller->GetVelocitySource().Get(), grandparent);

    grandparent->SetVelocity(mVec3(0.0f, 3.0f, 0.0f));
    // The source's velocity is read during the update, so a speed set after the system was hung
    // still reaches it.
    controller->Update(20);
    EXPECT_EQ(system->GetParentVelocity(), mVec3(0.0f, 3.0f, 0.0f));

    // No inherited velocity asked for, or no moved ancestor: factor 0 and
    // no source.
    parent->AttachSubGeom(0);
    // The parent does have a moved ancestor but asks for 0 percent. The orphan below asks for 50
    // percent and has no moved ancestor. Each case fails just one of the two conditions.
    EXPECT_EQ(static_cast<eParticleSystem*>(parent->GetSubGeom(0))->GetInheritFactor(), 0.0f);
    EXPECT_TRUE(static_cast<gcParticleSystemController*>(parent->GetSubGeomController(0))->GetVelocitySource().IsEmpty());
    gcEntity* orphan = entityWithParticles("Orphan", 50.0f, false);
    orphan->AttachSubGeom(0);
    EXPECT_EQ(static_cast<eParticleSystem*>(orphan->GetSubGeom(0))->GetInheritFactor(), 0.0f);
    EXPECT_TRUE(static_cast<gcParticleSystemController*>(orphan->GetSubGeomController(0))->GetVelocitySource().IsEmpty());
}

// A trail hung on an entity is seeded with its first point.
TEST_F(ParticleSystemControllerTest, AHungTrailIsSeededOnce)
{
    gcEntityTemplate* t = Make<gcEntityTemplate>("Trail template");
    t->SetGeomTemplate(Make<TestEntityModelTemplate>("Trail model"));
    auto* config = static_cast<gcGeomTrailConfig*>(gcGeomTrailConfig::New(Pool(), t));
    config->SetGeomTemplate(cHandleT<eGeomTemplate>(Make<TestTrailTemplate>("Trail")));
    t->GetSubGeomConfigs().InsertAt(0, config);
    gcEntity* entity = EntityOf(t);
    auto* trail = dcast<eGeomTrail*>(entity->GetSubGeom(0));
    ASSERT_NE(trail, nullptr);
    ASSERT_TRUE(trail->IsExactlyA(eGeomTrail::Type()));
    // The trail already exists before it is hung and has no points, so the single point counted
    // afterwards comes from the attachment.
    EXPECT_EQ(trail->GetAddCount(), 0);
    entity->AttachSubGeom(0);
    EXPECT_EQ(trail->GetAddCount(), 1);
    EXPECT_EQ(trail->GetParent(), entity->GetModel());
}

TEST_F(ParticleSystemControllerTest, TheTargetGroupRoundTripsAndRefusesOtherKinds)
{
    eParticleSystem system;
    // Both controllers may share one system, as this test compares only what the controllers
    // themselves hold.
    gcParticleSystemController* writer = For(nullptr, &system);
    gcParticleSystemController* reader = For(nullptr, &system);
    gcEntity* target = ModelEntity("Target");
    ePoint* point = PointAt(mVec3(1.0f, 1.0f, 1.0f));

    writer->SetTarget(cHandleT<gcEntity>(target), cName("x"));
    // The node is set directly to a value the reader could not have worked out from the name "x",
    // so finding 5 there proves that it came through the stream.
    writer->GetTarget().m_nNode = 5;
    writer->SetBirthRate(4.0f);
    ASSERT_TRUE(Restore(*reader, Saved(*writer)));
    EXPECT_EQ(reader->GetTarget().m_nKind, gcSubGeomTarget::kEntityNode);
    EXPECT_EQ(reader->GetTarget().m_nNode, 5);
    EXPECT_EQ(reader->GetTarget().m_entity.Get(), target);
    EXPECT_EQ(reader->GetBirthRate(), -1.0f) << "the birth rate is not replicated";

    writer->SetTarget(cHandleT<ePoint>(point));
    ASSERT_TRUE(Restore(*reader, Saved(*writer)));
    EXPECT_EQ(reader->GetTarget().m_nKind, gcSubGeomTarget::kPoint);
    EXPECT_EQ(reader->GetTarget().m_point.Get(), point);

    // A kind of 2 fails the group: nothing changes, and the stream is not
    // read further.
    const auto kindTwo = FadeThen(*writer, [&](cOutStream& out) {
        // FadeThen puts the writer's fade data in front, so the reader gets as far as the target
        // group before it meets this kind. A valid point handle follows, which must not be taken.
        out.Write(2u, gcSubGeomTarget::kKindBits, true);
        out.Write(static_cast<const cHandle&>(cHandleT<ePoint>(point)));
    });
    // The reader is aimed at the entity first. If any part of the refused group were applied, the
    // point would show up in its place.
    reader->SetTarget(cHandleT<gcEntity>(target), cName("x"));
    EXPECT_FALSE(Restore(*reader, kindTwo));
    EXPECT_EQ(reader->GetTarget().m_nKind, gcSubGeomTarget::kEntityNode);
    EXPECT_EQ(reader->GetTarget().m_entity.Get(), target);

    // A point reference naming an entity resolves to nothing.
    const auto wrongClass = FadeThen(*writer, [&](cOutStream& out) {
        out.Write(static_cast<unsigned>(gcSubGeomTarget::kPoint), gcSubGeomTarget::kKindBits, true);
        out.Write(static_cast<const cHandle&>(cHandleT<gcEntity>(target)));
    });
    // The kind is valid here, so the group as a whole is accepted. Only the handle is dropped,
    // which leaves a point target with no point.
    EXPECT_TRUE(Restore(*reader, wrongClass));
    EXPECT_EQ(reader->GetTarget().m_nKind, gcSubGeomTarget::kPoint);
    EXPECT_TRUE(reader->GetTarget().m_point.IsEmpty());
}
} // namespace
