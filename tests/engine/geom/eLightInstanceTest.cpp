// Placed lights: the light they build and its settings, names, switching
// on and off, the frame update with its fade-outs, shadow invalidation near
// a changing model and the stored block.
#include "engine/geom/eLightInstance.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/geom/eLight.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/world/eWorld.h"
#include "math/mSphere.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/TestLight.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The tests share one fixture: a pool for the kind and the lights, a world whose hand-over they
// run by hand, and a vector that owns what Place makes. A test changes an instance or its light,
// checks the immediate effect, then runs CleanGeomStateChangedList or UpdateAll and checks the
// delayed one. The ring of active instances is reached through static functions and is not tied to
// a fixture, so the absolute counts from RingSize hold only if each test starts with an empty
// ring.
class LightInstanceTest : public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        m_kind = new (&m_pool) TestLightKind(nullptr);
        m_kind->SetName("Bulb");
        cManager::Add(m_kind);
    }
    void TearDown() override
    {
        // The instances go first, while their kind and world still exist. The hand-over then works
        // off what their lights left queued, and the kind is deleted only when no placed instance
        // uses it any more.
        m_instances.clear();
        m_world.CleanGeomStateChangedList();
        delete m_kind;
    }

    // A placed light of the test kind, switched on in the world, whose
    // light stands at x with the radius as its visibility sphere.
    eLightInstance* Place(float x = 0.0f, float radius = 1.0f, int mode = 0)
    {
        auto instance = std::make_unique<eLightInstance>();
        instance->SetKindTemplate(cHandleT<eGeomTemplate>(m_kind));
        instance->GetSettings().m_nLightMode = mode;
        instance->GetSettings().m_bRandomGraphStart = false;
        // Kind and settings have to be in place by now, because Reset builds the light from them;
        // without a kind GetLight would return null below.
        instance->Reset(&m_pool, false);
        eLight* light = instance->GetLight();
        mOCS at = mOCS::Identity();
        at.position = mVec3(x, 0, 0);
        light->SetLocalToParent(at);
        light->SetVisVolume(mVec3::Zero(), radius);
        instance->SetWorld(&m_world);
        instance->Activate(true);
        // An update with default times settles the light's update flags. The UpdateAll test
        // depends on this when it expects a freshly placed light to have none set.
        light->Update(cTimeValue(), cTimeValue());
        light->UpdateLocalToWorld();
        // The hand-over empties the state-changed ring, so a light found there later was queued by
        // the test itself and not by its placement.
        m_world.CleanGeomStateChangedList();
        m_instances.push_back(std::move(instance));
        // The vector holds pointers, so the returned address stays valid when later calls make the
        // vector grow. It ends when the instance is popped or cleared.
        return m_instances.back().get();
    }

    // Members are destroyed in reverse order, so the pool, declared first, outlives the world and
    // the instances whose lights it holds.
    cDynamicMemPool m_pool{"placed light test", 4 * 1024 * 1024, 0};
    TestLightKind* m_kind = nullptr;
    eWorld m_world;
    std::vector<std::unique_ptr<eLightInstance>> m_instances;
};

int RingSize()
{
    int n = 0;
    // The walk stops at null: GetNextActive ends the list after its last element and does not lead
    // back to the first.
    for (eLightInstance* i = eLightInstance::GetFirstActive(); i; i = i->GetNextActive())
        ++n;
    return n;
}

