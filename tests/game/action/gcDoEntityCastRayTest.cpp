// Casting rays and sweeping spheres from scripts over a floor mesh and
// entity models: the sources, targets, offsets and turns, the ignore list,
// the hit event's frame and the action's value.
#include "game/action/gcDoEntityCastRay.h"
#include "game/action/gcEntityAction.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/ui/gcViewport.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gcDoEntityCastRayTestNs
{
namespace
{
using Entity = EntityActionScene::Entity;
constexpr float kTolerance = 1e-3f;

mOCS Frame(const mVec3& position, float heading = 0.0f, float pitch = 0.0f)
{
    mOCS frame;
    frame.basis.SetHPR(heading, pitch, 0.0f);
    frame.position = position;
    return frame;
}

// What the hit event saw.
struct Seen
{
    int runs = 0;
    float arguments[4] = {};
    const cBase* self = nullptr;
    const cBase* other = nullptr;
    mOCS frame = mOCS::Identity();
    bool hadFrame = false;
};

// Records the frame of the event it runs in; answers 42 as the result.
class Capture : public gcAction
{
public:
    explicit Capture(Seen* seen) : m_seen(seen) {}
    float Evaluate() const override
    {
        gcEventStackData* data = gcEvent::GetCurStackData();
        const gcEventParams* params = gcEvent::GetCurParams();
        ++m_seen->runs;
        for (int i = 0; i < 4; ++i)
            m_seen->arguments[i] = data->m_fArguments[i];
        m_seen->self = params->m_pObjects[0];
        m_seen->other = params->m_pObjects[1];
        m_seen->hadFrame = params->m_pTransform != nullptr;
        if (params->m_pTransform)
            m_seen->frame = *params->m_pTransform;
        data->m_fResult = 42.0f;
        return 42.0f;
    }

private:
    Seen* m_seen;
};

class EntityCastRayTest : public EntityActionSceneTest
{
protected:
    void SetUp() override
    {
        gcViewport::Initialize();
        EntityActionSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        // A floor at z = 0 from (0, 0) to (20, 20).
        scene.StaticMesh(MeshFile::Grid(20));
        ASSERT_TRUE(scene.PhysicsOk());
    }

    // A cast from the explicit entity, 100 long, with an empty event.
    gcDoEntityCastRay* Cast(const gcEntity* source, int32_t kind = gcDoEntityCastRay::kEntityNode)
    {
        auto* a = Make<gcDoEntityCastRay>();
        Explicit(a->m_sourceEntity, source);
        a->m_nSourceKind = kind;
        Set(a->m_length, 100.0f);
        return a;
    }
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(scene.Pool(), value)); }
    void Watch(gcDoEntityCastRay* a)
    {
        ScriptBuild::Append(a->m_onCollide.GetActions(), {cPoolNew<Capture>(scene.Pool(), &seen)});
    }
    void TargetPoint(gcDoEntityCastRay* a, const mVec3& at)
    {
        auto* point = static_cast<gcDesiredPoint*>(gcDesiredPoint::New(scene.Pool(), a));
        point->GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        point->GetHelper().m_explicit = cHandle(scene.Point(Frame(at)));
        gcNodeFrame::Take(a->m_pTarget, static_cast<gcDesiredObject*>(point), a);
    }

    Seen seen;
};

TEST_F(EntityCastRayTest, HitsAndTheValue)
{
    // Looking straight down from 10 above the floor.
    Entity& source = scene.Placed(Frame(mVec3(5, 5, 10), 0.0f, -90.0f));
    auto* cast = Cast(&source);
    EXPECT_NEAR(Run(cast), 10.0f, kTolerance);

    // Too short: no hit, 0, and the event does not run.
    Watch(cast);
    Set(cast->m_length, 5.0f);
    EXPECT_EQ(Run(cast), 0.0f);
    EXPECT_EQ(seen.runs, 0);

    // With actions: the event's result and its four arguments.
    Set(cast->m_length, 100.0f);
    EXPECT_EQ(Run(cast), 42.0f);
    ASSERT_EQ(seen.runs, 1);
    EXPECT_NEAR(seen.arguments[0], 10.0f, kTolerance);
    EXPECT_NEAR(seen.arguments[1], -1.0f, kTolerance); // straight onto the floor
    EXPECT_EQ(seen.arguments[2], -1.0f);               // not an entity's collider
    EXPECT_EQ(seen.arguments[3], -1.0f);
    EXPECT_EQ(seen.self, &source);
    EXPECT_EQ(seen.other, nullptr);
    ASSERT_TRUE(seen.hadFrame);
    EXPECT_NEAR(seen.frame.position.z, 0.0f, kTolerance);
    // The hit frame faces along the normal.
    EXPECT_NEAR(seen.frame.basis.forward.z, 1.0f, kTolerance);
    EXPECT_NEAR(seen.frame.basis.right.Length(), 1.0f, kTolerance);
}

