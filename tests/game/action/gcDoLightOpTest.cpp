// Scripts driving placed lights: which lights of the running map and of its
// two loaded regions a masked light action reaches (group mask, dynamic
// flag, the prefab's own mask), in which order, what each operation does to
// a light and its place on the active list, fade times and curve operands.
#include "core/cGroup.h"
#include "core/cManager.h"
#include "engine/geom/eLight.h"
#include "engine/geom/eLightInstance.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "game/action/gcDoLightOp.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcPrefab.h"
#include "game/value/gcValNumber.h"
#include "tests/support/LightOpScene.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace gcDoLightOpTestNs
{
namespace
{
constexpr eColor kWhite{0xFFFFFFFFu};
constexpr eColor kRed{0xFFFF0000u};
constexpr eColor kBlue{0xFF0000FFu};
const float kEmpty = std::nanf("");

// Gives the operand the number, or empties it for NaN.
void SetNumber(gcDesiredValue& operand, float value)
{
    operand.SetValue(std::isnan(value) ? nullptr : new gcValNumber(nullptr, value));
}

class LightOpTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_scene.Ok()); }
    void TearDown() override
    {
        for (cObject* curve : m_curves)
            delete curve;
    }

    template <class T>
    T* Curve()
    {
        auto* curve = new T(nullptr);
        curve->SetGUID(cGUID(0x11A8, static_cast<uint32_t>(m_curves.size()) + 1));
        cManager::Add(curve);
        m_curves.push_back(curve);
        return curve;
    }
    // An action on the placed lights of the mask.
    static void Placed(gcDoLightOp& action, uint32_t mask, int32_t op)
    {
        action.SetTarget(gcDoLightOp::kTargetPlaced);
        action.SetLightMask(mask);
        action.SetOp(op);
        action.SetRandomStart(false);
    }
    static void SetCurve(gcDoLightOp& action, const cObject* curve) { action.GetGraph().GetHelper().m_explicit = cHandle(curve); }
    // The lights of the scene on the active list, in list order.
    static std::vector<gcLightInstance*> ActiveOf(const std::set<gcLightInstance*>& ours)
    {
        std::vector<gcLightInstance*> order;
        for (eLightInstance* light = eLightInstance::GetFirstActive(); light; light = light->GetNextActive())
            if (ours.count(static_cast<gcLightInstance*>(light)))
                order.push_back(static_cast<gcLightInstance*>(light));
        return order;
    }

    LightOpScene m_scene;
    std::vector<cObject*> m_curves;
};

