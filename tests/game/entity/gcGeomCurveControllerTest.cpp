// The beam controller: the beam's end on a point or a movable entity's
// node, the end-state bytes on re-targeting, the cast settings and ignored
// geometry handed to the beam, "OnCollide" on every update with a hit, and
// the target group.
#include "core/cManager.h"
#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eGeomCurveTemplate.h"
#include "engine/world/ePoint.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/script/gcAction.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcGeomCurveController.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/game/entity/SubGeomKindFixture.h"
#include "tests/support/TestStored.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Each run of the event: its two objects, the position it was given and
// the two surface values.
struct Collision
{
    const cBase* self;
    const cBase* hit;
    mVec3 position;
    cEnumerationValue pair[2];
};

class CollideRecordAction : public gcAction
{
    C_REFLECTED_CLASS(CollideRecordAction, gcAction)
public:
    explicit CollideRecordAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        const gcEventParams* params = gcEvent::GetCurParams();
        const gcEventStackData* data = gcEvent::GetCurStackData();
        s_runs.push_back({params->m_pObjects[0],
                          params->m_pObjects[1],
                          params->m_pTransform ? params->m_pTransform->position : mVec3(0.0f, 0.0f, 0.0f),
                          {data->m_enumerations[0], data->m_enumerations[1]}});
        if (s_hook)
            s_hook();
        return 1.0f;
    }
    static inline std::vector<Collision> s_runs;
    // What the script goes on to do, once recorded.
    static inline std::function<void()> s_hook;
};

// A geometry template whose instances are beams, for entities that hang one.
class TestCurveTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(TestCurveTemplate, eDynamicGeomTemplate)
public:
    explicit TestCurveTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    const cType* GetInstanceType() const override { return eGeomCurve::Type(); }
};
} // namespace
C_REFLECTED_TYPE(CollideRecordAction, "Collide Record Action", 0x7E7E0002, &CollideRecordAction::New, nullptr, nullptr,
                 0)
C_REFLECTED_TYPE(TestCurveTemplate, "Test Curve Template", 0x7E7E0004, &TestCurveTemplate::New, nullptr, nullptr, 0)

namespace
{
class GeomCurveControllerTest : public SubGeomKindFixture
{
protected:
    void SetUp() override
    {
        SubGeomKindFixture::SetUp();
        CollideRecordAction::s_runs.clear();
        CollideRecordAction::s_hook = nullptr;
        m_config = New<gcGeomCurveConfig>();
    }
    void TearDown() override
    {
        CollideRecordAction::s_hook = nullptr;
        delete m_config;
        SubGeomKindFixture::TearDown();
    }
    gcGeomCurveController* For(gcEntity* entity, eDynamicGeom* geom)
    {
        return ControllerFor<gcGeomCurveController>(entity, m_config, geom);
    }
    ePoint* PointAt(const mVec3& position)
    {
        ePoint* point = Make<ePoint>("Point");
        point->m_frame.position = position;
        point->AddFlags(cObject::kFlagLoaded);
        return point;
    }
    gcEntity* MovableAt(const std::string& name, const mVec3& position)
    {
        gcEntity* entity = ModelEntity(name);
        entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagMovable);
        mOCS frame = mOCS::Identity();
        frame.position = position;
        entity->GetModel()->SetLocalToWorld(frame);
        return entity;
    }

    gcGeomCurveConfig* m_config = nullptr;
};

