// The projectile controller: its types, stored forms and copies, its
// replication group, and its flight through a physics world of box walls
// (bounces, passes, the sweep limit, the attractor, a handler that destroys
// the projectile).
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/world/eSurfaceProperty.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcProjectileController.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ProjectileScene.h"
#include "tools/objectfile/EntityFiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace EntityFiles;
using ProjectileTest::Shot;
using T = gcProjectileControllerTemplate;

constexpr uint32_t kMarker = 0x600DF00D;
constexpr int kStep = ProjectileScene::kFrameTicks; // 1/30 s
constexpr float kStepSeconds = kStep / 600.0f;
constexpr uint32_t kHardMask = 0x7;  // surfaces 0 to 2
constexpr uint32_t kSoftSurfaceBit = 1u << CollisionQueryTest::kSoftSurface;

class ProjectileControllerTest : public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<ProjectileScene>();
        ASSERT_TRUE(scene->Ready());
        Template().m_collisionMask = kHardMask;
    }
    void TearDown() override { scene.reset(); }

    T& Template() { return scene->Template(); }
    Shot* Shoot(const mVec3& at, const mVec3& velocity)
    {
        Shot* shot = scene->Shoot(at, velocity);
        EXPECT_NE(shot, nullptr);
        return shot;
    }
    static gcProjectileController& Of(Shot* shot) { return *ProjectileScene::ControllerOf(shot); }
    // A wall across the y axis: its face toward -y at y = face, 4 wide and
    // high, thickness 2 x half.
    void WallAt(float face, float half = 0.5f, int surface = 0)
    {
        scene->Wall(mVec3(0.0f, face + half, 0.0f), mVec3(2.0f, half, 2.0f), surface);
    }
    void WallFacingDown(float face, float half = 0.5f)
    {
        scene->Wall(mVec3(0.0f, face - half, 0.0f), mVec3(2.0f, half, 2.0f));
    }
    // Reads the stored template block into the scene's template.
    bool ReadTemplate(const ProjectileControllerTemplate& stored, uint32_t* marker = nullptr)
    {
        ObjectFileWriter w;
        ProjectileControllerTemplateBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = Template().Read(*file, &scene->shotPool);
        if (marker)
            *marker = ReadMarker(*file);
        return ok;
    }
    // A square of static triangles across the y axis at y = face, facing
    // -y, of the surface.
    bool StaticSquareAt(float face, int surface)
    {
        std::vector<MeshFile::Triangle> soup;
        const MeshFile::Vec a{-2, face, -2}, b{2, face, -2}, c{2, face, 2}, d{-2, face, 2};
        soup.push_back({{a, b, c}, static_cast<uint16_t>(surface)});
        soup.push_back({{a, c, d}, static_cast<uint16_t>(surface)});
        ObjectFileWriter w;
        CollisionFiles::MeshBlock(w, {}, MeshFile::Build(soup, 8));
        auto file = Open(w);
        auto& mesh = *meshes.emplace_back(std::make_unique<eMeshShape>());
        if (!mesh.Read(*file, &meshPool))
            return false;
        scene->AddStatic(&mesh);
        return scene->Ok();
    }

    // Declared first, so the scene's world goes before the meshes.
    cDynamicMemPool meshPool{"projectile meshes", 1u << 20, 0};
    std::vector<std::unique_ptr<eMeshShape>> meshes;
    std::unique_ptr<ProjectileScene> scene;
};

// The template's fields back at their defaults.
void Defaults(T& t)
{
    t.m_flags = T::kFlagFaceFlight;
    t.m_fGravityScale = 0.0f;
    t.m_fBounceRetention = 1.0f;
    t.m_fAttractorSteering = 0.0f;
    t.m_fAttractorSpread = 0.0f;
    t.m_fSphereRadius = 0.0f;
    t.m_collisionMask = 0xFFFFFFFFu;
    t.m_surface = eSurfacePropertyRef();
}