// Which lights an action's mask reaches: the light's own group mask must
// share a bit, its dynamic flag must be set, and a prefab's lights are
// looked at only when the prefab's own mask shares a bit too.
TEST_F(LightOpTest, TheMaskTheDynamicFlagAndThePrefabMaskSelectTheLights)
{
    gcLightInstance* direct1 = m_scene.Light(0, 0x1);
    gcLightInstance* direct2 = m_scene.Light(1, 0x2);
    gcLightInstance* direct3 = m_scene.Light(2, 0x5);
    gcLightInstance* fixed = m_scene.Light(1, 0xFFFFFFFF, false);
    gcPrefab* open = m_scene.Prefab(2, 0x1, {0x1, 0x2});
    gcPrefab* closed = m_scene.Prefab(0, 0x2, {0x1});
    ASSERT_TRUE(direct1 && direct2 && direct3 && fixed && open && closed);
    gcLightInstance* open1 = LightOpScene::PrefabLight(*open, 0);
    gcLightInstance* open2 = LightOpScene::PrefabLight(*open, 1);
    gcLightInstance* closed1 = LightOpScene::PrefabLight(*closed, 0);
    ASSERT_TRUE(open1 && open2 && closed1);
    gcLightInstance* all[] = {direct1, direct2, direct3, fixed, open1, open2, closed1};

    struct Case
    {
        uint32_t mask;
        std::set<gcLightInstance*> changed;
    };
    const Case cases[] = {
        {0x0, {}},
        // closed1 would match, but its prefab's own mask does not.
        {0x1, {direct1, direct3, open1}},
        // open2 would match, but its prefab's mask does not; the closed
        // prefab's does, but its light's does not.
        {0x2, {direct2}},
        {0x4, {direct3}},
        {0x3, {direct1, direct2, direct3, open1, open2, closed1}},
        {0x80000000, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        for (gcLightInstance* light : all)
            light->GetLight()->SetColor(kWhite, cHandleT<eColorGraphObject>(), 1.0f, false, 0);
        gcDoLightOp action;
        Placed(action, c.mask, gcDoLightOp::kColor);
        action.SetColor(kRed);
        EXPECT_EQ(action.Evaluate(), 1.0f);
        for (gcLightInstance* light : all)
            EXPECT_EQ(light->GetLight()->GetColorSetting(0).m_color, c.changed.count(light) ? kRed : kWhite)
                << light->GetGUID().m_low;
    }
}

// With both slots loaded: the map's own lights, the map's prefab lights,
// then slot 0's, then slot 1's. Switching lights on that are off the
// active list puts them back on it in the order the action reached them.
TEST_F(LightOpTest, TheMapComesBeforeSlotZeroBeforeSlotOneAndDirectLightsBeforePrefabs)
{
    // Made last place first, prefabs before the direct lights, so that the
    // order of making them tells nothing.
    std::vector<gcLightInstance*> expected;
    std::vector<gcLightInstance*> byPlace[LightOpScene::kNumPlaces];
    for (int place = LightOpScene::kNumPlaces - 1; place >= 0; --place)
    {
        gcPrefab* prefab = m_scene.Prefab(place, 0x8, {0x8, 0x8});
        ASSERT_NE(prefab, nullptr);
        gcLightInstance* first = m_scene.Light(place, 0x8);
        gcLightInstance* second = m_scene.Light(place, 0x18);
        ASSERT_TRUE(first && second);
        byPlace[place] = {first, second, LightOpScene::PrefabLight(*prefab, 0), LightOpScene::PrefabLight(*prefab, 1)};
    }
    for (const auto& lights : byPlace)
        expected.insert(expected.end(), lights.begin(), lights.end());
    const std::set<gcLightInstance*> ours(expected.begin(), expected.end());
    for (gcLightInstance* light : expected)
        light->Activate(false);
    ASSERT_TRUE(ActiveOf(ours).empty());

    // The walk changes no group and allocates nothing.
    unsigned used[LightOpScene::kNumPlaces];
    int prefabs[LightOpScene::kNumPlaces];
    for (int place = 0; place < LightOpScene::kNumPlaces; ++place)
    {
        used[place] = m_scene.Pool(place)->GetAllocator()->GetUsedSize();
        prefabs[place] = m_scene.Region(place)->FindGroup(gcPrefab::Type())->GetCount();
    }

    gcDoLightOp on;
    Placed(on, 0x8, gcDoLightOp::kOn);
    EXPECT_EQ(on.Evaluate(), 1.0f);
    EXPECT_EQ(ActiveOf(ours), expected);
    for (int place = 0; place < LightOpScene::kNumPlaces; ++place)
    {
        EXPECT_EQ(m_scene.Pool(place)->GetAllocator()->GetUsedSize(), used[place]) << place;
        EXPECT_EQ(m_scene.Region(place)->FindGroup(gcPrefab::Type())->GetCount(), prefabs[place]) << place;
    }
    for (gcLightInstance* light : expected)
    {
        EXPECT_TRUE(light->GetLightGeom()->IsActive());
        EXPECT_EQ(light->GetLight()->GetActivationLevel(), 1.0f);
    }
}

// Switching on re-lists a light that left the active list and switches its
// light on; switching off fades the light and leaves it listed (the map's
// light update takes it off once it has faded out).
TEST_F(LightOpTest, OnRelistsALightAndOffLeavesItListed)
{
    gcLightInstance* light = m_scene.Light(1, 0x1);
    ASSERT_NE(light, nullptr);
    eLight* geom = light->GetLight();
    gcDoLightOp off;
    Placed(off, 0x1, gcDoLightOp::kOff);
    SetNumber(off.GetFadeTime(), 1.0f);
    EXPECT_EQ(off.Evaluate(), 1.0f);
    EXPECT_TRUE(light->IsActive());
    EXPECT_EQ(geom->GetActivationFadeTime(), cTimeValue(600));
    EXPECT_EQ(geom->GetActivationRate(), -1.0f);
    eLightInstance::UpdateAll(cTimeValue(600));
    EXPECT_FALSE(light->IsActive()) << "faded out";
    EXPECT_EQ(geom->GetActivationLevel(), 0.0f);

    gcDoLightOp on;
    Placed(on, 0x1, gcDoLightOp::kOn);
    EXPECT_EQ(on.Evaluate(), 1.0f);
    EXPECT_TRUE(light->IsActive());
    EXPECT_TRUE(light->GetActivateFlag());
    EXPECT_EQ(geom->GetActivationLevel(), 1.0f);
    // Already listed: on again changes nothing of the list.
    EXPECT_EQ(on.Evaluate(), 1.0f);
    EXPECT_TRUE(light->IsActive());
}

// The operands as each operation hands them to the light: fade times in
// ticks truncated, empty rate and scale 1.0, empty intensity 0.0; a curve
// of the other kind, a missing curve or an unknown operation do nothing.
TEST_F(LightOpTest, EachOperationReachesTheLightWithItsOperands)
{
    gcLightInstance* light = m_scene.Light(2, 0x1);
    ASSERT_NE(light, nullptr);
    eLight& geom = *light->GetLight();
    auto* data = Curve<eDataGraphObject>();
    auto* colors = Curve<eColorGraphObject>();

    struct Case
    {
        const char* what;
        int32_t op;
        float fade, intensity, rate, scale;
        const cObject* curve;
        bool changes;
    };
    const Case cases[] = {
        {"on, no fade", 0, kEmpty, kEmpty, kEmpty, kEmpty, nullptr, true},
        {"off over 0.0999 s", 1, 0.0999f, kEmpty, kEmpty, kEmpty, nullptr, true},
        {"intensity, empty", 2, 0.0999f, kEmpty, kEmpty, kEmpty, nullptr, true},
        {"intensity 0.5", 2, 2.0f, 0.5f, kEmpty, kEmpty, nullptr, true},
        {"float curve, defaults", 3, kEmpty, 7.0f, kEmpty, kEmpty, data, true},
        {"float curve, rate and scale", 3, 0.5f, kEmpty, 2.0f, 3.0f, data, true},
        {"fixed colour", 4, 1.0f, kEmpty, 9.0f, kEmpty, data, true},
        {"colour curve, default rate", 5, kEmpty, kEmpty, kEmpty, 4.0f, colors, true},
        {"colour curve at rate 0.25", 5, 0.0f, kEmpty, 0.25f, kEmpty, colors, true},
        {"float curve named by a colour op", 5, 1.0f, kEmpty, kEmpty, kEmpty, data, false},
        {"colour curve named by an intensity op", 3, 1.0f, kEmpty, kEmpty, kEmpty, colors, false},
        {"no curve", 3, 1.0f, kEmpty, kEmpty, kEmpty, nullptr, false},
        {"unknown op", 6, 1.0f, 1.0f, 1.0f, 1.0f, data, false},
        {"negative op", -1, 1.0f, 1.0f, 1.0f, 1.0f, colors, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcDoLightOp action;
        Placed(action, 0x1, c.op);
        action.SetColor(kBlue);
        SetNumber(action.GetFadeTime(), c.fade);
        SetNumber(action.GetIntensity(), c.intensity);
        SetNumber(action.GetRate(), c.rate);
        SetNumber(action.GetScale(), c.scale);
        SetCurve(action, c.curve);
        // Settled: blends and fades over, nothing pending, so a change shows
        // in the update flags.
        for (int i = 0; i < 4 && geom.GetUpdateFlags() != 0; ++i)
            geom.Update(cTimeValue(6000), 0);
        ASSERT_EQ(geom.GetUpdateFlags(), 0u);
        const uint8_t counter = geom.GetSettingsCounter();
        const float levelBefore = geom.GetActivationLevel();

        EXPECT_EQ(action.Evaluate(), 1.0f);
        const cTimeValue fade = std::isnan(c.fade) ? cTimeValue(0) : cTimeValue::FromSeconds(c.fade);
        if (!c.changes)
        {
            EXPECT_EQ(geom.GetSettingsCounter(), counter);
            EXPECT_EQ(geom.GetActivationLevel(), levelBefore);
            EXPECT_EQ(geom.GetUpdateFlags(), 0u);
            continue;
        }
        EXPECT_NE(geom.GetUpdateFlags(), 0u) << "the light's next update takes the new setting";
        const eLight::eIntensitySetting& intensity = geom.GetIntensitySetting(0);
        const eLight::eColorSetting& color = geom.GetColorSetting(0);
        switch (c.op)
        {
        case 0:
            EXPECT_EQ(geom.GetActivationLevel(), 1.0f);
            EXPECT_EQ(geom.GetActivationFadeTime(), cTimeValue(0));
            break;
        case 1:
            EXPECT_EQ(geom.GetActivationFadeTime(), cTimeValue(59)) << "0.0999 s truncates to 59 ticks";
            EXPECT_EQ(geom.GetActivationRate(), -1.0f);
            geom.Activate(true, 0);
            break;
        case 2:
            EXPECT_EQ(intensity.m_fIntensity, std::isnan(c.intensity) ? 0.0f : c.intensity);
            EXPECT_EQ(intensity.m_graph.Get(), nullptr);
            EXPECT_EQ(intensity.m_fGraphSpeed, 1.0f);
            EXPECT_EQ(intensity.m_fGraphScale, 1.0f);
            EXPECT_EQ(geom.GetIntensityTransitionTime(), fade);
            break;
        case 3:
            EXPECT_EQ(intensity.m_fIntensity, 1.0f);
            EXPECT_EQ(intensity.m_graph.Get(), data);
            EXPECT_EQ(intensity.m_fGraphSpeed, std::isnan(c.rate) ? 1.0f : c.rate);
            EXPECT_EQ(intensity.m_fGraphScale, std::isnan(c.scale) ? 1.0f : c.scale);
            EXPECT_EQ(geom.GetIntensityTransitionTime(), fade);
            break;
        case 4:
            EXPECT_EQ(color.m_color, kBlue);
            EXPECT_EQ(color.m_graph.Get(), nullptr);
            EXPECT_EQ(color.m_fGraphSpeed, 1.0f);
            EXPECT_EQ(geom.GetColorTransitionTime(), fade);
            break;
        case 5:
            EXPECT_EQ(color.m_color, kWhite);
            EXPECT_EQ(color.m_graph.Get(), colors);
            EXPECT_EQ(color.m_fGraphSpeed, std::isnan(c.rate) ? 1.0f : c.rate);
            EXPECT_EQ(geom.GetColorTransitionTime(), fade);
            break;
        default:
            break;
        }
    }
}

// The operands are evaluated again for every light the action reaches.
TEST_F(LightOpTest, OperandsAreEvaluatedOncePerSelectedLight)
{
    ASSERT_TRUE(m_scene.Light(0, 0x1) && m_scene.Light(1, 0x1) && m_scene.Light(2, 0x2));
    ASSERT_NE(m_scene.Prefab(1, 0x1, {0x1, 0x1}), nullptr);
    gcDoLightOp action;
    Placed(action, 0x1, gcDoLightOp::kIntensity);
    auto* fade = new cTestCountingValue(nullptr);
    auto* intensity = new cTestCountingValue(nullptr);
    fade->limit = intensity->limit = 100;
    action.GetFadeTime().SetValue(fade);
    action.GetIntensity().SetValue(intensity);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(fade->evaluations, 4);
    EXPECT_EQ(intensity->evaluations, 4);
}

TEST_F(LightOpTest, WithoutARunningMapOrWithAnotherTargetNothingChanges)
{
    gcLightInstance* light = m_scene.Light(0, 0x1);
    ASSERT_NE(light, nullptr);
    gcDoLightOp action;
    Placed(action, 0x1, gcDoLightOp::kColor);
    action.SetColor(kRed);
    gcMap* map = gcMap::s_pMap;
    gcMap::s_pMap = nullptr;
    EXPECT_EQ(action.Evaluate(), 0.0f);
    gcMap::s_pMap = map;
    for (int32_t target : {2, -1})
    {
        action.SetTarget(target);
        EXPECT_EQ(action.Evaluate(), 1.0f);
    }
    EXPECT_EQ(light->GetLight()->GetColorSetting(0).m_color, kWhite);
    // Null groups are passed over.
    action.EvaluateGroup(nullptr);
    action.EvaluatePrefabGroup(nullptr);
    // An empty region slot is passed over.
    m_scene.UnloadRegion(1);
    action.SetTarget(gcDoLightOp::kTargetPlaced);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(light->GetLight()->GetColorSetting(0).m_color, kRed);
}
} // namespace

} // namespace gcDoLightOpTestNs