TEST_F(EntityCastRayTest, SpheresAndTheirRadius)
{
    Entity& source = scene.Placed(Frame(mVec3(5, 5, 10), 0.0f, -90.0f));
    auto* cast = Cast(&source);
    // Empty radius: a ray.
    EXPECT_NEAR(Run(cast), 10.0f, kTolerance);
    // A sphere stops with its centre r above the floor.
    Set(cast->m_radius, 0.5f);
    EXPECT_NEAR(Run(cast), 9.5f, kTolerance);
    // The surface point moves back by r; the value is the distance to it.
    cast->m_bSurfacePoint = true;
    const float toSurface = Run(cast);
    Watch(cast);
    Run(cast);
    ASSERT_EQ(seen.runs, 1);
    mVec3 d;
    d.Sub(seen.frame.position, mVec3(5, 5, 10));
    EXPECT_NEAR(toSurface, d.Length(), kTolerance);
    EXPECT_NEAR(seen.arguments[0], toSurface, kTolerance);

    // Radius 0 or below: 0, no query, no event.
    for (float radius : {0.0f, -1.0f})
    {
        Set(cast->m_radius, radius);
        EXPECT_EQ(Run(cast), 0.0f);
    }
    EXPECT_EQ(seen.runs, 1);
}

TEST_F(EntityCastRayTest, EntitySourcesAndNodes)
{
    Entity& source = scene.Placed(Frame(mVec3(5, 5, 10), 0.0f, -90.0f));
    source.Model().AddNode("gun", Frame(mVec3(7, 7, 4), 0.0f, -90.0f));
    source.Model().AddNode("gun2", Frame(mVec3(8, 8, 3), 0.0f, -90.0f));
    auto* cast = Cast(&source);

    struct Case
    {
        const char* name;
        int32_t kind;
        const char* node;
        bool hasIndex;
        float index;
        float expected;
    };
    const Case cases[] = {
        {"own frame", 1, "", false, 0, 10.0f},
        {"index -1 fails", 1, "", true, -1.0f, 0.0f},
        {"index 0: own frame", 1, "", true, 0.0f, 10.0f},
        {"index 1: that node", 1, "", true, 1.0f, 4.0f},
        {"a named node", 1, "GUN", false, 0, 4.0f},
        {"name and index", 1, "gun", true, 2.0f, 3.0f},
        {"a missing node: own frame", 1, "nosuch", false, 0, 10.0f},
        {"toward a target, an empty name ignores the index", 3, "", true, 1.0f, 10.0f},
    };
    // Kind 3 needs a target: straight below the source.
    TargetPoint(cast, mVec3(5, 5, 2));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cast->m_nSourceKind = c.kind;
        cast->m_sourceNode.Set("%s", c.node);
        gcEntityAction::LowerCaseName(cast->m_sourceNode);
        if (c.hasIndex)
            Set(cast->m_sourceNodeIndex, c.index);
        else
            cast->m_sourceNodeIndex.SetValue(nullptr);
        EXPECT_NEAR(Run(cast), c.expected, kTolerance);
    }

    // No source entity: 0.
    cast->m_sourceEntity.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
    EXPECT_EQ(Run(cast), 0.0f);
}

