// Scripts driving the light of an entity: the sub-geometry index operand
// (truncated toward zero), entities controlled elsewhere, controllers of
// another kind, and an entity's light and a placed light ending in the same
// state under the same operation.
#include "core/cManager.h"
#include "core/dcast.h"
#include "engine/geom/eLight.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "game/action/gcDoLightOp.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcLightController.h"
#include "game/runtime/gcLightInstance.h"
#include "game/script/gcEvent.h"
#include "game/value/gcValNumber.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/LightOpScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gcDoLightOpEntityTestNs
{
namespace
{
// Builds an entity with four light geometries that differ in their controllers, and sends light
// actions to it through an event frame whose object is that entity. The tests then read the
// lights' settings directly to see which were reached. Run supplies the frame the entity target
// needs, and OnEntity prepares an action for one sub-geometry. Since the network state is static,
// the fixture saves it on the way in and restores it on the way out.
constexpr eColor kWhite{0xFFFFFFFFu};
constexpr eColor kRed{0xFFFF0000u};
// NaN marks an operand to be left empty, which differs from giving it the number 0.
const float kEmpty = std::nanf("");

void SetNumber(gcDesiredValue& operand, float value)
{
    operand.SetValue(std::isnan(value) ? nullptr : new gcValNumber(nullptr, value));
}

// Keeps the lights of slots 0 and 1 at hand as the ones an action can change, and slot 3's light
// as one it must pass over.
class LightOpEntityTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        // Saved before any assertion of this function can fail, because TearDown runs after a
        // failed SetUp as well and writes these values back.
        m_savedNetFlags = gcNetGame::s_nFlags;
        m_savedClientId = gcNetGame::s_nClientId;
        auto* kind = Make<eOmniLightTemplate>("lamp kind");
        gcEntityTemplate* entityTemplate = Make<gcEntityTemplate>("lamp post");
        // Slots 0 and 1 light geometries with their light controllers, slot
        // 2 a light geometry without a controller, slot 3 one with a
        // controller of another kind.
        cBaseArrayT<gcEntityGeomConfig>& configs = entityTemplate->GetSubGeomConfigs();
        configs.SetSize(4);
        for (int i = 0; i < 4; ++i)
        {
            // The two branches create different types, so one is cast to the common base for the
            // conditional to have a single pointer type.
            gcEntityGeomConfig* config = i < 3 ? static_cast<gcEntityGeomConfig*>(New<gcLightConfig>(entityTemplate))
                                               : New<gcGeomTrailConfig>(entityTemplate);
            config->SetGeomTemplate(cHandleT<eGeomTemplate>(kind));
            config->SetHasController(i != 2);
            configs.Set(i, config);
        }
        // Created only now because the template's four slots must be configured first for the
        // entity to get their geometries and controllers.
        m_entity = EntityOf(entityTemplate);
        ASSERT_NE(m_entity, nullptr);
        for (int i = 0; i < 2; ++i)
        {
            auto* controller = dcast<gcLightController*>(m_entity->GetSubGeomController(i));
            ASSERT_NE(controller, nullptr) << i;
            ASSERT_NE(controller->GetLight(), nullptr) << i;
            m_lights[i] = controller->GetLight();
        }
        // These checks pin down the difference the tests rely on: slot 2 has no controller, while
        // slot 3 has one that is not a light controller.
        ASSERT_EQ(m_entity->GetSubGeomController(2), nullptr);
        ASSERT_NE(m_entity->GetSubGeomController(3), nullptr);
        ASSERT_EQ(dcast<gcLightController*>(m_entity->GetSubGeomController(3)), nullptr);
        m_otherKind = dcast<eLight*>(static_cast<cBase*>(m_entity->GetSubGeom(3)));
        ASSERT_NE(m_otherKind, nullptr);
    }
    void TearDown() override
    {
        // Restored before the base class tears down, so that it works under the same network state
        // it was set up with.
        gcNetGame::s_nFlags = m_savedNetFlags;
        gcNetGame::s_nClientId = m_savedClientId;
        EntityFixture::TearDown();
    }

    // Evaluates the action in a frame whose own object is the entity.
    float Run(const gcDoLightOp& action)
    {
        const gcEvent event;
        const gcEventParams params(m_entity);
        gcEventStackData data;
        // The frame is current only while this local lives, so the action is evaluated before it
        // goes out of scope.
        gcEvent::gcStack frame(&event, params, data);
        return action.Evaluate();
    }
    static void OnEntity(gcDoLightOp& action, float index, int32_t op)
    {
        action.SetTarget(gcDoLightOp::kTargetEntity);
        action.SetOp(op);
        // A random start could set two lights apart on the same curve, which would spoil the
        // comparison of the entity's light with the placed one.
        action.SetRandomStart(false);
        SetNumber(action.GetSubGeomIndex(), index);
    }
    void Whiten()
    {
        for (eLight* light : m_lights)
            light->SetColor(kWhite, cHandleT<eColorGraphObject>(), 1.0f, false, 0);
    }

    gcEntity* m_entity = nullptr;
    eLight* m_lights[2] = {};
    eLight* m_otherKind = nullptr;
    uint32_t m_savedNetFlags = 0;
    int m_savedClientId = 0;
};

