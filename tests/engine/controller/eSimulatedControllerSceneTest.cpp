// Models driven by their real simulated controllers in the real physics
// world, against static mesh geometry: the contact events of a box on a
// floor, and a fast box held by continuous collision at a thin wall.
#include "engine/collision/eMeshShape.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/controller/SimulatedModelFixture.h"
#include "tests/support/MeshFileWriter.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace eSimulatedControllerSceneTest
{
using B = eRigidBodyState;
using C = eSimulatedContact;
using E = eContactEvent;
using Events = std::vector<std::pair<int, int>>;
constexpr uint32_t kEvents = eSimulatedControllerConfig::kFlagContactEvents;
constexpr uint32_t kNeverSleeps = eSimulatedControllerConfig::kFlagNeverSleeps;
constexpr float kDt = 1.0f / 60.0f;

class SimulatedScene : public SimulatedModelFixture
{
protected:
    ~SimulatedScene() override
    {
        // The models go before the meshes they stand on.
        models.clear();
    }

    // A mesh of the triangles, read as stored, filed as static geometry.
    eStaticModel& AddMesh(const std::vector<MeshFile::Triangle>& soup)
    {
        ObjectFileWriter w;
        CollisionFiles::MeshBlock(w, {}, MeshFile::Build(soup, 8));
        const std::string name = "mesh" + std::to_string(meshes.size()) + ".bin";
        disc.Write(name, w.Finish());
        cFile file;
        auto& mesh = *meshes.emplace_back(std::make_unique<eMeshShape>());
        EXPECT_TRUE(file.Open(name.c_str()));
        EXPECT_TRUE(mesh.Read(file, &game.pool));
        file.Close(false);
        return AddStatic(&mesh);
    }
    // One box of the half extents at p, its controller's config with the
    // flags (never sleeping), started; destructible at the limit when it is
    // not negative.
    eSimulatedController* OneBox(const mVec3& p, const mVec3& half, uint32_t flags, float maxImpulse = -1.0f)
    {
        const int node = AddNode("n", 0, p);
        AddBox("box", node, half);
        AddConfig("box", flags | kNeverSleeps);
        Finish();
        modelTemplate.m_maxContactImpulse = maxImpulse;
        model = &NewModel();
        eSimulatedController* sc = Start(*model);
        if (sc)
            body = sc->GetState(0)->m_pRigidBody;
        return sc;
    }
    // One sub-step; the (type, kind) of its events.
    Events Step()
    {
        ePhysics* physics = ePhysics::Get();
        physics->ClearContactEvents();
        if (++ePhysics::s_nPhysicsFrame == 0)
            ePhysics::s_nPhysicsFrame = 1;
        physics->Step(kDt);
        Events events;
        for (int i = 0; i < physics->GetNumContactEvents(); ++i)
        {
            const E& e = physics->GetContactEvent(i);
            EXPECT_EQ(e.m_pGeom, static_cast<const eGeom*>(model));
            events.emplace_back(e.m_type, e.m_kind);
        }
        return events;
    }

    TempDisc disc;
    std::vector<std::unique_ptr<eMeshShape>> meshes;
    eDynamicModel* model = nullptr;
    B* body = nullptr;
};

// A box with contact events dropped on a floor: each landing impact is a
// begin-and-end event and the resting box sends nothing; pushed, it slides,
// and the sliding contact begins once the change from rest has held for 4
// steps and continues after; lifted away, it ends after six missed steps.
TEST_F(SimulatedScene, BoxOnAFloorMakesItsContactEvents)
{
    ASSERT_TRUE(started);
    AddMesh(MeshFile::Grid(8, 2.0f)); // 16 m square from the origin
    eSimulatedController* sc = OneBox(mVec3(5, 5, 0.7f), mVec3(0.5f, 0.5f, 0.5f), kEvents);
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(body->GetFlags() & B::kFlagReportContinuous);

    Events landing;
    for (int s = 0; s < 60; ++s)
        for (const auto& e : Step())
            landing.push_back(e);
    ASSERT_FALSE(landing.empty());
    for (const auto& e : landing)
        EXPECT_EQ(e, std::make_pair(int(E::kTypeTouched), C::kKindImpact));
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(Step(), Events{}) << "at rest " << s;
    EXPECT_NEAR(body->GetPosition().z, 0.5f, 0.02f);

    body->m_linearVelocity.x = 3.0f;
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Step(), Events{}) << "push " << s;
    EXPECT_EQ(Step(), (Events{{E::kTypeStarted, C::kKindSliding}}));
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(Step(), (Events{{E::kTypeContinuing, C::kKindSliding}})) << "slide " << s;

    mOCS high = body->GetLocalToWorld();
    high.position.z = 5.0f;
    body->SetLocalToWorld(high, true);
    body->SetLastLocalToWorld(high);
    body->m_linearVelocity = body->m_angularVelocity = mVec3::Zero();
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(Step(), Events{}) << "lifted " << s;
    EXPECT_EQ(Step(), (Events{{E::kTypeEnded, C::kKindSliding}}));
    EXPECT_EQ(sc->GetNumContacts(), 0);
}