void ExpectNear(const mVec3& got, const mVec3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(ProjectileControllerTest, TypesDefaultsFlagsAndCopies)
{
    EXPECT_EQ(T::Type()->GetTypeId(), 0xF1u);
    EXPECT_EQ(gcProjectileController::Type()->GetTypeId(), 0xF2u);
    EXPECT_STREQ(T::Type()->GetDisplayName(), "Projectile Controller Template");
    EXPECT_STREQ(gcProjectileController::Type()->GetDisplayName(), "Projectile Controller");
    EXPECT_TRUE(T::Type()->IsDerivedFrom(gcEntityControllerTemplate::Type()));
    EXPECT_TRUE(gcProjectileController::Type()->IsDerivedFrom(gcEntityController::Type()));

    T fresh;
    EXPECT_EQ(fresh.m_flags, 0x1u);
    EXPECT_EQ(static_cast<unsigned>(fresh.m_collisionMask), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.m_fBounceRetention, 1.0f);
    EXPECT_EQ(fresh.m_fGravityScale, 0.0f);
    EXPECT_EQ(fresh.GetInstanceType(), gcProjectileController::Type());
    fresh.m_flags = 0x1010;
    EXPECT_TRUE(fresh.GetFlag(0x10));
    EXPECT_TRUE(fresh.GetFlag(0x2 | 0x1000)) << "any of the bits";
    EXPECT_FALSE(fresh.GetFlag(0x2 | 0x4));

    fresh.m_fGravityScale = 2.0f;
    fresh.m_fBounceRetention = 0.25f;
    fresh.m_fAttractorSteering = 3.0f;
    fresh.m_fAttractorSpread = 4.0f;
    fresh.m_fSphereRadius = 0.5f;
    fresh.m_collisionMask = 0x5;
    fresh.m_surface = scene->table->Get(1);
    T copy;
    copy.AssignCopy(&fresh);
    EXPECT_EQ(copy.m_flags, 0x1010u);
    EXPECT_EQ(copy.m_fGravityScale, 2.0f);
    EXPECT_EQ(copy.m_fBounceRetention, 0.25f);
    EXPECT_EQ(copy.m_fAttractorSteering, 3.0f);
    EXPECT_EQ(copy.m_fAttractorSpread, 4.0f);
    EXPECT_EQ(copy.m_fSphereRadius, 0.5f);
    EXPECT_EQ(static_cast<unsigned>(copy.m_collisionMask), 0x5u);
    EXPECT_TRUE(copy.m_surface == fresh.m_surface);

    Shot* target = Shoot(mVec3(5, 0, 0), mVec3(0, 1, 0));
    Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 1, 0));
    gcProjectileController& c = Of(shot);
    c.SetBouncing(true);
    c.SetHitBackface(true);
    c.SetLastHit(target);
    c.SetTravelled(-2.5f);
    gcProjectileController other;
    other.AssignCopy(&c);
    EXPECT_TRUE(other.IsBouncing());
    EXPECT_TRUE(other.IsHitBackface());
    EXPECT_EQ(other.GetLastHit(), target);
    EXPECT_EQ(other.GetTravelled(), -2.5f);
    EXPECT_EQ(other.GetTemplate(), c.GetTemplate());
}

// Versions 10 to 14: the mask is every bit in 10 and 11, the soft byte of
// 11 to 13 sets flag 0x10, 13 and 14 carry the surface.
TEST_F(ProjectileControllerTest, TemplateVersionsReadTheirFields)
{
    struct Case
    {
        uint32_t version;
        uint8_t softByte;
        uint32_t wantMask;
        uint32_t wantFlags;
    } cases[] = {
        {10, 1, 0xFFFFFFFFu, 0x1001},
        {11, 0, 0xFFFFFFFFu, 0x1001},
        {11, 1, 0xFFFFFFFFu, 0x1011},
        {12, 0, 0x12, 0x1001},
        {12, 1, 0x12, 0x1011},
        {13, 2, 0x12, 0x1011},
        {14, 1, 0x12, 0x1001},
    };
    for (const Case& c : cases)
    {
        const std::string name = "version " + std::to_string(c.version) + " byte " + std::to_string(c.softByte);
        Defaults(Template());
        ProjectileControllerTemplate stored;
        stored.version = c.version;
        stored.collisionMask = 0x12;
        stored.flags = 0x1001;
        stored.gravityScale = 1.5f;
        stored.bounceRetention = 0.75f;
        stored.attractorSteering = 2.0f;
        stored.attractorSpread = 3.0f;
        stored.sphereRadius = 0.4f;
        stored.softByte = c.softByte;
        uint32_t marker = 0;
        EXPECT_TRUE(ReadTemplate(stored, &marker)) << name;
        EXPECT_EQ(marker, kMarker) << name;
        EXPECT_EQ(static_cast<unsigned>(Template().m_collisionMask), c.wantMask) << name;
        EXPECT_EQ(Template().m_flags, c.wantFlags) << name;
        EXPECT_EQ(Template().m_fGravityScale, 1.5f) << name;
        EXPECT_EQ(Template().m_fBounceRetention, 0.75f) << name;
        EXPECT_EQ(Template().m_fAttractorSteering, 2.0f) << name;
        EXPECT_EQ(Template().m_fAttractorSpread, 3.0f) << name;
        EXPECT_EQ(Template().m_fSphereRadius, 0.4f) << name;
    }
}