TEST_F(LightInstanceTest, ANewInstanceBuildsItsLightFromItsSettings)
{
    eLightInstance instance;
    instance.SetKindTemplate(cHandleT<eGeomTemplate>(m_kind));
    eLightInstance::eSettings& s = instance.GetSettings();
    s.m_nLightMode = 0;
    s.m_color = eColor(0xFF204060u);
    s.m_fIntensity = 3.0f;
    s.m_fRadius = 6.0f;
    s.m_nMaterialLayer = 1;
    s.m_fSpotWidth = 1.0f;
    s.m_fSpotHeight = 50.0f;
    instance.Reset(&m_pool, false);
    eLight* light = instance.GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetType(), TestLight::Type());
    EXPECT_EQ(light->GetCurrentColor(), eColor(0xFF204060u));
    EXPECT_EQ(light->GetCurrentIntensity(), 3.0f);
    EXPECT_EQ(light->GetRadius(), 6.0f);
    EXPECT_EQ(light->GetMaterialLayer(), 1);
    EXPECT_FALSE(light->GetDynamicShadowDrawn());
    // Reset writes the limited value back into the settings, which is why it shows through the
    // reference s. The height is 50, so the width of 1 is raised to 50 / 20 = 2.5.
    EXPECT_FLOAT_EQ(s.m_fSpotWidth, 2.5f) << "the spot's sides differ at most 20 times";
    EXPECT_STREQ(instance.GetName(), "Bulb");

    // Straight down from the origin.
    const mOCS& frame = light->GetLocalToWorld();
    EXPECT_EQ(frame.position.x, 0.0f);
    EXPECT_NEAR(frame.basis.forward.z, -1.0f, 1e-6f);

    // A reset keeps the light where it is, and the other side of the spot
    // is limited too.
    mOCS moved = frame;
    moved.position = mVec3(5, 6, 7);
    light->ApplyLocalToWorld(moved);
    s.m_fSpotWidth = 60.0f;
    s.m_fSpotHeight = 2.0f;
    instance.Reset(&m_pool, false);
    // A second Reset reuses the light it finds, so pointers to it stay valid and the frame applied
    // above survives. Here the height is the short side and becomes 60 / 20 = 3.
    EXPECT_EQ(instance.GetLight(), light);
    EXPECT_EQ(light->GetLocalToWorld().position.y, 6.0f);
    EXPECT_FLOAT_EQ(s.m_fSpotHeight, 3.0f);
}

TEST_F(LightInstanceTest, NamesComeFromTheKindOnlyForUnnamedInstances)
{
    eLightInstance named;
    named.SetName("Porch");
    named.SetKindTemplate(cHandleT<eGeomTemplate>(m_kind));
    named.Reset(&m_pool, false);
    EXPECT_STREQ(named.GetName(), "Porch");

    // This kind is declared before the instance that uses it, so it is destroyed after it.
    TestLightKind unnamed;
    cManager::Add(&unnamed);
    eLightInstance instance;
    instance.SetKindTemplate(cHandleT<eGeomTemplate>(&unnamed));
    instance.Reset(&m_pool, false);
    EXPECT_STREQ(instance.GetName(), "( Unnamed )");

    // Without a kind there is no light and no name.
    eLightInstance none;
    none.Reset(&m_pool, false);
    EXPECT_EQ(none.GetLight(), nullptr);
    EXPECT_STREQ(none.GetName(), "");
}

TEST_F(LightInstanceTest, SwitchingOnAndOffMovesTheLightAndTheRing)
{
    eLightInstance* on = Place();
    eLight* light = on->GetLight();
    EXPECT_TRUE(on->IsActive());
    EXPECT_TRUE(light->IsActive());
    EXPECT_EQ(light->GetWorld(), &m_world);
    EXPECT_EQ(RingSize(), 1);

    on->Activate(false);
    EXPECT_FALSE(on->IsActive());
    // Switching off takes effect on the light at once, but its world pointer is cleared only by
    // the hand-over below.
    EXPECT_FALSE(light->IsActive());
    m_world.CleanGeomStateChangedList();
    EXPECT_EQ(light->GetWorld(), nullptr) << "taken out at the hand-over";
    EXPECT_EQ(RingSize(), 0);

    // Mode 2: in the world, never switched on nor in the ring.
    eLightInstance* preview = Place(0.0f, 1.0f, eLightInstance::kModePreviewOnly);
    EXPECT_EQ(preview->GetLight()->GetWorld(), &m_world);
    EXPECT_FALSE(preview->GetLight()->IsActive());
    EXPECT_FALSE(preview->IsActive());
    // The activate flag records the request even though the mode keeps the instance from becoming
    // active, so the flag alone does not tell whether a light is on.
    EXPECT_TRUE(preview->GetActivateFlag());
    EXPECT_TRUE(preview->GetSettings().m_bNoSpecular);
    EXPECT_EQ(RingSize(), 0);

    // An instance deleted while on leaves the ring.
    Place();
    Place();
    EXPECT_EQ(RingSize(), 2);
    // Popping destroys the last instance while it is still active. Its destructor has to unlink
    // it, or the next walk of the ring would read freed memory.
    m_instances.pop_back();
    EXPECT_EQ(RingSize(), 1);
}

