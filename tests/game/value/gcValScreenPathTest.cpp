// The velocity, screen and path values on a scene of target entities with
// sixty-node models, a perspective camera, a two-track path and entities
// following it: every component and mode against figures worked out by
// hand or by GLM's projection, the failures and their answers, and the
// stored forms at every version.
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/value/gcValEntityPathDirection.h"
#include "game/value/gcValEntityScreenValue.h"
#include "game/value/gcValEntityVelocity.h"
#include "game/value/gcValPathDistance.h"
#include "tests/game/value/EntityValueFixture.h"
#include "tests/support/ScreenPathScene.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace gcValScreenPathTestNs
{
namespace
{
using W = ObjectFileWriter;
using Body = std::function<void(W&)>;

constexpr float kSentinel = -1234.0f;

Body Num(float v)
{
    return [v](W& w) { ValueWriter::NumberNode(w, v); };
}
// The current camera.
Body CurrentCamera()
{
    return [](W& w) { RefWriter::CameraBlock(w, 6, RefWriter::Entity()); };
}
// A path reference naming the path, or none when path is null.
Body PathRef(const ePath* path)
{
    return [typeId = ePath::Type()->GetTypeId(), guid = path ? path->GetGUID() : cGUID()](W& w) {
        RefWriter::Common reference;
        reference.object = {typeId, guid};
        RefWriter::CommonBlock(w, reference);
    };
}
// A reference to the frame's first object that finds nothing outside a frame.
Body NoEntity()
{
    return [](W& w) {
        RefWriter::Entity e;
        e.primary = 0;
        RefWriter::EntityBlock(w, e);
    };
}

float Degrees(double radians)
{
    return static_cast<float>(radians * 180.0 / 3.14159265358979323846);
}
// Heading of a direction: atan2(-x, y) in degrees, in (-180, 180].
float Heading(const mVec3& v)
{
    const float h = Degrees(std::atan2(-static_cast<double>(v.x), static_cast<double>(v.y)));
    return h <= -180.0f ? h + 360.0f : h;
}

// Where GLM puts a world point seen by the camera: pixels from the middle
// of a view of the camera's viewport size (x right, y up) and the clip
// depth, for a perspective of fov degrees across the longer side.
glm::vec3 GlmScreen(const eCamera& camera, float fov, const mVec3& point)
{
    const mOCS& eye = camera.GetCameraToWorld();
    const glm::vec3 from(eye.position.x, eye.position.y, eye.position.z);
    const glm::vec3 forward(eye.basis.forward.x, eye.basis.forward.y, eye.basis.forward.z);
    const glm::vec3 up(eye.basis.up.x, eye.basis.up.y, eye.basis.up.z);
    const float w = static_cast<float>(camera.GetViewport().m_w);
    const float h = static_cast<float>(camera.GetViewport().m_h);
    const float aspect = w / h;
    const double halfTan = std::tan(fov / 2.0 * 3.14159265358979323846 / 180.0);
    const float vertical = aspect > 1.0f ? static_cast<float>(2.0 * std::atan(halfTan / aspect))
                                         : static_cast<float>(fov * 3.14159265358979323846 / 180.0);
    const glm::mat4 view = glm::lookAt(from, from + forward, up);
    const glm::mat4 projection = glm::perspective(vertical, aspect, 1.0f, 1000.0f);
    const glm::vec3 p(point.x, point.y, point.z);
    const glm::vec3 window = glm::project(p, view, projection, glm::vec4(0.0f, 0.0f, w, h));
    const glm::vec4 clip = projection * view * glm::vec4(p, 1.0f);
    return glm::vec3(window.x - w / 2.0f, window.y - h / 2.0f, clip.z);
}
} // namespace

class ValScreenPathTest : public EntityValueFixture
{
protected:
    void SetUp() override
    {
        EntityValueFixture::SetUp();
        ASSERT_TRUE(more.Ok());
        for (float& slot : world.scene.data.m_fLocals)
            slot = kSentinel;
    }

    gcValEntityVelocity* Velocity(int32_t component, const Body& entity = FirstObject())
    {
        return Stored<gcValEntityVelocity>([&](W& w) { ValueWriter::EntityVelocityNode(w, entity, component); });
    }
    gcValEntityScreenValue* Screen(const ValueWriter::EntityScreen& fields)
    {
        ValueWriter::EntityScreen v = fields;
        if (!v.entity)
            v.entity = FirstObject();
        if (!v.camera)
            v.camera = CurrentCamera();
        bool ok = false;
        auto* node = Stored<gcValEntityScreenValue>([&](W& w) { ValueWriter::EntityScreenValueNode(w, v); }, &ok);
        EXPECT_TRUE(ok);
        return node;
    }
    gcValPathDistance* Distance(const ValueWriter::PathDistance& fields)
    {
        ValueWriter::PathDistance v = fields;
        if (!v.entity)
            v.entity = FirstObject();
        if (!v.path)
            v.path = PathRef(nullptr);
        bool ok = false;
        auto* node = Stored<gcValPathDistance>([&](W& w) { ValueWriter::PathDistanceNode(w, v); }, &ok, PathPool());
        EXPECT_TRUE(ok);
        return node;
    }
    gcValEntityPathDirection* Direction(int32_t result, int32_t place, const Body& distance = nullptr,
                                        uint32_t version = 3)
    {
        bool ok = false;
        auto* node = Stored<gcValEntityPathDirection>(
            [&](W& w) { ValueWriter::EntityPathDirectionNode(w, FirstObject(), result, 0, place, distance, version); },
            &ok);
        EXPECT_TRUE(ok);
        return node;
    }
    const float* Slots() const { return world.scene.data.m_fLocals; }
    // The pool whose stored handles find the scene's paths.
    cMemPool* PathPool() { return &world.factory.Pool(); }

    ScreenPathScene more{world.scene, world.factory};
};

// ---- Velocity ---------------------------------------------------------

TEST_F(ValScreenPathTest, VelocityComponentsInWorldAndEntityAxes)
{
    // Facing heading 90 (forward along -X, right along +Y), moving along
    // (3, 4, 12): speed 13, horizontal speed 5.
    auto& mover = world.scene.Placed(Facing(90.0f), mVec3(3.0f, 4.0f, 12.0f));
    const float heading = Heading(mVec3(3.0f, 4.0f, 0.0f));
    const float pitch = Degrees(std::asin(12.0 / 13.0));
    struct Case
    {
        int32_t component;
        float expected;
    } cases[] = {
        {0, 3.0f}, {1, 4.0f}, {2, 12.0f}, {3, heading}, {4, pitch}, {5, 4.0f}, {6, -3.0f}, {7, 12.0f},
        {8, 13.0f}, {9, 5.0f}, {10, 0.0f}, {-1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(Velocity(c.component), &mover), c.expected, 1e-4f) << c.component;

    // Along -X the heading is 90; straight behind (-Y) it is 180, never -180.
    auto& west = world.scene.Placed(mVec3(0, 0, 0), mVec3(-2.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Evaluate(Velocity(3), &west), 90.0f);
    auto& back = world.scene.Placed(mVec3(0, 0, 0), mVec3(0.0f, -2.0f, 0.0f));
    EXPECT_EQ(Evaluate(Velocity(3), &back), 180.0f);
}

TEST_F(ValScreenPathTest, VelocityWithoutMotionOrEntityIsZero)
{
    // At rest: speed 0, heading 0, pitch 0 (not NaN).
    auto& still = world.scene.Placed(mVec3(1, 2, 3));
    for (int32_t component : {3, 4, 8, 9})
        EXPECT_EQ(Evaluate(Velocity(component), &still), 0.0f) << component;
    // An entity without controllers has no velocity source.
    auto& bare = world.scene.Physics().Entity(mVec3(0, 0, 0));
    ASSERT_EQ(bare.GetCommonControllerState(), nullptr);
    EXPECT_EQ(Evaluate(Velocity(8), &bare), 0.0f);
    // No entity.
    EXPECT_EQ(Velocity(8, NoEntity())->Evaluate(), 0.0f);
}

// ---- Screen -----------------------------------------------------------

TEST_F(ValScreenPathTest, ScreenPositionsMatchGlmProjection)
{
    const float fov = 60.0f;
    gcCamera& camera = more.Camera(mVec3(2.0f, -5.0f, 1.5f), mVec3(20.0f, -10.0f, 0.0f), fov);
    const eCamera& view = camera.GetCamera();
    float width = 0.0f, height = 0.0f;
    view.GetScreenExtents(&width, &height);
    ASSERT_EQ(width, static_cast<float>(view.GetViewport().m_w));
    ASSERT_EQ(height, static_cast<float>(view.GetViewport().m_h));

    // Points in front of the camera, near and far, off the middle; by the
    // entity's position, the hand node (stored in capitals), an unknown
    // node and a height offset.
    struct Case
    {
        mVec3 position;
        const char* node;
        float heightOffset;
        mVec3 seen; // the world point that should be projected
    } cases[] = {
        {mVec3(0, 10, 0), "", 0.0f, mVec3(0, 10, 0)},
        {mVec3(-4, 30, 6), "", 0.0f, mVec3(-4, 30, 6)},
        {mVec3(3, 8, -2), "HAND", 0.0f, mVec3(4, 8, 0)},
        {mVec3(3, 8, -2), "wrist", 0.0f, mVec3(3, 8, -2)},
        {mVec3(-1, 50, 2), "", 3.5f, mVec3(-1, 50, 5.5f)},
        {mVec3(-1, 50, 2), "Hand", 3.5f, mVec3(0, 50, 7.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.position.y));
        auto& target = more.Target(c.position);
        const glm::vec3 expected = GlmScreen(view, fov, c.seen);
        for (bool normalised : {false, true})
        {
            ValueWriter::EntityScreen v;
            v.node = c.node;
            v.normalised = normalised;
            if (c.heightOffset != 0.0f)
                v.heightOffset = Num(c.heightOffset);
            v.mode = 0;
            const float x = Evaluate(Screen(v), &target);
            v.mode = 1;
            const float y = Evaluate(Screen(v), &target);
            const float scaleX = normalised ? width / 2.0f : 1.0f;
            const float scaleY = normalised ? height / 2.0f : 1.0f;
            EXPECT_NEAR(x * scaleX, expected.x, 2e-3f) << normalised;
            EXPECT_NEAR(y * scaleY, expected.y, 2e-3f) << normalised;
        }
        // Mode 4 stores x, y and the depth (times the camera's FOV factor).
        ValueWriter::EntityScreen v;
        v.node = c.node;
        if (c.heightOffset != 0.0f)
            v.heightOffset = Num(c.heightOffset);
        v.mode = 4;
        EXPECT_EQ(Evaluate(Screen(v), &target), 1.0f);
        EXPECT_NEAR(Slots()[0], expected.x, 2e-3f);
        EXPECT_NEAR(Slots()[1], expected.y, 2e-3f);
        EXPECT_NEAR(Slots()[2], expected.z * view.GetLODDistanceScale(), 1e-3f);
        EXPECT_EQ(Slots()[3], kSentinel);
    }
}

TEST_F(ValScreenPathTest, ScreenCentreBehindAndOffTheView)
{
    more.Camera(mVec3(0, 0, 0), mVec3(0, 0, 0));
    auto& centre = more.Target(mVec3(0.0f, 25.0f, 0.0f));
    auto& behind = more.Target(mVec3(0.5f, -10.0f, 0.0f));
    auto& wide = more.Target(mVec3(200.0f, 10.0f, 0.0f));
    struct Case
    {
        gcEntity* entity;
        int32_t mode;
        bool normalised;
        float expected;
    } cases[] = {
        {&centre, 0, false, 0.0f}, {&centre, 1, false, 0.0f}, {&centre, 0, true, 0.0f}, {&centre, 1, true, 0.0f},
        {&centre, 4, false, 1.0f}, {&centre, 6, false, 1.0f},
        // Behind the camera: invisible, with and without the box (the model
        // has no colliders, so mode 6 projects its position).
        {&behind, 4, false, 0.0f}, {&behind, 6, false, 0.0f},
        // In front but far off to the side.
        {&wide, 4, false, 0.0f},
        // Modes outside the table.
        {&centre, 7, false, 0.0f}, {&centre, -1, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        ValueWriter::EntityScreen v;
        v.mode = c.mode;
        v.normalised = c.normalised;
        EXPECT_EQ(Evaluate(Screen(v), c.entity), c.expected) << c.mode << " " << c.normalised;
    }
}

TEST_F(ValScreenPathTest, ScreenBoxSizesAreTheCornersSpans)
{
    const float fov = 70.0f;
    gcCamera& camera = more.Camera(mVec3(0, 0, 2), mVec3(0, 0, 0), fov);
    const eCamera& view = camera.GetCamera();
    float width = 0.0f, height = 0.0f;
    view.GetScreenExtents(&width, &height);

    // A box of half extents (1, 2, 1.5) about an entity turned by 30
    // degrees, 20 ahead and a little to the left.
    mOCS frame = Facing(30.0f);
    frame.position = mVec3(-3.0f, 20.0f, 1.0f);
    auto& boxed = more.Target(frame);
    const mVec3 half(1.0f, 2.0f, 1.5f);
    more.Solid(boxed, half);
    // The collider stands square to the world; the box in the model's own
    // frame bounds its corners there. GLM's spans of that box's corners
    // carried back to the world, and its centre.
    mVec3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (int i = 0; i < 8; ++i)
    {
        const mVec3 world((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        mVec3 atWorld;
        atWorld.Add(frame.position, world);
        mVec3 local;
        local.XformInv(atWorld, frame);
        low.Set(std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z));
        high.Set(std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z));
    }
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 8; ++i)
    {
        const mVec3 local((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
        mVec3 corner;
        corner.Xform(local, frame);
        const glm::vec3 s = GlmScreen(view, fov, corner);
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    mVec3 middle;
    middle.Xform(mVec3((low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f), frame);
    const glm::vec3 centre = GlmScreen(view, fov, middle);
    ASSERT_GT(maxX - minX, 1.0f);

    auto value = [&](int32_t mode, bool normalised, bool bounds) {
        ValueWriter::EntityScreen v;
        v.mode = mode;
        v.normalised = normalised;
        v.bounds = bounds;
        return Evaluate(Screen(v), &boxed);
    };
    EXPECT_NEAR(value(2, false, false), maxX - minX, 2e-3f);
    EXPECT_NEAR(value(3, false, false), maxY - minY, 2e-3f);
    // Normalised sizes are fractions of the full view.
    EXPECT_NEAR(value(2, true, false), (maxX - minX) / width, 1e-5f);
    EXPECT_NEAR(value(3, true, false), (maxY - minY) / height, 1e-5f);
    // With bounds, positions are the box centre's.
    EXPECT_NEAR(value(0, false, true), centre.x, 2e-3f);
    EXPECT_NEAR(value(1, true, true), centre.y / (height / 2.0f), 1e-5f);
    // Mode 6 stores the lot.
    EXPECT_EQ(value(6, false, false), 1.0f);
    EXPECT_NEAR(Slots()[0], centre.x, 2e-3f);
    EXPECT_NEAR(Slots()[1], centre.y, 2e-3f);
    EXPECT_NEAR(Slots()[2], centre.z, 1e-3f);
    EXPECT_NEAR(Slots()[3], maxX - minX, 2e-3f);
    EXPECT_NEAR(Slots()[4], maxY - minY, 2e-3f);
    EXPECT_EQ(Slots()[5], kSentinel);

    // A model without colliders: no size, the position's visibility.
    auto& bare = more.Target(mVec3(1.0f, 15.0f, 2.0f));
    const glm::vec3 at = GlmScreen(view, fov, mVec3(1.0f, 15.0f, 2.0f));
    ValueWriter::EntityScreen v;
    v.mode = 6;
    EXPECT_EQ(Evaluate(Screen(v), &bare), 1.0f);
    EXPECT_NEAR(Slots()[0], at.x, 2e-3f);
    EXPECT_EQ(Slots()[3], 0.0f);
    EXPECT_EQ(Slots()[4], 0.0f);
    v.mode = 2;
    EXPECT_EQ(Evaluate(Screen(v), &bare), 0.0f);
}

TEST_F(ValScreenPathTest, ScreenLeadProjectsTheIntercept)
{
    // Camera at the origin; the target 10 ahead moving at 5 along +X; a
    // shot of 13 meets it after t with (5t)^2 + 10^2 = (13t)^2: t = 10/12.
    const float fov = 60.0f;
    gcCamera& camera = more.Camera(mVec3(0, 0, 0), mVec3(0, 0, 0), fov);
    auto& runner = more.Target(mVec3(0.0f, 10.0f, 0.0f), mVec3(5.0f, 0.0f, 0.0f));
    const float t = 10.0f / 12.0f;
    const glm::vec3 expected = GlmScreen(camera.GetCamera(), fov, mVec3(5.0f * t, 10.0f, 0.0f));
    ValueWriter::EntityScreen v;
    v.lead = 1;
    v.speed = Num(13.0f);
    v.heightOffset = Num(100.0f); // not added when leading
    EXPECT_NEAR(Evaluate(Screen(v), &runner), expected.x, 2e-3f);
    v.mode = 1;
    EXPECT_NEAR(Evaluate(Screen(v), &runner), expected.y, 2e-3f);
    // From the hand node instead.
    v.mode = 0;
    v.node = "hand";
    const float handT = [] {
        // (1 + 5t)^2 + 100 + 4 = 169 t^2  ->  144 t^2 - 10 t - 105 = 0
        return static_cast<float>((10.0 + std::sqrt(100.0 + 4.0 * 144.0 * 105.0)) / (2.0 * 144.0));
    }();
    const glm::vec3 exactHand = GlmScreen(camera.GetCamera(), fov, mVec3(1.0f + 5.0f * handT, 10.0f, 2.0f));
    EXPECT_NEAR(Evaluate(Screen(v), &runner), exactHand.x, 2e-3f);

    // A target coming at the camera as fast as the shot: the quadratic has
    // no t^2 term and the meeting time solves 109 - 100 t = 0.
    auto& oncoming = more.Target(mVec3(3.0f, 10.0f, 0.0f), mVec3(0.0f, -5.0f, 0.0f));
    const glm::vec3 met = GlmScreen(camera.GetCamera(), fov, mVec3(3.0f, 10.0f - 5.0f * 1.09f, 0.0f));
    ValueWriter::EntityScreen same;
    same.lead = 1;
    same.speed = Num(5.0f);
    EXPECT_NEAR(Evaluate(Screen(same), &oncoming), met.x, 2e-3f);
    // Crossing at the shot's speed it is never met: the target's position.
    auto& crossing = more.Target(mVec3(3.0f, 10.0f, 0.0f), mVec3(5.0f, 0.0f, 0.0f));
    same.speed = Num(5.0f);
    const glm::vec3 there = GlmScreen(camera.GetCamera(), fov, mVec3(3.0f, 10.0f, 0.0f));
    EXPECT_NEAR(Evaluate(Screen(same), &crossing), there.x, 2e-3f);
}

TEST_F(ValScreenPathTest, ScreenFailuresAndTheReturnSlots)
{
    auto& target = more.Target(mVec3(0.0f, 10.0f, 0.0f));
    target.GetModel()->SetVisVolume(mVec3(0, 0, 0), 2.5f);
    gcCamera::s_pCurCamera = nullptr;
    ValueWriter::EntityScreen v;
    // No camera: -1, but the radius needs none.
    EXPECT_EQ(Evaluate(Screen(v), &target), -1.0f);
    v.mode = 5;
    EXPECT_EQ(Evaluate(Screen(v), &target), 2.5f);
    // No entity: -1 whatever the mode.
    v.entity = NoEntity();
    EXPECT_EQ(Screen(v)->Evaluate(), -1.0f);
    v.mode = 0;
    EXPECT_EQ(Screen(v)->Evaluate(), -1.0f);

    // Outside an event modes 4 and 6 answer the flag and store nothing (the
    // entity named explicitly, as no frame names it).
    more.Camera(mVec3(0, 0, 0), mVec3(0, 0, 0));
    gcDesiredEntityHelper named(gcDesiredEntityHelper::kExplicit);
    named.m_explicit = cHandleT<gcEntity>(&target);
    ValueWriter::EntityScreen store;
    for (int32_t mode : {4, 6})
    {
        store.mode = mode;
        gcValEntityScreenValue* screen = Screen(store);
        screen->GetEntity() = gcDesiredEntity(nullptr, named);
        EXPECT_EQ(screen->Evaluate(), 1.0f) << mode;
        for (float slot : world.scene.data.m_fLocals)
            EXPECT_EQ(slot, kSentinel) << mode;
    }
    // Inside one, only their slots change.
    store.mode = 4;
    EXPECT_EQ(Evaluate(Screen(store), &target), 1.0f);
    EXPECT_EQ(Slots()[0], 0.0f);
    EXPECT_EQ(Slots()[3], kSentinel);
}

TEST_F(ValScreenPathTest, ScreenOnAViewWithNoWidthIsZeroNotInfinite)
{
    gcCamera& camera = more.Camera(mVec3(0, 0, 0), mVec3(0, 0, 0));
    auto& target = more.Target(mVec3(2.0f, 10.0f, 1.0f));
    more.Solid(target, mVec3(1, 1, 1));
    const eViewport flat(0, 0, 0, 0);
    camera.GetCamera().SetViewport(&flat, false);
    for (int32_t mode : {0, 1, 2, 3})
    {
        ValueWriter::EntityScreen v;
        v.mode = mode;
        v.normalised = true;
        const float result = Evaluate(Screen(v), &target);
        EXPECT_EQ(result, 0.0f) << mode;
    }
}

// ---- Path distance ----------------------------------------------------

TEST_F(ValScreenPathTest, PathDistanceOnAPathOperand)
{
    ePath* path_ = more.TwoTrackPath();
    ASSERT_NE(path_, nullptr);
    ePath& path = *path_;
    ePath* single_ = more.Path({{mVec3(0, 0, 0), mVec3(0, 30, 0), mVec3(0, 30, 40)}});
    ASSERT_NE(single_, nullptr);
    ePath& single = *single_;
    auto& anyone = world.scene.Placed(mVec3(0, 0, 0));
    struct Case
    {
        const char* name;
        const ePath* path;
        int32_t result;
        int32_t startPlace;
        Body startOperand;
        int32_t endPlace;
        Body endOperand;
        Body track;
        float expected;
    } cases[] = {
        {"defaults", &path, 3, 5, nullptr, 2, nullptr, nullptr, 100.0f},
        {"no path", nullptr, 3, 5, nullptr, 2, nullptr, nullptr, -1.0f},
        {"start -5 counts as 0", &path, 3, 3, Num(-5.0f), 2, nullptr, nullptr, 100.0f},
        {"start past the end", &path, 3, 3, Num(150.0f), 2, nullptr, nullptr, 0.0f},
        {"between operands", &path, 3, 3, Num(70.0f), 3, Num(25.0f), nullptr, 45.0f},
        {"result 2", &path, 2, 5, nullptr, 2, nullptr, nullptr, -1.0f},
        {"result 4", &path, 4, 5, nullptr, 2, nullptr, nullptr, -1.0f},
        {"place 4 is the start", &path, 3, 4, nullptr, 2, nullptr, nullptr, 100.0f},
        {"track 1", &path, 3, 5, nullptr, 2, nullptr, Num(1.0f), 100.0f},
        {"track 1.9 is track 1", &path, 0, 3, Num(20.0f), 5, nullptr, Num(1.9f), 20.0f},
        {"track 2 of two", &path, 3, 5, nullptr, 2, nullptr, Num(2.0f), 0.0f},
        {"track 1 of one", &single, 3, 5, nullptr, 2, nullptr, Num(1.0f), 0.0f},
        {"track -1", &single, 3, 5, nullptr, 2, nullptr, Num(-1.0f), 0.0f},
        // Straight lines: (0,0,0) to (0,30,40) is 50 across, 30 flat.
        {"straight", &single, 0, 5, nullptr, 2, nullptr, nullptr, 50.0f},
        {"horizontal", &single, 1, 5, nullptr, 2, nullptr, nullptr, 30.0f},
        {"straight on track 1", &path, 0, 3, Num(10.0f), 3, Num(60.0f), Num(1.0f), 50.0f},
    };
    for (const Case& c : cases)
    {
        ValueWriter::PathDistance v;
        v.path = PathRef(c.path);
        v.result = c.result;
        v.startPlace = c.startPlace;
        v.startOperand = c.startOperand;
        v.endPlace = c.endPlace;
        v.endOperand = c.endOperand;
        v.track = c.track;
        EXPECT_NEAR(Evaluate(Distance(v), &anyone), c.expected, 1e-4f) << c.name;
    }
}

TEST_F(ValScreenPathTest, PathDistanceFromTheFollower)
{
    ASSERT_TRUE(more.RunningMap());
    ePath* path_ = more.TwoTrackPath();
    ASSERT_NE(path_, nullptr);
    ePath& path = *path_;
    auto& follower = more.Follower(path, mVec3(30.0f, 3.0f, 4.0f));
    ePathController& controller = follower.GetCommonControllerState()->m_pathController;
    ASSERT_EQ(controller.m_path.Get(), &path);
    ASSERT_NEAR(controller.m_currentDistance, 30.0f, 1e-4f);
    controller.m_steerDistance = 40.0f;
    controller.m_endDistance = 90.0f;

    // On track 1 a distance of track 0 keeps its parameter: 30 is 0.6 of
    // the first segment (0 to 50), 12 on track 1 (0 to 20); 40 is 16; 90
    // is 1.8, 20 + 0.8 * 80 = 84.
    struct Case
    {
        const char* name;
        bool useEntityPath;
        int32_t result;
        int32_t startPlace;
        int32_t endPlace;
        float track;
        float expected;
    } cases[] = {
        {"current", true, 3, 5, 1, 0, 30.0f},
        {"look-ahead", true, 3, 5, 0, 0, 40.0f},
        {"stop", true, 3, 5, 6, 0, 90.0f},
        {"entity", true, 3, 5, 7, 0, 30.0f},
        {"current to stop", true, 3, 1, 6, 0, 60.0f},
        {"current on track 1", true, 3, 5, 1, 1, 12.0f},
        {"look-ahead on track 1", true, 3, 5, 0, 1, 16.0f},
        {"stop on track 1", true, 3, 5, 6, 1, 84.0f},
        {"end on track 1", true, 3, 1, 2, 1, 88.0f},
        // The entity's own position: from (0,0,0) to (30,3,4).
        {"to the entity", true, 0, 5, 7, 0, std::sqrt(925.0f)},
        {"to the entity, flat", true, 1, 5, 7, 0, std::sqrt(909.0f)},
        // On track 1 the start is (0,10,5).
        {"to the entity from track 1", true, 0, 5, 7, 1, std::sqrt(900.0f + 49.0f + 1.0f)},
        // The path operand measured with the follower's distances as they
        // stand (no conversion): track 1 at 30 is (30,10,5).
        {"operand path, current on track 1", false, 0, 5, 1, 1, std::sqrt(900.0f)},
    };
    for (const Case& c : cases)
    {
        ValueWriter::PathDistance v;
        v.path = PathRef(&path);
        v.useEntityPath = c.useEntityPath;
        v.result = c.result;
        v.startPlace = c.startPlace;
        v.endPlace = c.endPlace;
        v.track = Num(c.track);
        EXPECT_NEAR(Evaluate(Distance(v), &follower), c.expected, 1e-3f) << c.name;
    }
}

TEST_F(ValScreenPathTest, PathDistanceWithoutWhatItNeeds)
{
    ePath* path_ = more.TwoTrackPath();
    ASSERT_NE(path_, nullptr);
    ePath& path = *path_;
    ValueWriter::PathDistance entityPath;
    entityPath.useEntityPath = true;
    ValueWriter::PathDistance current;
    current.path = PathRef(&path);
    current.endPlace = 1;

    // No running map yet: entity places give -1; fixed ones still measure.
    auto& follower = more.Follower(path, mVec3(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(Evaluate(Distance(entityPath), &follower), -1.0f);
    EXPECT_EQ(Evaluate(Distance(current), &follower), -1.0f);
    ValueWriter::PathDistance fixed;
    fixed.path = PathRef(&path);
    EXPECT_EQ(Evaluate(Distance(fixed), &follower), 100.0f);

    ASSERT_TRUE(more.RunningMap());
    EXPECT_EQ(Evaluate(Distance(entityPath), &follower), 100.0f);
    // An entity that follows no path.
    auto& idle = more.Target(mVec3(0, 0, 0));
    EXPECT_EQ(Evaluate(Distance(entityPath), &idle), -1.0f);
    // Without a selected primary controller, or without a common state.
    auto& unselected = more.Follower(path, mVec3(10.0f, 0.0f, 0.0f));
    unselected.SetPrimaryController(-1);
    EXPECT_EQ(Evaluate(Distance(entityPath), &unselected), -1.0f);
    auto& bare = world.scene.Physics().Entity(mVec3(0, 0, 0));
    EXPECT_EQ(Evaluate(Distance(current), &bare), -1.0f);
    // No entity at all.
    current.entity = NoEntity();
    EXPECT_EQ(Distance(current)->Evaluate(), -1.0f);
}

// ---- Path direction ---------------------------------------------------

TEST_F(ValScreenPathTest, PathDirectionAngles)
{
    ASSERT_TRUE(more.RunningMap());
    ePath* path_ = more.TwoTrackPath();
    ASSERT_NE(path_, nullptr);
    ePath& path = *path_;
    // Beside track 0 at x = 50, 5 to the left of it: the current place
    // (50,0,0) lies straight behind (-Y).
    auto& follower = more.Follower(path, mVec3(50.0f, 5.0f, 0.0f));
    ePathController& controller = follower.GetCommonControllerState()->m_pathController;
    controller.m_currentDistance = 50.0f;
    controller.m_steerDistance = 70.0f;

    const float toEnd = Heading(mVec3(50.0f, -5.0f, 0.0f));
    const float toSteer = Heading(mVec3(20.0f, -5.0f, 0.0f));
    const float toStart = Heading(mVec3(-50.0f, -5.0f, 0.0f));
    struct Case
    {
        const char* name;
        int32_t result;
        int32_t place;
        Body distance;
        float expected;
    } cases[] = {
        {"behind is 180", 0, 1, nullptr, 180.0f},
        {"to the look-ahead", 0, 0, nullptr, toSteer},
        {"to the end", 0, 3, nullptr, toEnd},
        {"operand past the end is the end", 0, 8, Num(500.0f), toEnd},
        {"operand", 0, 8, Num(70.0f), toSteer},
        {"negative operand is the start", 0, 8, Num(-5.0f), toStart},
        {"other places are the start", 0, 2, nullptr, toStart},
        {"no operand is the start", 0, 8, nullptr, toStart},
        {"flat pitch", 1, 1, nullptr, 0.0f},
        // The path's own orientation: heading -90 everywhere.
        {"path roll", 2, 1, nullptr, 0.0f},
        {"path heading", 3, 1, nullptr, -90.0f},
        {"path pitch", 4, 1, nullptr, 0.0f},
        // Travel along +X: forward heading -90, right axis along -Y.
        {"travel heading", 5, 1, nullptr, -90.0f},
        {"travel pitch", 6, 1, nullptr, 0.0f},
        {"travel right heading", 7, 1, nullptr, 180.0f},
        {"travel right pitch", 8, 1, nullptr, 0.0f},
        {"result 9", 9, 1, nullptr, 0.0f},
        {"result -1", -1, 1, nullptr, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(Direction(c.result, c.place, c.distance), &follower), c.expected, 1e-3f) << c.name;

}

TEST_F(ValScreenPathTest, PathDirectionPitchAndDegenerateCases)
{
    ASSERT_TRUE(more.RunningMap());
    ePath* path_ = more.TwoTrackPath();
    ASSERT_NE(path_, nullptr);
    ePath& path = *path_;
    auto& below = more.Follower(path, mVec3(50.0f, 0.0f, -10.0f));
    below.GetCommonControllerState()->m_pathController.m_currentDistance = 50.0f;
    EXPECT_NEAR(Evaluate(Direction(1, 1), &below), 90.0f, 1e-3f);
    // Standing on the place: a zero direction gives 0.
    auto& on = more.Follower(path, mVec3(50.0f, 0.0f, 0.0f));
    on.GetCommonControllerState()->m_pathController.m_currentDistance = 50.0f;
    EXPECT_EQ(Evaluate(Direction(0, 1), &on), 0.0f);
    EXPECT_EQ(Evaluate(Direction(1, 1), &on), 0.0f);

    // A rising path: travel pitch 45 (track 0 from (0,0,0) to (0,10,10)).
    ePath* ramp_ = more.Path({{mVec3(0, 0, 0), mVec3(0, 10, 10)}});
    ASSERT_NE(ramp_, nullptr);
    ePath& ramp = *ramp_;
    auto& climber = more.Follower(ramp, mVec3(0.0f, 5.0f, 0.0f));
    EXPECT_NEAR(Evaluate(Direction(6, 1), &climber), 45.0f, 1e-3f);
    EXPECT_NEAR(Evaluate(Direction(5, 1), &climber), 0.0f, 1e-3f);

    // A path of one point has no direction of travel.
    ePath* dot_ = more.Path({{mVec3(5, 5, 0)}});
    ASSERT_NE(dot_, nullptr);
    ePath& dot = *dot_;
    auto& stuck = more.Follower(dot, mVec3(0, 0, 0));
    for (int32_t result : {5, 6, 7, 8})
        EXPECT_EQ(Evaluate(Direction(result, 1), &stuck), 0.0f) << result;

    // An entity following nothing, or not a follower at all.
    auto& idle = more.Target(mVec3(0, 0, 0));
    EXPECT_EQ(Evaluate(Direction(3, 1), &idle), 0.0f);
    auto& bare = world.scene.Physics().Entity(mVec3(0, 0, 0));
    EXPECT_EQ(Evaluate(Direction(3, 1), &bare), 0.0f);
}

// ---- Stored forms -----------------------------------------------------

TEST_F(ValScreenPathTest, StoredFormsAtEveryVersion)
{
    ePath* path_ = more.TwoTrackPath();
    ASSERT_NE(path_, nullptr);
    ePath& path = *path_;

    // Velocity: version 1 only.
    bool ok = false;
    auto* velocity = Stored<gcValEntityVelocity>([](W& w) { ValueWriter::EntityVelocityNode(w, FirstObject(), 4); }, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(velocity->GetComponent(), 4);
    auto* rejected = Stored<gcValEntityVelocity>([](W& w) { ValueWriter::EntityVelocityNode(w, FirstObject(), 4, 2); }, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rejected->GetComponent(), 8);

    // Screen: version 4 has no flags, 5 has both; 3 and 6 are refused.
    for (uint32_t version : {3u, 4u, 5u, 6u})
    {
        ValueWriter::EntityScreen v;
        v.version = version;
        v.entity = FirstObject();
        v.camera = [](W& w) { RefWriter::CameraBlock(w, 3, RefWriter::Entity()); };
        v.node = "Left_Hand";
        v.mode = 6;
        v.lead = 2;
        v.speed = Num(7.0f);
        v.spare = Num(8.0f);
        v.heightOffset = Num(9.0f);
        v.normalised = true;
        v.bounds = true;
        auto* screen = Stored<gcValEntityScreenValue>([&](W& w) { ValueWriter::EntityScreenValueNode(w, v); }, &ok);
        const bool accepted = version == 4 || version == 5;
        EXPECT_EQ(ok, accepted) << version;
        if (!accepted)
        {
            EXPECT_EQ(screen->GetMode(), 0);
            EXPECT_TRUE(screen->GetNodeName().IsEmpty());
            continue;
        }
        EXPECT_STREQ(screen->GetNodeName().Get(), "left_hand");
        EXPECT_EQ(screen->GetNodeName(), cName("left_hand"));
        EXPECT_EQ(screen->GetCamera().GetKind(), 3);
        EXPECT_EQ(screen->GetMode(), 6);
        EXPECT_TRUE(screen->GetLead());
        EXPECT_EQ(screen->GetProjectileSpeed().Evaluate(), 7.0f);
        EXPECT_EQ(screen->GetSpare().Evaluate(), 8.0f);
        EXPECT_EQ(screen->GetHeightOffset().Evaluate(), 9.0f);
        EXPECT_EQ(screen->GetNormalised(), version == 5);
        EXPECT_EQ(screen->GetBounds(), version == 5);
    }

    // Path distance: version 1 drops its spare word and, like version 2,
    // measures the entity's path; version 3 holds everything.
    for (uint32_t version : {0u, 1u, 2u, 3u, 4u})
    {
        ValueWriter::PathDistance v;
        v.version = version;
        v.entity = FirstObject();
        v.spareWord = 0xDEADBEEF;
        v.result = 1;
        v.endPlace = 6;
        v.startPlace = 3;
        v.startOperand = Num(4.0f);
        v.endOperand = Num(5.0f);
        v.path = PathRef(&path);
        v.track = Num(1.0f);
        auto* distance = Stored<gcValPathDistance>([&](W& w) { ValueWriter::PathDistanceNode(w, v); }, &ok, PathPool());
        const bool accepted = version >= 1 && version <= 3;
        EXPECT_EQ(ok, accepted) << version;
        if (!accepted)
        {
            EXPECT_EQ(distance->GetResult(), 3);
            EXPECT_FALSE(distance->GetUseEntityPath());
            continue;
        }
        EXPECT_EQ(distance->GetResult(), 1) << version;
        EXPECT_EQ(distance->GetEndPlace(), 6) << version;
        EXPECT_EQ(distance->GetStartPlace(), version >= 2 ? 3 : 5) << version;
        EXPECT_EQ(distance->GetStartOperand().Evaluate(), version >= 2 ? 4.0f : 0.0f) << version;
        EXPECT_EQ(distance->GetEndOperand().Evaluate(), 5.0f) << version;
        EXPECT_EQ(distance->GetPath().Get(true), version == 3 ? &path : nullptr) << version;
        EXPECT_EQ(distance->GetUseEntityPath(), version < 3) << version;
        EXPECT_EQ(distance->GetTrack().Evaluate(), version == 3 ? 1.0f : 0.0f) << version;
    }

    // Path direction: places 5, 6 and 7 are read as 0, 1 and 3; the spare
    // kind is kept; versions 1 and 4 are refused.
    struct Place
    {
        int32_t stored;
        int32_t read;
    } places[] = {{5, 0}, {6, 1}, {7, 3}, {8, 8}, {2, 2}, {0, 0}};
    for (uint32_t version : {2u, 3u})
        for (const Place& p : places)
        {
            auto* direction = Stored<gcValEntityPathDirection>(
                [&](W& w) { ValueWriter::EntityPathDirectionNode(w, FirstObject(), 4, 11, p.stored, Num(2.0f), version); },
                &ok);
            EXPECT_TRUE(ok);
            EXPECT_EQ(direction->GetPlace(), p.read) << version << " " << p.stored;
            EXPECT_EQ(direction->GetResult(), 4);
            EXPECT_EQ(direction->GetSpareKind(), 11);
            EXPECT_EQ(direction->GetDistance().Evaluate(), version == 3 ? 2.0f : 0.0f);
        }
    for (uint32_t version : {1u, 4u})
    {
        auto* direction = Stored<gcValEntityPathDirection>(
            [&](W& w) { ValueWriter::EntityPathDirectionNode(w, FirstObject(), 4, 11, 6, nullptr, version); }, &ok);
        EXPECT_FALSE(ok) << version;
        EXPECT_EQ(direction->GetResult(), 0);
        EXPECT_EQ(direction->GetPlace(), 0);
    }
}

TEST_F(ValScreenPathTest, TruncatedBlocksFailWithinTheirBytes)
{
    ePath* path_ = more.TwoTrackPath();
    ASSERT_NE(path_, nullptr);
    ePath& path = *path_;
    auto bytes = [](const Body& entry) {
        W w;
        entry(w);
        return w.Finish();
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> whole;
        const cType* type;
    } cases[] = {
        {"velocity", bytes([](W& w) { ValueWriter::EntityVelocityNode(w, FirstObject(), 3); }),
         gcValEntityVelocity::Type()},
        {"screen",
         bytes([](W& w) {
             ValueWriter::EntityScreen v;
             v.entity = FirstObject();
             v.node = "hand";
             v.camera = CurrentCamera();
             v.heightOffset = Num(2.0f);
             v.bounds = true;
             ValueWriter::EntityScreenValueNode(w, v);
         }),
         gcValEntityScreenValue::Type()},
        {"distance",
         bytes([&](W& w) {
             ValueWriter::PathDistance v;
             v.entity = FirstObject();
             v.path = PathRef(&path);
             v.track = Num(1.0f);
             ValueWriter::PathDistanceNode(w, v);
         }),
         gcValPathDistance::Type()},
        {"direction",
         bytes([](W& w) { ValueWriter::EntityPathDirectionNode(w, FirstObject(), 1, 0, 8, Num(3.0f)); }),
         gcValEntityPathDirection::Type()},
    };
    for (const Case& c : cases)
    {
        // Cut at points inside the class block (the file's header and the
        // type id stay whole; the trailer word goes).
        const size_t size = c.whole.size();
        for (size_t keep : {size - 12, size * 3 / 4, size / 2})
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(keep));
            const std::vector<uint8_t> cut(c.whole.begin(), c.whole.begin() + static_cast<long>(keep));
            auto file = Open(cut);
            uint8_t id[4] = {};
            ASSERT_EQ(file->ReadBytes(id, 4), 4u);
            cBase* node = c.type->New(world.scene.Pool(), nullptr);
            nodes.push_back(node);
            EXPECT_FALSE(node->Read(*file, world.scene.Pool()));
            EXPECT_LE(file->GetCurrentPos(), keep);
        }
    }
}

} // namespace gcValScreenPathTestNs