// Damaged templates, instances and replication records: false or a cut
// record, nothing changed, and the reader past the block when its framing
// holds.
TEST_F(ProjectileControllerTest, CorruptTemplatesAndRecordsChangeNothing)
{
    struct Case
    {
        const char* name;
        uint32_t version, fieldsVersion, baseVersion;
        size_t cut;
    } cases[] = {
        {"version 9", 9, 0, 7, 0},
        {"version 15", 15, 0, 7, 0},
        {"base version 5", 14, 0, 5, 0},
        {"version 14 without its surface", 14, 12, 7, 0},
        {"version 12 without its last float", 12, 0, 7, 4},
        {"file cut", 14, 0, 7, 9},
    };
    for (const Case& c : cases)
    {
        Defaults(Template());
        Template().m_fSphereRadius = 0.125f;
        Template().m_collisionMask = 0x3;
        ProjectileControllerTemplate stored;
        stored.version = c.version;
        stored.fieldsVersion = c.fieldsVersion;
        stored.base.version = c.baseVersion;
        stored.flags = 0x2;
        stored.sphereRadius = 9.0f;
        ObjectFileWriter w;
        if (std::string(c.name) == "version 12 without its last float")
        {
            // The block's contents stop four bytes early; its framing holds.
            w.BeginBlock(12);
            ControllerTemplateBlock(w, stored.base);
            w.U32(0x1).U32(0x2).F32(0).F32(1).F32(0).F32(0);
            w.EndBlock();
        }
        else
        {
            ProjectileControllerTemplateBlock(w, stored);
        }
        w.U32(kMarker);
        std::vector<uint8_t> bytes = w.Finish();
        if (std::string(c.name) == "file cut")
            bytes.resize(bytes.size() - c.cut);
        auto file = Open(bytes);
        EXPECT_FALSE(Template().Read(*file, &scene->shotPool)) << c.name;
        EXPECT_EQ(Template().m_flags, 0x1u) << c.name;
        EXPECT_EQ(Template().m_fSphereRadius, 0.125f) << c.name;
        EXPECT_EQ(static_cast<unsigned>(Template().m_collisionMask), 0x3u) << c.name;
        if (std::string(c.name) != "file cut")
        {
            EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        }
    }

    // The instance: a block of version 1 around the controller's name.
    for (uint32_t version : {0u, 2u})
    {
        gcProjectileController c;
        c.SetName("Kept");
        ObjectFileWriter w;
        ControllerInstance stored;
        stored.version = version;
        stored.name = "Other";
        ControllerInstanceBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        EXPECT_FALSE(c.Read(*file, &scene->shotPool)) << version;
        EXPECT_STREQ(c.GetName(), "Kept");
        EXPECT_EQ(ReadMarker(*file), kMarker);
    }

    // A replication record cut inside its fields leaves them.
    Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 1, 0));
    gcProjectileController& c = Of(shot);
    c.SetTravelled(7.5f);
    uint8_t buffer[32] = {};
    cOutStream out(buffer, sizeof buffer);
    {
        gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
        writer.SetFullReplication(true);
        c.Replicate(&writer);
    }
    const int bits = out.GetCurrentOffset();
    c.SetTravelled(1.0f);
    cInStream in(buffer, (bits - 8) / 8);
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    reader.SetFullReplication(true);
    c.Replicate(&reader);
    EXPECT_EQ(c.GetTravelled(), 1.0f);
}