TEST_F(LightInstanceTest, UpdateAllSwitchesOffWhatFadedOutAfterTheWalk)
{
    eLightInstance* fading = Place();
    eLightInstance* slow = Place();
    eLightInstance* steady = Place();
    // Only the lights are told to fade here; their instances stay active until UpdateAll finds a
    // level of 0. After 300 of 600 the first is at 0.5 and after 600 at 0, while the second still
    // has 5400 of its 6000 to go.
    fading->GetLight()->Activate(false, cTimeValue(600));
    slow->GetLight()->Activate(false, cTimeValue(6000));
    // The setters mark nothing: something must mark the lights.
    fading->GetLight()->DirtyUpdateFlag(eLight::kUpdateSettings);
    slow->GetLight()->DirtyUpdateFlag(eLight::kUpdateSettings);
    ASSERT_EQ(steady->GetLight()->GetUpdateFlags(), 0u);

    eLightInstance::UpdateAll(cTimeValue(300));
    EXPECT_TRUE(fading->IsActive());
    EXPECT_FLOAT_EQ(fading->GetLight()->GetActivationLevel(), 0.5f);
    EXPECT_EQ(steady->GetLight()->GetUpdateFlags(), 0u) << "not evaluated";

    eLightInstance::UpdateAll(cTimeValue(300));
    EXPECT_FALSE(fading->IsActive()) << "switched off in the frame it reached 0";
    EXPECT_FALSE(fading->GetActivateFlag());
    EXPECT_TRUE(slow->IsActive());
    EXPECT_TRUE(steady->IsActive());
    EXPECT_EQ(RingSize(), 2);
}

TEST_F(LightInstanceTest, MoreFadedLightsThanOneUpdateHoldsGoAtTheNext)
{
    // Five more than one call can switch off: the first UpdateAll takes kMaxFadedPerUpdate and
    // leaves 5 in the ring, the second takes those.
    const int count = eLightInstance::kMaxFadedPerUpdate + 5;
    for (int i = 0; i < count; ++i)
        Place()->GetLight()->Activate(false, cTimeValue());
    ASSERT_EQ(RingSize(), count);
    eLightInstance::UpdateAll(cTimeValue(20));
    EXPECT_EQ(RingSize(), 5);
    // The survivors are the five placed last, so the instances are handled in the order in which
    // they were switched on.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_instances[size_t(count - 5 + i)]->IsActive(), true);
    eLightInstance::UpdateAll(cTimeValue(20));
    EXPECT_EQ(RingSize(), 0);
}