TEST_F(EntityCastRayTest, TargetsStretchTheCastAndTurnTheSource)
{
    // Looking level along +y: without a target the ray misses the floor.
    Entity& source = scene.Placed(Frame(mVec3(5, 5, 10)));
    auto* cast = Cast(&source, gcDoEntityCastRay::kEntityNodeToTarget);
    Set(cast->m_length, 1.0f);

    // A far target: the length grows to reach it.
    TargetPoint(cast, mVec3(8, 5, 0));
    EXPECT_NEAR(Run(cast), std::sqrt(109.0f), 1e-2f);
    // A near one keeps the length: the cast may pass beyond it.
    Set(cast->m_length, 100.0f);
    TargetPoint(cast, mVec3(5, 5, 8));
    EXPECT_NEAR(Run(cast), 10.0f, kTolerance);

    // A target on the start point: the source's own direction, no NaN.
    Entity& down = scene.Placed(Frame(mVec3(5, 5, 10), 0.0f, -90.0f));
    cast->m_sourceEntity.GetHelper().m_explicit = cHandle(&down);
    TargetPoint(cast, mVec3(5, 5, 10));
    mVec3 start;
    mVec3 direction;
    float length = 0.0f;
    cast->ApplyOffsets(down.GetLocalToWorld(), Frame(mVec3(5, 5, 10)), true, true, &start, &direction, &length);
    EXPECT_FALSE(std::isnan(direction.x) || std::isnan(direction.y) || std::isnan(direction.z));
    EXPECT_NEAR(direction.z, -1.0f, kTolerance);
    EXPECT_NEAR(Run(cast), 10.0f, kTolerance);

    // Only an entity, a point or a trigger can be a target.
    auto* other = static_cast<gcDesiredPoint*>(gcDesiredPoint::New(scene.Pool(), cast));
    gcNodeFrame::Take(cast->m_pTarget, static_cast<gcDesiredObject*>(other), cast);
    EXPECT_EQ(Run(cast), 0.0f);
    // An entity target's node.
    Entity& aimed = scene.Placed(Frame(mVec3(15, 5, 10)));
    aimed.Model().AddNode("foot", Frame(mVec3(15, 5, 0)));
    auto* entityTarget = static_cast<gcDesiredEntity*>(gcDesiredEntity::New(scene.Pool(), cast));
    entityTarget->GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    entityTarget->GetHelper().m_explicit = cHandle(&aimed);
    gcNodeFrame::Take(cast->m_pTarget, static_cast<gcDesiredObject*>(entityTarget), cast);
    cast->m_targetNode.Set("foot");
    EXPECT_NEAR(Run(cast), std::sqrt(200.0f), 1e-2f);
}

TEST_F(EntityCastRayTest, HeadingWrapsAndPitchClamps)
{
    auto* cast = Cast(nullptr);
    mVec3 start;
    mVec3 direction;
    float length = 0.0f;
    struct Case
    {
        float heading;
        float pitch;
        int32_t mode;
        mVec3 expected;
    };
    const Case cases[] = {
        {270.0f, 0.0f, 1, mVec3(1, 0, 0)},  // 270 wraps to -90
        {-90.0f, 0.0f, 2, mVec3(1, 0, 0)},
        {0.0f, 120.0f, 1, mVec3(0, 0, 1)},  // clamped to 90
        {0.0f, 120.0f, 2, mVec3(0, 0, 1)},
        {90.0f, 0.0f, 3, mVec3(0, 1, 0)},   // another mode turns nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.pitch << " mode " << c.mode);
        Set(cast->m_heading, c.heading);
        Set(cast->m_pitch, c.pitch);
        cast->m_nRotationMode = c.mode;
        cast->ApplyOffsets(mOCS::Identity(), mOCS::Identity(), true, false, &start, &direction, &length);
        EXPECT_NEAR(direction.x, c.expected.x, kTolerance);
        EXPECT_NEAR(direction.y, c.expected.y, kTolerance);
        EXPECT_NEAR(direction.z, c.expected.z, kTolerance);
    }
    // Mode 1 clamps after adding to the source's own pitch.
    Set(cast->m_heading, 0.0f);
    Set(cast->m_pitch, 60.0f);
    cast->m_nRotationMode = 1;
    cast->ApplyOffsets(Frame(mVec3::Zero(), 0.0f, 60.0f), mOCS::Identity(), true, false, &start, &direction, &length);
    EXPECT_NEAR(direction.z, 1.0f, kTolerance);
}

TEST_F(EntityCastRayTest, OffsetSpaces)
{
    auto* cast = Cast(nullptr);
    Set(cast->m_startOffset[1], 2.0f);
    Set(cast->m_endOffset[1], 3.0f);
    // The source looks along -x (heading 90), the target along +y.
    const mOCS source = Frame(mVec3(0, 0, 0), 90.0f);
    const mOCS target = Frame(mVec3(0, 10, 0));
    mVec3 start;
    mVec3 direction;
    float length = 0.0f;

    // The old kinds 3 and 4: start along the source's axes, end along the
    // target's.
    cast->m_nStartOffsetSpace = gcDoEntityCastRay::kSourceAxes;
    cast->m_nEndOffsetSpace = gcDoEntityCastRay::kTargetAxes;
    cast->ApplyOffsets(source, target, true, true, &start, &direction, &length);
    EXPECT_NEAR(start.x, -2.0f, kTolerance);
    EXPECT_NEAR(start.y, 0.0f, kTolerance);
    mVec3 toEnd;
    toEnd.Sub(mVec3(0, 13, 0), start);
    toEnd.Normalize();
    EXPECT_NEAR(direction.Dot(toEnd), 1.0f, kTolerance);

    // World axes; no start offset for the screen point; space 4 without a
    // target applies nothing.
    cast->m_nStartOffsetSpace = gcDoEntityCastRay::kWorldAxes;
    cast->ApplyOffsets(source, target, true, true, &start, &direction, &length);
    EXPECT_NEAR(start.y, 2.0f, kTolerance);
    cast->ApplyOffsets(source, target, false, true, &start, &direction, &length);
    EXPECT_NEAR(start.y, 0.0f, kTolerance);
    cast->m_nStartOffsetSpace = gcDoEntityCastRay::kTargetAxes;
    cast->ApplyOffsets(source, mOCS::Identity(), true, false, &start, &direction, &length);
    EXPECT_NEAR(start.Length(), 0.0f, kTolerance);
}