TEST_F(ProjectileControllerTest, TheTemplateVisitsItselfThenItsSurfaceTable)
{
    Template().m_surface = scene->table->Get(0);
    std::vector<const cBase*> seen;
    Template().VisitReferences(
        0x40, nullptr,
        [](cBase*, cBase* to, void* user) { static_cast<std::vector<const cBase*>*>(user)->push_back(to); }, &seen,
        0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], &Template());
    EXPECT_NE(std::find(seen.begin(), seen.end(), scene->table), seen.end());
}

// The group goes only into full replications: the last hit and the
// travelled distance.
TEST_F(ProjectileControllerTest, TheGroupReplicatesOnlyInFullReplications)
{
    Shot* target = Shoot(mVec3(5, 0, 0), mVec3(0, 1, 0));
    Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 1, 0));
    gcProjectileController& c = Of(shot);
    c.SetLastHit(target);
    c.SetTravelled(-2.0f);
    for (bool full : {true, false})
    {
        uint8_t buffer[32] = {};
        cOutStream out(buffer, sizeof buffer);
        gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
        writer.SetFullReplication(full);
        c.Replicate(&writer);
        if (!full)
        {
            EXPECT_EQ(out.GetCurrentOffset(), 0) << "nothing outside a full replication";
            continue;
        }
        EXPECT_GT(out.GetCurrentOffset(), 0);
        gcProjectileController copy;
        cInStream in(buffer, sizeof buffer);
        gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
        reader.SetFullReplication(true);
        copy.Replicate(&reader);
        EXPECT_EQ(copy.GetLastHit(), target);
        EXPECT_EQ(copy.GetTravelled(), -2.0f);
    }
}

// Speed 30 head-on into a wall with retention 0.5: the message's d is -1,
// the projectile leaves at 15 along the reflection, and the rest of the
// step (halved) is flown back.
TEST_F(ProjectileControllerTest, AHeadOnBounceKeepsTheRetainedSpeedAlongTheReflection)
{
    WallAt(9.0f);
    Template().m_fBounceRetention = 0.5f;
    Shot* shot = Shoot(mVec3(0, 8.5f, 0), mVec3(0, 30, 0));
    Of(shot).Move(kStep);
    ASSERT_EQ(shot->hits.size(), 1u);
    const ProjectileTest::Hit& hit = shot->hits[0];
    EXPECT_FLOAT_EQ(hit.arguments[1], -1.0f);
    EXPECT_NEAR(hit.arguments[0], 0.5f, 1e-4f) << "travelled to the hit";
    EXPECT_EQ(hit.arguments[2], -1.0f) << "no collider index off an entity";
    EXPECT_EQ(hit.arguments[3], -1.0f);
    EXPECT_EQ(hit.self, shot);
    ASSERT_TRUE(hit.hasFrame);
    ExpectNear(hit.frame.position, mVec3(0, 9, 0), 1e-4f, "hit frame at the point");
    ExpectNear(hit.frame.basis.forward, mVec3(0, -1, 0), 1e-5f, "hit frame along the normal");
    EXPECT_TRUE(Of(shot).IsBouncing());
    ExpectNear(ProjectileScene::VelocityOf(shot), mVec3(0, -15, 0), 1e-3f, "reflected at half speed");
    ExpectNear(ProjectileScene::PositionOf(shot), mVec3(0, 9.0f - 0.25f, 0), 1e-3f, "half the rest flown back");
}