TEST_F(LightInstanceTest, InvalidateLightsDropsTheShadowsOfLightsItReaches)
{
    eLightInstance* near = Place(0.0f, 1.0f);
    eLightInstance* touching = Place(3.0f, 1.0f);
    eLightInstance* far = Place(10.0f, 1.0f);
    struct Case
    {
        mSphere sphere;
        bool nearHit, touchingHit;
    };
    // The lights have radius 1 and stand at x = 0, 3 and 10. The sphere at 1.5 is 1.5 away from
    // the first two, exactly the sum of the radii 0.5 + 1, and 8.5 from the third. The sphere of
    // 0.25 at 0 is 3 away from the second light, more than 1.25. The first sphere lies inside the
    // first light, so only its zero radius keeps it from counting.
    const Case cases[] = {
        {mSphere(mVec3(0, 0, 0), 0.0f), false, false}, // radius 0: nothing
        {mSphere(mVec3(1.5f, 0, 0), 0.5f), true, true}, // reaches both (touching counts)
        {mSphere(mVec3(0, 0, 0), 0.25f), true, false},  // inside the first
    };
    // A sun light at the spheres' place is never reached.
    TestSunLightKind sunKind;
    cManager::Add(&sunKind);
    eLightInstance sun;
    sun.SetKindTemplate(cHandleT<eGeomTemplate>(&sunKind));
    sun.GetSettings().m_nLightMode = 0;
    sun.Reset(&m_pool, false);
    ASSERT_NE(sun.GetLight(), nullptr);
    ASSERT_TRUE(sun.GetLight()->IsA(eSunLight::Type()));
    // A radius of 100 encloses every sphere in the table, so distance cannot be what spares the
    // sun light; its type must be.
    sun.GetLight()->SetVisVolume(mVec3::Zero(), 100.0f);
    sun.Activate(true);
    for (const Case& c : cases)
    {
        eLightInstance::InvalidateLights(c.sphere);
        EXPECT_FALSE(sun.GetLight()->GetShadowsInvalid());
        EXPECT_EQ(near->GetLight()->GetShadowsInvalid(), c.nearHit);
        EXPECT_EQ(touching->GetLight()->GetShadowsInvalid(), c.touchingHit);
        EXPECT_FALSE(far->GetLight()->GetShadowsInvalid());
        // A light that is hit also queues itself for the hand-over, which is what clears the mark
        // again before the next case.
        EXPECT_EQ(near->GetLight()->IsInStateChangedList(), c.nearHit);
        m_world.CleanGeomStateChangedList();
        EXPECT_FALSE(near->GetLight()->GetShadowsInvalid()) << "dropped at the hand-over";
    }
}

// A model whose mesh casts shadows drops the cached shadows of the placed
// lights around it when it turns active or inactive in its world (a model
// that casts none leaves them); lights out of its reach keep theirs.
TEST_F(LightInstanceTest, AShadowCastingModelTurningOnOrOffDropsTheShadowsAroundIt)
{
    eLightInstance* near = Place(0.0f, 1.0f);
    eLightInstance* far = Place(10.0f, 1.0f);
    for (const bool casts : {true, false})
    {
        SCOPED_TRACE(casts ? "casts shadows" : "casts none");
        auto* mesh = new (&m_pool) eDynamicMesh(nullptr);
        // Half a unit around the origin overlaps the near light's sphere and falls well short of
        // the far one, which begins at x = 9.
        mesh->SetRadius(0.5f);
        mesh->SetBoundingSphere(mSphere(mVec3::Zero(), 0.5f));
        // This flag is the only difference between the two passes, and it decides whether the
        // model affects the lights.
        mesh->m_bInCullType10Views = casts;
        ASSERT_TRUE(cManager::Add(mesh));
        eDynamicModelTemplate modelTemplate;
        modelTemplate.SetMesh(cHandleT<eMesh>(mesh));
        {
            // The inner scope destroys the model before its mesh is removed from the manager and
            // deleted.
            eDynamicModel model;
            model.SetTemplatePointer(&modelTemplate);
            model.Reset(&m_pool, true);
            model.SetWorld(&m_world);
            for (const bool active : {true, false})
            {
                model.SetGeomFlagsOnOff(active ? eGeom::kFlagActive : 0, active ? 0 : eGeom::kFlagActive);
                EXPECT_EQ(near->GetLight()->GetShadowsInvalid(), casts) << active;
                EXPECT_FALSE(far->GetLight()->GetShadowsInvalid()) << active;
                // Clearing the mark between the two steps makes the second check prove that
                // turning inactive drops the shadows by itself.
                m_world.CleanGeomStateChangedList();
            }
            model.SetWorld(nullptr);
        }
        cManager::Remove(mesh);
        delete mesh;
    }
}