TEST_F(EntityCastRayTest, CameraScreenPointAndEventSources)
{
    scene.ViewportCamera(mVec3(5, 5, 20), mVec3(0, -90, 0));
    auto* cast = Cast(nullptr, gcDoEntityCastRay::kScreenPoint);
    cast->m_camera.SetKind(1);
    Watch(cast);
    // x and y are the screen point, not an offset; z is not applied either.
    Set(cast->m_startOffset[2], 5.0f);
    EXPECT_EQ(Run(cast), 42.0f);
    ASSERT_EQ(seen.runs, 1);
    EXPECT_NEAR(seen.frame.position.x, 5.0f, 0.1f);
    EXPECT_NEAR(seen.frame.position.y, 5.0f, 0.1f);
    EXPECT_LT(seen.arguments[0], 20.0f);
    EXPECT_EQ(seen.self, nullptr);

    // The camera's own frame.
    cast->m_nSourceKind = gcDoEntityCastRay::kCamera;
    cast->m_startOffset[2].SetValue(nullptr);
    EXPECT_EQ(Run(cast), 42.0f);
    EXPECT_NEAR(seen.arguments[0], 20.0f, 1e-2f);

    // No camera: 0.
    cast->m_camera.SetKind(99);
    EXPECT_EQ(Run(cast), 0.0f);

    // The running event's transform; none: 0.
    cast->m_nSourceKind = gcDoEntityCastRay::kEventTransform;
    EXPECT_EQ(Run(cast), 0.0f);
    mOCS frame = Frame(mVec3(2, 2, 6), 0.0f, -90.0f);
    scene.params.m_pTransform = &frame;
    EXPECT_EQ(Run(cast), 42.0f);
    EXPECT_NEAR(seen.arguments[0], 6.0f, kTolerance);
    scene.params.m_pTransform = nullptr;
}

TEST_F(EntityCastRayTest, EntityCollidersAndTheIgnoreList)
{
    Entity& source = scene.Placed(Frame(mVec3(5, 5, 20), 0.0f, -90.0f));
    // Nine boxes in a column under the source, the first highest.
    std::vector<Entity*> column;
    for (int i = 0; i < 9; ++i)
    {
        column.push_back(&scene.Placed(mVec3(5, 5, 18.0f - 2.0f * static_cast<float>(i))));
        scene.Solid(*column.back(), mVec3(0.5f, 0.5f, 0.5f));
    }
    scene.Physics().boxes.back()->m_nodeIndex = 3;
    ASSERT_TRUE(scene.PhysicsOk());
    auto* cast = Cast(&source);
    Watch(cast);

    // The first box: its entity, collider 0 and its shape's node.
    EXPECT_EQ(Run(cast), 42.0f);
    EXPECT_NEAR(seen.arguments[0], 1.5f, kTolerance);
    EXPECT_EQ(seen.other, column[0]);
    EXPECT_EQ(seen.arguments[2], 0.0f);
    EXPECT_EQ(seen.arguments[3], 0.0f);

    // Nine listed (and one that resolves to nothing): the first eight that
    // resolve are ignored, the ninth is hit.
    for (int i = 0; i < 9; ++i)
    {
        if (i == 1)
            cast->m_ignoreList.SetSize(cast->m_ignoreList.GetSize() + 1,
                                       gcDesiredEntityHelper(gcDesiredEntityHelper::kNone));
        gcDesiredEntityHelper entry(gcDesiredEntityHelper::kExplicit);
        entry.m_explicit = cHandle(column[static_cast<size_t>(i)]);
        cast->m_ignoreList.SetSize(cast->m_ignoreList.GetSize() + 1, entry);
    }
    ASSERT_EQ(cast->m_ignoreList.GetSize(), 10);
    EXPECT_EQ(Run(cast), 42.0f);
    EXPECT_EQ(seen.other, column[8]);
    EXPECT_NEAR(seen.arguments[0], 17.5f, kTolerance);
    EXPECT_EQ(seen.arguments[3], 3.0f);
}
} // namespace

} // namespace gcDoEntityCastRayTestNs