// Between two walls 2 apart, a fast projectile bounces until its fourth
// sweep and ends where that sweep left it.
TEST_F(ProjectileControllerTest, BetweenTwoWallsTheStepEndsAfterTheFourthSweep)
{
    WallAt(1.0f);
    WallFacingDown(-1.0f);
    Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 300, 0)); // 10 units this step
    Of(shot).Move(kStep);
    ASSERT_EQ(shot->hits.size(), 4u);
    EXPECT_NEAR(shot->hits[0].arguments[0], 1.0f, 1e-3f);
    for (size_t i = 1; i < shot->hits.size(); ++i)
        EXPECT_NEAR(shot->hits[i].arguments[0], 2.0f, 1e-3f) << i;
    ExpectNear(ProjectileScene::PositionOf(shot), mVec3(0, -1.0f + 0.001f, 0), 1e-3f, "at the fourth hit");
    ExpectNear(ProjectileScene::VelocityOf(shot), mVec3(0, 300, 0), 0.05f, "four reflections");
}

// A travelled distance of -2 starts the sweep 2 ahead (a wall within those
// 2 is not met) and leaves the swept length in travelled.
TEST_F(ProjectileControllerTest, ANegativeTravelledStartsTheSweepAhead)
{
    WallAt(1.0f, 0.25f);
    Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 300, 0));
    Of(shot).SetTravelled(-2.0f);
    Of(shot).Move(kStep);
    EXPECT_TRUE(shot->hits.empty());
    EXPECT_NEAR(Of(shot).GetTravelled(), 8.0f, 1e-3f);
    ExpectNear(ProjectileScene::PositionOf(shot), mVec3(0, 10, 0), 1e-3f, "at the sweep's end");
}

// No bounce off a surface with flag 1, nor off a face hit from behind.
TEST_F(ProjectileControllerTest, AFlagOneSurfaceAndAHitFromBehindDoNotBounce)
{
    WallAt(9.0f, 0.5f, CollisionQueryTest::kSoftSurface);
    Template().m_collisionMask = kHardMask | kSoftSurfaceBit;
    Template().m_flags |= T::kFlagHitSoft;
    Shot* shot = Shoot(mVec3(0, 8.5f, 0), mVec3(0, 30, 0));
    Of(shot).Move(kStep);
    ASSERT_GE(shot->hits.size(), 1u);
    EXPECT_FLOAT_EQ(shot->hits[0].arguments[1], -1.0f);
    EXPECT_FALSE(Of(shot).IsBouncing());
    EXPECT_GT(ProjectileScene::VelocityOf(shot).y, 29.9f) << "flies on";
    EXPECT_GT(ProjectileScene::PositionOf(shot).y, 9.0f) << "past the face";

    // From inside a hard wall, with back faces reported, the way out is hit
    // from behind.
    Shot* inside = Shoot(mVec3(0, 20.0f, 0), mVec3(0, 30, 0));
    WallAt(19.0f, 0.6f); // the way out at y = 20.2
    Of(inside).SetHitBackface(true);
    Of(inside).Move(kStep);
    bool fromBehind = false;
    for (const ProjectileTest::Hit& hit : inside->hits)
        fromBehind = fromBehind || hit.arguments[1] > 0.0f;
    EXPECT_TRUE(fromBehind);
    EXPECT_FALSE(Of(inside).IsBouncing());
    EXPECT_GT(ProjectileScene::VelocityOf(inside).y, 29.9f);
}

// Versions 10 and 11 collide with everything whatever mask they hold; 12
// keeps its mask.
TEST_F(ProjectileControllerTest, OldTemplatesCollideWithEverything)
{
    WallAt(9.0f, 0.5f, 2); // mask bit 4
    for (uint32_t version : {10u, 11u, 12u})
    {
        ProjectileControllerTemplate stored;
        stored.version = version;
        stored.collisionMask = 0x1;
        ASSERT_TRUE(ReadTemplate(stored)) << version;
        Shot* shot = Shoot(mVec3(0, 8.5f, 0), mVec3(0, 30, 0));
        Of(shot).Move(kStep);
        EXPECT_EQ(shot->hits.size(), version == 12 ? 0u : 1u) << version;
    }
}