TEST_F(LightInstanceTest, ACopyTakesTheSettingsTheFrameAndTheWorld)
{
    eLightInstance* source = Place(4.0f);
    source->GetSettings().m_color = eColor(0xFF112233u);
    source->GetSettings().m_nLightOpMask = 0x30;
    // The copy's light comes from the pool that holds the copy.
    std::unique_ptr<eLightInstance> made(static_cast<eLightInstance*>(eLightInstance::New(&m_pool, nullptr)));
    eLightInstance& copy = *made;
    copy.AssignCopy(source);
    ASSERT_NE(copy.GetLight(), nullptr);
    EXPECT_NE(copy.GetLight(), source->GetLight());
    // The source's colour was changed after its light was built and without a Reset, so this
    // colour can only have come from the copied settings, not from the source's light.
    EXPECT_EQ(copy.GetLight()->GetCurrentColor(), eColor(0xFF112233u));
    EXPECT_EQ(copy.GetSettings().m_nLightOpMask, 0x30u);
    EXPECT_EQ(copy.GetWorld(), &m_world);
    EXPECT_FALSE(copy.IsActive());
    EXPECT_EQ(copy.GetLight()->GetLocalToWorld().position.x, 4.0f);
    EXPECT_STREQ(copy.GetName(), "Bulb");
}

TEST_F(LightInstanceTest, TheBlockReadsTheSettingsInStoredOrder)
{
    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        SceneFiles::LightInstance stored;
        stored.version = version;
        stored.name = "Porch";
        stored.lightMode = 1;
        stored.lightOpMask = 0x0F;
        stored.startsActive = false;
        stored.scriptControlled = true;
        stored.materialLayer = 2;
        stored.settings.color = 0xFF102030;
        // All nine values differ, so a word read from the wrong place shows up. The first is
        // checked as the intensity and the last as the spot angle.
        stored.settings.words = {2.0f, 6.0f, 0.25f, 0.5f, 8.0f, 0.125f, 1.5f, 3.0f, 45.0f};
        stored.settings.projectionX = 0.5f;
        ObjectFileWriter w;
        SceneFiles::LightInstanceBlock(w, stored);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eLightInstance instance;
        const bool read = instance.Read(*file, &m_pool);
        // The marker follows the block directly. Reading it back shows that Read consumed exactly
        // the block, even for version 3, which it refuses.
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        const eLightInstance::eSettings& s = instance.GetSettings();
        if (version == 3)
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(s.m_nLightMode, eLightInstance::kModePreviewOnly);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_STREQ(instance.GetName(), "Porch");
        // Version 1 ignores the stored mode of 1 and ends as preview only, which also turns
        // specular off; version 2 keeps the stored mode.
        EXPECT_EQ(s.m_nLightMode, version == 1 ? eLightInstance::kModePreviewOnly : 1);
        EXPECT_EQ(s.m_bNoSpecular, version == 1);
        EXPECT_EQ(s.m_nLightOpMask, 0x0Fu);
        EXPECT_FALSE(s.m_bStartsActive);
        EXPECT_TRUE(s.m_bScriptControlled);
        EXPECT_EQ(s.m_nMaterialLayer, 2);
        EXPECT_EQ(s.m_color, eColor(0xFF102030u));
        EXPECT_EQ(s.m_fIntensity, 2.0f);
        EXPECT_EQ(s.m_fSpotAngle, 45.0f);
        EXPECT_EQ(s.m_fProjectionX, 0.5f);
        EXPECT_EQ(s.m_fProjectionY, 1.0f);
        EXPECT_EQ(instance.GetLight(), nullptr) << "no kind, no light";
    }
}

} // namespace