// Index 1.9 reaches slot 1 and -0.5 reaches slot 0, where rounding down would give -1 and fail. An
// empty index counts as 0, and 4 is just past the last slot.
TEST_F(LightOpEntityTest, TheIndexIsTruncatedTowardZero)
{
    struct Case
    {
        float index;
        float result;
        int changed; // -1: none
    };
    const Case cases[] = {
        {kEmpty, 1.0f, 0}, {0.0f, 1.0f, 0}, {1.9f, 1.0f, 1}, {-0.5f, 1.0f, 0},
        {-1.0f, 0.0f, -1}, {4.0f, 0.0f, -1}, {2.0f, 0.0f, -1}, // slot 2 has no controller of its own
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // The previous row may have left a light red, so both start white again.
        Whiten();
        gcDoLightOp action;
        OnEntity(action, c.index, gcDoLightOp::kColor);
        action.SetColor(kRed);
        EXPECT_EQ(Run(action), c.result);
        // Looks at both lights, so a colour that landed in the wrong slot is caught too.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(m_lights[i]->GetColorSetting(0).m_color, i == c.changed ? kRed : kWhite) << i;
    }
}

TEST_F(LightOpEntityTest, AnEntityControlledElsewhereOrAnUnknownOpChangesNothing)
{
    gcDoLightOp action;
    OnEntity(action, 1.0f, gcDoLightOp::kColor);
    action.SetColor(kRed);
    // A client in a network game, together with the replicated flag on the entity, makes the
    // entity one that is controlled elsewhere. The action then answers 0 and leaves the light
    // alone.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_nClientId = 1;
    m_entity->SetEntityFlags(m_entity->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    ASSERT_FALSE(m_entity->IsLocallyControlled());
    EXPECT_EQ(Run(action), 0.0f);
    EXPECT_EQ(m_lights[1]->GetColorSetting(0).m_color, kWhite);
    // Restoring these flags alone makes the entity local again, although it stays marked as
    // replicated.
    gcNetGame::s_nFlags = m_savedNetFlags;
    ASSERT_TRUE(m_entity->IsLocallyControlled());

    // A controller of another kind on a light geometry: passed over.
    OnEntity(action, 3.0f, gcDoLightOp::kColor);
    // The counter shows whether any setting was written, even one equal to the old value. The
    // answer is still 1 here, unlike slot 2, whose missing controller gives 0.
    const uint8_t before = m_otherKind->GetSettingsCounter();
    EXPECT_EQ(Run(action), 1.0f);
    EXPECT_EQ(m_otherKind->GetSettingsCounter(), before);
    EXPECT_EQ(m_otherKind->GetColorSetting(0).m_color, kWhite);

    // Back to a slot with a real light controller; with slot 3 the unknown operations would be
    // skipped for the wrong reason.
    SetNumber(action.GetSubGeomIndex(), 1.0f);
    for (int32_t op : {6, -1, 100})
    {
        action.SetOp(op);
        const uint8_t counter = m_lights[1]->GetSettingsCounter();
        EXPECT_EQ(Run(action), 1.0f);
        EXPECT_EQ(m_lights[1]->GetSettingsCounter(), counter);
    }
    // Without a frame the entity does not resolve.
    action.SetOp(gcDoLightOp::kColor);
    EXPECT_EQ(action.Evaluate(), 0.0f);
}

// The same operation given to an entity's light and to a placed light
// leaves both in the same state, and one update later they show the same.
TEST_F(LightOpEntityTest, AnEntityLightAndAPlacedLightEndInTheSameState)
{
    LightOpScene scene;
    ASSERT_TRUE(scene.Ok());
    // The group mask 0x4 is the one the placed action selects below, so that action reaches this
    // light.
    gcLightInstance* placed = scene.Light(1, 0x4);
    ASSERT_NE(placed, nullptr);
    eLight& b = *placed->GetLight();
    eLight& a = *m_lights[0];
    auto* controller = static_cast<gcLightController*>(m_entity->GetSubGeomController(0));
    auto* data = Make<eDataGraphObject>("flicker");
    auto* colors = Make<eColorGraphObject>("glow");

    struct Case
    {
        int32_t op;
        float fade, intensity, rate, scale;
        const cObject* curve;
    };
    // The rows build on each other, as neither light is reset between them. The first fade lasts
    // 300 ticks and a row advances 60, so the second row switches the lights on in the middle of
    // fading out.
    const Case cases[] = {
        {1, 0.5f, kEmpty, kEmpty, kEmpty, nullptr}, {0, 0.25f, kEmpty, kEmpty, kEmpty, nullptr},
        {2, 0.5f, 0.25f, kEmpty, kEmpty, nullptr},  {3, 0.0f, kEmpty, 2.0f, 0.5f, data},
        {4, 1.0f, kEmpty, kEmpty, kEmpty, nullptr}, {5, 0.5f, kEmpty, 3.0f, kEmpty, colors},
        {3, 0.5f, kEmpty, kEmpty, kEmpty, colors},  {2, kEmpty, kEmpty, kEmpty, kEmpty, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.op);
        gcDoLightOp onEntity;
        OnEntity(onEntity, 0.0f, c.op);
        gcDoLightOp onPlaced;
        onPlaced.SetTarget(gcDoLightOp::kTargetPlaced);
        onPlaced.SetLightMask(0x4);
        onPlaced.SetOp(c.op);
        onPlaced.SetRandomStart(false);
        for (gcDoLightOp* action : {&onEntity, &onPlaced})
        {
            action->SetColor(kRed);
            SetNumber(action->GetFadeTime(), c.fade);
            SetNumber(action->GetIntensity(), c.intensity);
            SetNumber(action->GetRate(), c.rate);
            SetNumber(action->GetScale(), c.scale);
            action->GetGraph().GetHelper().m_explicit = cHandle(c.curve);
        }
        EXPECT_EQ(Run(onEntity), 1.0f);
        EXPECT_EQ(onPlaced.Evaluate(), 1.0f);

        // Compared before either light is updated, so a difference here comes from the operation
        // and not from the update.
        EXPECT_EQ(a.GetActivationLevel(), b.GetActivationLevel());
        EXPECT_EQ(a.GetActivationRate(), b.GetActivationRate());
        EXPECT_EQ(a.GetActivationFadeTime(), b.GetActivationFadeTime());
        EXPECT_EQ(a.GetColorTransitionTime(), b.GetColorTransitionTime());
        EXPECT_EQ(a.GetIntensityTransitionTime(), b.GetIntensityTransitionTime());
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(a.GetColorSetting(i).m_color, b.GetColorSetting(i).m_color);
            EXPECT_EQ(a.GetColorSetting(i).m_graph.Get(), b.GetColorSetting(i).m_graph.Get());
            EXPECT_EQ(a.GetColorSetting(i).m_fGraphSpeed, b.GetColorSetting(i).m_fGraphSpeed);
            EXPECT_EQ(a.GetIntensitySetting(i).m_fIntensity, b.GetIntensitySetting(i).m_fIntensity);
            EXPECT_EQ(a.GetIntensitySetting(i).m_graph.Get(), b.GetIntensitySetting(i).m_graph.Get());
            EXPECT_EQ(a.GetIntensitySetting(i).m_fGraphSpeed, b.GetIntensitySetting(i).m_fGraphSpeed);
            EXPECT_EQ(a.GetIntensitySetting(i).m_fGraphScale, b.GetIntensitySetting(i).m_fGraphScale);
        }
        // Each light's own update: the controller's, and the map's update
        // of the active placed lights.
        if (!(c.op == 3 && c.curve == colors))
        {
            // Left out for the intensity operation given a colour curve, which changes nothing and
            // so need not leave work pending.
            EXPECT_NE(b.GetUpdateFlags(), 0u) << "the placed light has work for its next update";
        }
        // The two lights are advanced by different code, so both get the same 60 ticks before
        // their visible colour, intensity and level are compared.
        controller->Update(cTimeValue(60));
        eLightInstance::UpdateAll(cTimeValue(60));
        EXPECT_EQ(a.GetCurrentColor(), b.GetCurrentColor());
        EXPECT_EQ(a.GetCurrentIntensity(), b.GetCurrentIntensity());
        EXPECT_EQ(a.GetActivationLevel(), b.GetActivationLevel());
    }
}
} // namespace

} // namespace gcDoLightOpEntityTestNs