// A ray passes through an entity's soft body: it goes on 0.001 beyond the
// hit, remembers the entity, and the next step's sweeps ignore it.
TEST_F(ProjectileControllerTest, ARayPassingAnEntityGoesOnAndIgnoresItNextStep)
{
    CameraTest::TestEntity& target = scene->Entity(mVec3(0, 4.0f, 0));
    target.Model().SetOwner(&target);
    scene->Solid(target, mVec3(1, 1, 1)); // faces at y = 3 and 5
    Template().m_flags |= T::kFlagHitSoft;
    Shot* shot = Shoot(mVec3(0, 2.5f, 0), mVec3(0, 30, 0));
    // The target's box has the hard entry's property: flag 1 on it for the
    // move makes the hit a pass.
    eSurfaceProperty* hard = scene->table->Get(0).GetSubObject(0);
    ASSERT_NE(hard, nullptr);
    hard->m_flags |= eSurfaceProperty::kFlagSoft;
    Of(shot).Move(kStep);
    hard->m_flags &= ~eSurfaceProperty::kFlagSoft;
    ASSERT_GE(shot->hits.size(), 1u);
    EXPECT_EQ(shot->hits[0].object, &target);
    EXPECT_EQ(Of(shot).GetLastHit(), &target);
    const size_t firstStep = shot->hits.size();
    if (firstStep == 1)
        ExpectNear(ProjectileScene::PositionOf(shot), mVec3(0, 3.001f, 0), 1e-4f, "0.001 beyond the hit");

    // Next step: the target is ignored.
    Of(shot).Move(kStep);
    for (size_t i = firstStep; i < shot->hits.size(); ++i)
        EXPECT_NE(shot->hits[i].object, &target) << i;
}

// A sphere that passes anything but an animated model ends at its sweep's
// end, after the hit message.
TEST_F(ProjectileControllerTest, ASpherePassingANonModelEndsAtItsSweepsEnd)
{
    ASSERT_TRUE(StaticSquareAt(9.0f, CollisionQueryTest::kSoftSurface));
    Template().m_collisionMask = kHardMask | kSoftSurfaceBit;
    Template().m_flags |= T::kFlagHitSoft | T::kFlagSphere;
    Template().m_fSphereRadius = 0.25f;
    Shot* shot = Shoot(mVec3(0, 8.0f, 0), mVec3(0, 30, 0));
    Of(shot).Move(kStep);
    ASSERT_EQ(shot->hits.size(), 1u);
    EXPECT_FALSE(Of(shot).IsBouncing());
    ExpectNear(shot->hits[0].frame.position, mVec3(0, 9.0f, 0), 1e-3f, "the surface point");
    ExpectNear(ProjectileScene::PositionOf(shot), mVec3(0, 9.0f, 0), 1e-4f, "the sweep's end");
}

// The attractor bends the step's velocity toward its node; in the node's
// space the pull along its up axis is 1.5 times the rest.
TEST_F(ProjectileControllerTest, TheAttractorPullsHarderAlongItsUpAxis)
{
    CameraTest::TestEntity& attractor = scene->Entity(mVec3(0, 0, 0));
    const int node = attractor.Model().AddNode("Core", mOCS(mVec3(10, 0, 10), mBasis::Identity()));
    Template().m_fAttractorSpread = 4.0f;   // k = 2
    Template().m_fAttractorSteering = 30.0f; // x 1/30 s
    Template().m_flags = 0; // no facing
    for (int i = 0; i < 8; ++i)
    {
        Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 30, 0));
        shot->GetCommonControllerState()->SetAttractor(&attractor, node);
        Of(shot).Move(kStep);
        mVec3 pull;
        pull.Sub(ProjectileScene::VelocityOf(shot), mVec3(0, 30, 0));
        pull.Scale(1.0f / (Template().m_fAttractorSteering * kStepSeconds));
        // The shot ends at (0, 1, 0): p = (-10, 1, -10) from the node.
        mVec3 p(-10, 1, -10);
        p.Normalize();
        const float size = -pull.x / p.x;
        EXPECT_GE(size, 2.0f - 1e-3f) << i;
        EXPECT_LT(size, 4.0f + 1e-3f) << i;
        EXPECT_NEAR(pull.y, -size * p.y, 1e-3f) << i;
        EXPECT_NEAR(pull.z, -size * p.z * 1.5f, 1e-3f) << i;
    }
}