// Without the config's event flag the same box sends nothing and keeps no
// contact from one step to the next; as a destructible model it still
// breaks when it lands hard enough.
TEST_F(SimulatedScene, WithoutEventsADestructibleBoxStillBreaks)
{
    ASSERT_TRUE(started);
    AddMesh(MeshFile::Grid(8, 2.0f));
    // 5 kg landing at 8 m/s.
    eSimulatedController* sc = OneBox(mVec3(5, 5, 0.7f), mVec3(0.5f, 0.5f, 0.5f), 0, 20.0f);
    ASSERT_NE(sc, nullptr);
    ASSERT_TRUE(body->GetFlags() & B::kFlagLimitContactImpulse);
    EXPECT_FALSE(body->GetFlags() & B::kFlagReportContinuous);
    body->m_linearVelocity = mVec3(0, 0, -8);
    Events all;
    for (int s = 0; s < 20; ++s)
    {
        for (const auto& e : Step())
            all.push_back(e);
        EXPECT_EQ(sc->GetNumContacts(), 0) << s;
    }
    EXPECT_EQ(all, (Events{{E::kTypeStarted, C::kKindBreak}}));
    EXPECT_TRUE(body->GetFlags() & B::kFlagNoCollide);
}

// A box fired at a thin wall, faster than the speed limit: the step that
// would take it through ends at its time of impact plus a tenth of its
// inner radius, and it never passes.
TEST_F(SimulatedScene, FastBoxStopsAtTheWall)
{
    ASSERT_TRUE(started);
    // A 16 m sheet in x = 0 facing -x.
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(8, 2.0f);
    for (MeshFile::Triangle& t : soup)
        for (MeshFile::Vec& c : t.corners)
            c = {0.0f, c[1] - 8.0f, c[0] - 8.0f};
    AddMesh(soup);
    eSimulatedController* sc = OneBox(mVec3(-3, 0, 0), mVec3(0.25f, 0.25f, 0.25f), kEvents);
    ASSERT_NE(sc, nullptr);
    sc->m_bGravityEnabled = false;
    body->m_linearVelocity = mVec3(600, 0, 0);
    const float inner = body->m_pShape->m_minAxis;

    Step();
    EXPECT_NEAR(body->GetPosition().x, -inner + 0.1f * inner, 1e-3f) << "the sweep's sphere is the inner radius";
    EXPECT_EQ(sc->GetNumContinuousHits(), 1);
    float furthest = body->GetPosition().x;
    for (int s = 0; s < 30; ++s)
    {
        Step();
        furthest = mMax(furthest, body->GetPosition().x);
    }
    EXPECT_LT(furthest, 0.0f);
    EXPECT_LT(body->m_linearVelocity.x, 0.0f);
}
} // namespace eSimulatedControllerSceneTest