TEST_F(GeomCurveControllerTest, TheEndFollowsAPointOrAMovableEntity)
{
    eGeomCurve curve;
    gcGeomCurveController* controller = For(nullptr, &curve);

    controller->SetTarget(cHandleT<ePoint>(PointAt(mVec3(1.0f, 2.0f, 3.0f))));
    controller->Update(20);
    EXPECT_EQ(curve.m_targetFrame.position, mVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(curve.m_bTargetSet, 1);
    EXPECT_EQ(curve.m_bDrawable, 1) << "the beam's own update ran";

    // Re-targeting to an entity clears both bytes until an update finds it.
    gcEntity* target = MovableAt("Target", mVec3(-5.0f, 0.0f, 2.0f));
    controller->SetTarget(cHandleT<gcEntity>(target), cName("none"));
    EXPECT_EQ(curve.m_bTargetSet, 0);
    EXPECT_EQ(curve.m_bDrawable, 0);
    controller->Update(20);
    EXPECT_EQ(curve.m_targetFrame.position, mVec3(-5.0f, 0.0f, 2.0f));
    EXPECT_EQ(curve.m_bTargetSet, 1);

    // An entity that is not movable leaves the end where it was.
    gcEntity* still = ModelEntity("Still");
    controller->SetTarget(cHandleT<gcEntity>(still), cName("none"));
    controller->Update(20);
    EXPECT_EQ(curve.m_targetFrame.position, mVec3(-5.0f, 0.0f, 2.0f));
    EXPECT_EQ(curve.m_bTargetSet, 0);

    // Re-targeting to a point keeps the bytes.
    controller->SetTarget(cHandleT<gcEntity>(target), cName("none"));
    controller->Update(20);
    controller->SetTarget(cHandleT<ePoint>(PointAt(mVec3(0.0f, 9.0f, 0.0f))));
    EXPECT_EQ(curve.m_bTargetSet, 1);
    EXPECT_EQ(curve.m_bDrawable, 1);
}

TEST_F(GeomCurveControllerTest, WithoutCastingThereIsNoCastAndNoEvent)
{
    ScriptBuild::Append(m_config->GetHitEvent().GetActions(), {new (Pool()) CollideRecordAction()});
    m_config->SetCollides(false);
    eGeomCurve curve;
    gcGeomCurveController* controller = For(ModelEntity("Owner"), &curve);
    curve.m_bRayCast = true;
    curve.m_nNumIgnored = 3;
    for (int i = 0; i < 3; ++i)
    {
        curve.m_bHit = true;
        controller->Update(20);
        EXPECT_FALSE(curve.m_bRayCast);
        EXPECT_EQ(curve.m_nRaySubdivisions, 0);
        EXPECT_EQ(curve.m_nCollisionMask, 0u);
        EXPECT_EQ(curve.m_nNumIgnored, 0);
    }
    EXPECT_TRUE(CollideRecordAction::s_runs.empty());
}

TEST_F(GeomCurveControllerTest, AtMostTenIgnoredGeometriesTheTopmostOfEachEntity)
{
    m_config->SetCollides(true);
    m_config->SetCollisionSegments(3);
    m_config->SetCollisionMask(0x12);
    std::vector<gcEntity*> entities;
    cArray<gcDesiredEntityHelper>& list = m_config->GetIgnoredEntities();
    list.SetSize(14);
    for (int i = 0; i < 14; ++i)
    {
        gcDesiredEntityHelper& entry = list[i];
        entry.m_primary = gcDesiredEntityHelper::kExplicit;
        // Two entries name nothing and are passed over.
        if (i == 1 || i == 4)
            continue;
        entities.push_back(ModelEntity("Ignored " + std::to_string(i)));
        entry.m_explicit = entities.back();
    }
    // The first entity's model hangs from another's: its topmost geometry
    // is that one.
    entities[11]->GetModel()->AddChild(entities[0]->GetModel(), -1);

    eGeomCurve curve;
    gcGeomCurveController* controller = For(nullptr, &curve);
    controller->Update(20);
    EXPECT_TRUE(curve.m_bRayCast);
    EXPECT_EQ(curve.m_nRaySubdivisions, 3);
    EXPECT_EQ(curve.m_nCollisionMask, 0x12u);
    ASSERT_EQ(curve.m_nNumIgnored, 10);
    EXPECT_EQ(curve.m_pIgnored[0], entities[11]->GetModel());
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(curve.m_pIgnored[i], entities[i]->GetModel()) << i;
    entities[0]->GetModel()->Detach();
}

// The beam in a collision world: a straight beam template, and the struck
// entity's model filed as a box collider across the beam's way.
class GeomCurveControllerHitTest : public GeomCurveControllerTest
{
protected:
    void SetUp() override
    {
        GeomCurveControllerTest::SetUp();
        ASSERT_TRUE(m_world.StartWorld(m_game.factory, &m_game.pool));
        m_curveTemplate.m_settings.m_nShape = eGeomCurveTemplate::kShapeStraight;
    }
    void TearDown() override
    {
        // The trees let go of the models before the entities go.
        m_world.StopWorld();
        EXPECT_EQ(m_world.worldFailures, 0);
        GeomCurveControllerTest::TearDown();
    }
    // The entity's model as a box of the half extents about centre.
    void Solid(gcEntity* entity, const mVec3& centre, const mVec3& half)
    {
        eDynamicModel& model = *entity->GetModel();
        m_world.worldFailures += cManager::Add(&m_mesh) ? 0 : 1;
        m_modelTemplate.SetMesh(cHandleT<eMesh>(&m_mesh));
        model.SetTemplatePointer(&m_modelTemplate);
        model.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(m_world.masks);
        model.m_currentSurfaceSet = cHandleT<eSurfacePropertySet>(m_world.surfaces);
        m_world.FileModel(model, m_bodies, {{&m_world.Box(half), mOCS(centre, mBasis::Identity())}});
    }
    // The beam at the origin, with its template, for the owner.
    gcGeomCurveController* Beam(gcEntity* owner, eGeomCurve& curve)
    {
        curve.SetTemplatePointer(&m_curveTemplate);
        curve.Reset(nullptr, true);
        curve.SetLocalToParent(mOCS::Identity());
        return For(owner, &curve);
    }

    PooledFactory<cTestGame> m_game{"GeomCurveHits"};
    CollisionQueryWorld m_world;
    eGeomCurveTemplate m_curveTemplate;
    eDynamicMesh m_mesh;
    eDynamicModelTemplate m_modelTemplate;
    std::vector<eRigidBodyState> m_bodies;
};

TEST_F(GeomCurveControllerHitTest, AKeptHitRunsOnCollideOnEveryUpdate)
{
    ScriptBuild::Append(m_config->GetHitEvent().GetActions(), {new (Pool()) CollideRecordAction()});
    m_config->SetCollides(true);
    m_config->SetCollisionSegments(1);
    m_config->SetCollisionMask(0xFFFFFFFFu);
    gcEntity* owner = ModelEntity("Owner");
    gcEntity* struck = ModelEntity("Struck");
    // A wall one unit thick across the beam's way, its near face at x 4.5.
    Solid(struck, mVec3(5.0f, 0.0f, 0.0f), mVec3(0.5f, 10.0f, 10.0f));
    // The pair table gives the beam's surface and the one it hits (neither
    // named here) its default pair's two values.
    cEnumeration* kinds = MakeEnumeration("Kinds", 3);
    ASSERT_EQ(eSurfacePropertyTable::s_pInstance, m_world.table);
    m_world.pairProperties->m_firstIndex = 0;
    m_world.pairProperties->m_secondIndex = 0;
    m_world.pairProperties->m_firstValue = kinds->Get(1);
    m_world.pairProperties->m_secondValue = kinds->Get(2);

    eGeomCurve curve;
    gcGeomCurveController* controller = Beam(owner, curve);
    controller->SetTarget(cHandleT<ePoint>(PointAt(mVec3(10.0f, 0.0f, 0.0f))));
    // The beam casts in its own update, after the controller has looked for
    // a hit: the first update finds the wall, and every later one that
    // still meets it runs the event.
    controller->Update(20);
    ASSERT_TRUE(curve.m_bHit) << "the beam's cast meets the wall";
    EXPECT_TRUE(CollideRecordAction::s_runs.empty());
    for (int i = 0; i < 3; ++i)
    {
        controller->Update(20);
        EXPECT_TRUE(curve.m_bHit) << i;
    }
    ASSERT_EQ(CollideRecordAction::s_runs.size(), 3u);
    for (const Collision& run : CollideRecordAction::s_runs)
    {
        EXPECT_EQ(run.self, owner);
        EXPECT_EQ(run.hit, struck);
        EXPECT_TRUE(run.position.ApproxEqual(mVec3(4.5f, 0.0f, 0.0f), 1e-4f));
        EXPECT_EQ(run.pair[0], kinds->Get(1));
        EXPECT_EQ(run.pair[1], kinds->Get(2));
    }

    // Events switched off run nothing, though the beam still hits.
    const int32_t enabled = gcEvent::s_nEnableEvents;
    gcEvent::s_nEnableEvents = 0;
    controller->Update(20);
    gcEvent::s_nEnableEvents = enabled;
    EXPECT_EQ(CollideRecordAction::s_runs.size(), 3u);

    // A nearer wall that no entity owns: the event runs with no hit entity.
    m_world.AddDynamic({{&m_world.Box(mVec3(0.5f, 10.0f, 10.0f)), mOCS(mVec3(3.0f, 0.0f, 0.0f), mBasis::Identity())}});
    controller->Update(20);
    controller->Update(20);
    ASSERT_EQ(CollideRecordAction::s_runs.size(), 5u);
    EXPECT_EQ(CollideRecordAction::s_runs[3].hit, struck) << "the hit the last update kept";
    EXPECT_EQ(CollideRecordAction::s_runs[4].hit, nullptr);
    EXPECT_TRUE(CollideRecordAction::s_runs[4].position.ApproxEqual(mVec3(2.5f, 0.0f, 0.0f), 1e-4f));

    // Nothing in the way: no hit, no event.
    controller->SetTarget(cHandleT<ePoint>(PointAt(mVec3(-10.0f, 0.0f, 0.0f))));
    controller->Update(20);
    controller->Update(20);
    EXPECT_FALSE(curve.m_bHit);
    EXPECT_EQ(CollideRecordAction::s_runs.size(), 6u) << "only the update that still held the nearer wall's hit";
}

// An "OnCollide" script that resets its owner onto a template without the
// beam (which takes the beam and its controller away), or deletes its owner
// (through the entity's own deletion), while the owner's final update runs
// the beam's: the controller and the entity outlive the script and go when
// it is over (ASan).
TEST_F(GeomCurveControllerTest, AnOnCollideScriptMayResetOrDeleteItsOwner)
{
    gcEntityTemplate* plain = Make<gcEntityTemplate>("Plain");
    for (bool deletes : {false, true})
    {
        SCOPED_TRACE(deletes ? "deletes" : "resets");
        CollideRecordAction::s_runs.clear();
        gcEntityTemplate* t = Make<gcEntityTemplate>("Beamer");
        auto* config = New<gcGeomCurveConfig>(t);
        config->SetGeomTemplate(cHandleT<eGeomTemplate>(Make<TestCurveTemplate>("Beam")));
        config->SetHasController(true);
        config->SetCollides(true);
        ScriptBuild::Append(config->GetHitEvent().GetActions(), {new (Pool()) CollideRecordAction()});
        t->GetSubGeomConfigs().SetSize(1);
        t->GetSubGeomConfigs().Set(0, config);
        gcEntity* owner = EntityOf(t);
        owner->SetEntityFlags(owner->GetEntityFlags() | gcEntity::kFlagMovable);
        ASSERT_NE(owner->GetSubGeomController(0), nullptr);
        auto* curve = dcast<eGeomCurve*>(owner->GetSubGeom(0));
        ASSERT_NE(curve, nullptr);
        curve->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        curve->m_bHit = true;
        const cHandle handle(owner);
        if (deletes)
        {
            // The runtime deletes it from here on.
            std::erase(factory.objects, owner);
            CollideRecordAction::s_hook = [owner] { owner->GetStateInfo().DeleteOwner(); };
        }
        else
        {
            CollideRecordAction::s_hook = [&, owner] {
                owner->SetTemplate(plain);
                owner->Reset(&factory.Pool(), false);
            };
        }
        owner->DirtyUpdateFinalFlag(gcEntity::kFinalSubGeoms);
        owner->UpdateFinal(20);
        CollideRecordAction::s_hook = nullptr;
        EXPECT_EQ(CollideRecordAction::s_runs.size(), 1u);
        if (deletes)
        {
            EXPECT_EQ(handle.Get(), nullptr) << "deleted once its final update was over";
        }
        else
        {
            EXPECT_EQ(owner->GetSubGeomController(0), nullptr);
            EXPECT_EQ(owner->GetNumSubGeoms(), 0);
        }
    }
}

TEST_F(GeomCurveControllerTest, TheTargetGroupRoundTripsWithoutTouchingTheEnd)
{
    eGeomCurve source;
    gcGeomCurveController* writer = For(nullptr, &source);
    eGeomCurve curve;
    gcGeomCurveController* reader = For(nullptr, &curve);
    gcEntity* target = ModelEntity("Target");
    writer->SetTarget(cHandleT<gcEntity>(target), cName("x"));
    writer->GetTarget().m_nNode = -1;
    curve.m_bTargetSet = 1;
    curve.m_bDrawable = 1;
    ASSERT_TRUE(Restore(*reader, Saved(*writer)));
    EXPECT_EQ(reader->GetTarget().m_nKind, gcSubGeomTarget::kEntityNode);
    EXPECT_EQ(reader->GetTarget().m_entity.Get(), target);
    EXPECT_EQ(reader->GetTarget().m_nNode, -1);
    EXPECT_EQ(curve.m_bTargetSet, 1);
    EXPECT_EQ(curve.m_bDrawable, 1);

    ePoint* point = PointAt(mVec3(0.0f, 0.0f, 1.0f));
    writer->SetTarget(cHandleT<ePoint>(point));
    ASSERT_TRUE(Restore(*reader, Saved(*writer)));
    EXPECT_EQ(reader->GetTarget().m_nKind, gcSubGeomTarget::kPoint);
    EXPECT_EQ(reader->GetTarget().m_point.Get(), point);

    const auto kindThree = FadeThen(*writer, [](cOutStream& out) { out.Write(3u, gcSubGeomTarget::kKindBits, true); });
    EXPECT_FALSE(Restore(*reader, kindThree));
    EXPECT_EQ(reader->GetTarget().m_point.Get(), point);
}
} // namespace