// A hit handler that destroys the projectile: the sweeps stop, the step's
// movement is applied, and the entity is freed only after the update.
TEST_F(ProjectileControllerTest, AHandlerThatDestroysTheProjectileStopsTheSweeps)
{
    WallAt(1.0f);
    WallFacingDown(-1.0f);
    Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 300, 0));
    shot->SetEntityFlags(shot->GetEntityFlags() | gcEntity::kFlagDynamic);
    const cHandleT<gcEntity> handle(shot);
    shot->onHit = [](Shot& self) {
        self.Destroy(0);
        gcEntity::RemoveAllInactive();
    };
    Of(shot).Move(kStep);
    EXPECT_EQ(handle.Get(), shot) << "alive through the move";
    EXPECT_EQ(shot->hits.size(), 1u) << "no sweep after the destroying hit";
    EXPECT_TRUE(shot->IsMarkedForDestroy());
    ExpectNear(ProjectileScene::PositionOf(shot), mVec3(0, 1.0f - 0.001f, 0), 1e-3f, "moved to the hit");
    ExpectNear(ProjectileScene::VelocityOf(shot), mVec3(0, 0, 0), 0.0f, "stopped");
    scene->Forget(shot);
    gcEntity::RemoveAllInactive();
    gcEntity::FreeAllDestroyed();
    EXPECT_EQ(handle.Get(), nullptr) << "freed after the update";
}

// Without speed and gravity, or for an empty step, nothing moves.
TEST_F(ProjectileControllerTest, NoSpeedOrNoStepMovesNothing)
{
    Shot* still = Shoot(mVec3(1, 2, 3), mVec3(0, 0.0005f, 0));
    Of(still).Move(kStep);
    ExpectNear(ProjectileScene::PositionOf(still), mVec3(1, 2, 3), 0.0f, "no speed");
    ExpectNear(ProjectileScene::VelocityOf(still), mVec3(0, 0.0005f, 0), 0.0f, "velocity kept");
    Shot* fast = Shoot(mVec3(1, 2, 3), mVec3(0, 30, 0));
    Of(fast).Move(0);
    ExpectNear(ProjectileScene::PositionOf(fast), mVec3(1, 2, 3), 0.0f, "no step");
    Of(fast).Move(kStep);
    ExpectNear(ProjectileScene::PositionOf(fast), mVec3(1, 3, 3), 1e-4f, "one step's flight");
    ExpectNear(fast->GetLocalToWorld().basis.forward, mVec3(0, 1, 0), 1e-5f, "faces its flight");
}

// The seeds of fuzz_controllers (selector 6 a projectile template with its
// controller, 7 a projectile controller) and of fuzz_entity_records (kind
// 3 the projectile's group as save data).
TEST_F(ProjectileControllerTest, TheFuzzSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    ProjectileControllerTemplate t;
    t.flags = 0x1011;
    t.bounceRetention = 0.5f;
    t.sphereRadius = 0.25f;
    ControllerInstance instance;
    instance.name = "Bolt";
    for (uint32_t version : {10u, 12u, 13u, 14u})
    {
        t.version = version;
        CheckOrWriteSeed(corpus / "fuzz_controllers" / ("projectile_template_v" + std::to_string(version)),
                         SelectorSeed(6, [&](ObjectFileWriter& w) {
                             ProjectileControllerTemplateBlock(w, t);
                             ControllerInstanceBlock(w, instance);
                         }));
    }
    CheckOrWriteSeed(corpus / "fuzz_controllers" / "projectile_controller",
                     SelectorSeed(7, [&](ObjectFileWriter& w) { ControllerInstanceBlock(w, instance); }));

    Shot* shot = Shoot(mVec3(0, 0, 0), mVec3(0, 1, 0));
    Of(shot).SetTravelled(-1.5f);
    uint8_t buffer[32] = {};
    cOutStream out(buffer, sizeof buffer);
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    writer.SetFullReplication(true);
    Of(shot).Replicate(&writer);
    const size_t used = static_cast<size_t>((out.GetCurrentOffset() + 7) / 8);
    std::vector<uint8_t> bytes(1 + used);
    bytes[0] = 2; // save data
    std::copy(buffer, buffer + used, bytes.begin() + 1);
    CheckOrWriteSeed(corpus / "fuzz_entity_records" / "projectile_save", SelectorSeed(3, bytes));
}
} // namespace
