// Scripts changing a game camera's settings and its environment, on the
// real camera of viewport 0: the override gate and its hand-over, the
// projection motions, the depth range (and the refusal of a near plane at or
// beyond the far one), masks, flags, effects, the message entity, renderer
// variables picked through an enumeration, and the environment's blends,
// the sky object and the environment-map invalidation.
#include "engine/config/eConfigBase.h"
#include "engine/material/eEnvironment.h"
#include "engine/material/eEnvironmentMapCache.h"
#include "engine/render/eCameraEffect.h"
#include "game/action/gcDoCameraOp.h"
#include "game/action/gcDoEnvironmentOp.h"
#include "game/camera/gcCamera.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ui/gcViewport.h"
#include "game/value/gcValNumber.h"
#include "tests/game/action/ActionReadFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gcCameraOpActionsTestNs
{
namespace
{
const float kEmpty = std::nanf("");

// Gives the operand the number, or empties it for NaN.
void SetNumber(gcDesiredValue& operand, float value)
{
    operand.SetValue(std::isnan(value) ? nullptr : new gcValNumber(nullptr, value));
}

// A number that writes its tag into a log each time it is evaluated.
class LoggedValue : public gcValue
{
public:
    LoggedValue(std::vector<std::string>* log, const char* tag, float value)
        : gcValue(nullptr), m_log(log), m_tag(tag), m_value(value)
    {
    }
    float Evaluate() const override
    {
        m_log->push_back(m_tag);
        return m_value;
    }
    void AssignCopy(const cBase*) override {}

private:
    std::vector<std::string>* m_log;
    const char* m_tag;
    float m_value;
};

// Swaps the engine configuration for the scope (null: none).
class ConfigScope
{
public:
    explicit ConfigScope(eConfigBase* config) : m_previous(eConfigBase::s_pInstance)
    {
        eConfigBase::s_pInstance = config;
    }
    ~ConfigScope() { eConfigBase::s_pInstance = m_previous; }
    ConfigScope(const ConfigScope&) = delete;
    ConfigScope& operator=(const ConfigScope&) = delete;

private:
    eConfigBase* m_previous;
};
} // namespace

class CameraOpActionsTest : public ActionReadFixture
{
protected:
    void SetUp() override
    {
        ActionReadFixture::SetUp();
        camera = &gcViewport::Get(0)->GetCamera();
        camera->Reset();
    }
    void TearDown() override
    {
        eEnvironmentMapCache::s_bInvalidateAll = false;
        eEnvironmentMapCache::s_invalidateTime = cTimeValue();
        ActionReadFixture::TearDown();
    }

    // An action of the class on the camera of viewport 0.
    template <class T>
    static void OnViewportCamera(T& action, bool overrideMatch)
    {
        action.GetCamera().SetKind(1);
        action.SetOverrideMatch(overrideMatch);
    }
    static void CameraOp(gcDoCameraOp& action, int32_t op, float value, float seconds, bool overrideMatch = false)
    {
        OnViewportCamera(action, overrideMatch);
        action.SetOp(op);
        SetNumber(action.GetValue(), value);
        SetNumber(action.GetTime(), seconds);
    }
    static void EnvironmentOp(gcDoEnvironmentOp& action, int32_t op, float value, float seconds,
                              bool overrideMatch = false)
    {
        OnViewportCamera(action, overrideMatch);
        action.SetOp(op);
        SetNumber(action.GetValue(), value);
        SetNumber(action.GetFadeTime(), seconds);
    }

    gcCamera* camera = nullptr;
};

// The camera operation and the environment operation act only when their
// override-match flag equals the camera's override flag; otherwise they
// answer 0.0, touch nothing and evaluate none of their operands.
TEST_F(CameraOpActionsTest, BothOperationsActOnlyWhenTheirOverrideMatchEqualsTheCameraFlag)
{
    for (bool cameraFlag : {false, true})
        for (bool actionFlag : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "camera " << cameraFlag << ", action " << actionFlag);
            camera->Reset();
            camera->SetScriptLock(cameraFlag);
            const bool acts = cameraFlag == actionFlag;

            gcDoCameraOp op;
            CameraOp(op, gcDoCameraOp::kOrthoSize, kEmpty, kEmpty, actionFlag);
            auto* size = ScriptBuild::Counting(Pool(), 100);
            op.GetValue().SetValue(size);
            auto* time = ScriptBuild::Counting(Pool(), 100);
            op.GetTime().SetValue(time);
            EXPECT_EQ(op.Evaluate(), acts ? 1.0f : 0.0f);
            EXPECT_EQ(camera->IsOrtho(), acts);
            EXPECT_EQ(size->evaluations, acts ? 1 : 0);
            EXPECT_EQ(time->evaluations, acts ? 1 : 0);

            gcDoEnvironmentOp env;
            EnvironmentOp(env, gcDoEnvironmentOp::kFogStart, kEmpty, kEmpty, actionFlag);
            env.SetInvalidateEnvironmentMaps(true);
            auto* fade = ScriptBuild::Counting(Pool(), 100);
            env.GetFadeTime().SetValue(fade);
            auto* start = ScriptBuild::Counting(Pool(), 100);
            env.GetValue().SetValue(start);
            camera->GetFogNear().m_fTarget = 42.0f;
            eEnvironmentMapCache::s_bInvalidateAll = false;
            EXPECT_EQ(env.Evaluate(), acts ? 1.0f : 0.0f);
            EXPECT_EQ(fade->evaluations, acts ? 1 : 0) << "the fade is not evaluated after a mismatch";
            EXPECT_EQ(start->evaluations, acts ? 1 : 0);
            EXPECT_EQ(camera->GetFogNear().m_fTarget, acts ? 1.0f : 42.0f);
            EXPECT_EQ(eEnvironmentMapCache::s_bInvalidateAll, acts);
        }

    // Without a camera both answer 0.0.
    gcDoCameraOp op;
    CameraOp(op, gcDoCameraOp::kSetOverride, kEmpty, kEmpty);
    op.GetCamera().SetKind(6);
    EXPECT_EQ(op.Evaluate(), 0.0f);
    gcDoEnvironmentOp env;
    EnvironmentOp(env, gcDoEnvironmentOp::kFogStart, 1.0f, kEmpty);
    env.GetCamera().SetKind(99);
    EXPECT_EQ(env.Evaluate(), 0.0f);
}

// A script takes the camera over with an action whose match is clear and
// hands it back with one whose match is set.
TEST_F(CameraOpActionsTest, TheOverrideFlagIsTakenAndHandedBack)
{
    gcDoCameraOp take, takeAgain, release;
    CameraOp(take, gcDoCameraOp::kSetOverride, kEmpty, kEmpty, false);
    CameraOp(takeAgain, gcDoCameraOp::kSetOverride, kEmpty, kEmpty, false);
    CameraOp(release, gcDoCameraOp::kClearOverride, kEmpty, kEmpty, true);
    gcDoEnvironmentOp normal, overriding;
    EnvironmentOp(normal, gcDoEnvironmentOp::kSunIntensity, 0.25f, kEmpty, false);
    EnvironmentOp(overriding, gcDoEnvironmentOp::kSunIntensity, 0.75f, kEmpty, true);

    EXPECT_EQ(release.Evaluate(), 0.0f) << "nothing to hand back yet";
    EXPECT_EQ(take.Evaluate(), 1.0f);
    EXPECT_TRUE(camera->IsScriptLock());
    EXPECT_EQ(takeAgain.Evaluate(), 0.0f);
    EXPECT_EQ(normal.Evaluate(), 0.0f);
    EXPECT_EQ(overriding.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetSunIntensity().m_fCurrent, 0.75f);
    EXPECT_EQ(release.Evaluate(), 1.0f);
    EXPECT_FALSE(camera->IsScriptLock());
    EXPECT_EQ(overriding.Evaluate(), 0.0f);
    EXPECT_EQ(normal.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetSunIntensity().m_fCurrent, 0.25f);
}

// Field of view: back to perspective, the motion heads for the value over
// the time (seconds x 600 ticks), and a velocity pointing away from the new
// target is dropped while one pointing toward it is kept. Orthographic size
// the other way round. The time is evaluated before the value.
TEST_F(CameraOpActionsTest, FieldOfViewAndOrthographicSizeMoveOverTheirTime)
{
    camera->EnableOrthoProjection(true);
    ASSERT_TRUE(eCamera::IsOrtho(camera->GetCamera().GetFrustum()));
    gcCamera::gcScalarMotion& fov = camera->GetFOVMotion();

    struct Case
    {
        float current;
        float velocity;
        float kept;
    } cases[] = {
        {30.0f, -10.0f, 0.0f},  // moving down, the target is above: dropped
        {30.0f, 5.0f, 5.0f},    // moving up toward it: kept
        {90.0f, 5.0f, 0.0f},    // moving up, the target is below: dropped
        {90.0f, -5.0f, -5.0f},  // moving down toward it: kept
        {60.0f, -2.0f, 0.0f},   // at the target (0 counts as up): a downward velocity is dropped
        {60.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " at " << c.velocity);
        fov.m_fCurrent = c.current;
        fov.m_fVelocity = c.velocity;
        std::vector<std::string> log;
        gcDoCameraOp op;
        CameraOp(op, gcDoCameraOp::kFieldOfView, kEmpty, kEmpty);
        op.GetValue().SetValue(new LoggedValue(&log, "value", 60.0f));
        op.GetTime().SetValue(new LoggedValue(&log, "time", 0.5f));
        EXPECT_EQ(op.Evaluate(), 1.0f);
        EXPECT_EQ(log, (std::vector<std::string>{"time", "value"}));
        EXPECT_FALSE(camera->IsOrtho());
        EXPECT_FALSE(eCamera::IsOrtho(camera->GetCamera().GetFrustum()));
        EXPECT_EQ(fov.m_fTarget, 60.0f);
        // 0.5 s is 300 ticks: the speed limit covers the distance in that time.
        EXPECT_FLOAT_EQ(fov.m_fMaxSpeed, std::fabs(60.0f - c.current) / (300.0f / 600.0f));
        EXPECT_EQ(fov.m_fVelocity, c.kept);
    }

    // An empty time cuts: the motion jumps. So does a time below one tick.
    for (float seconds : {kEmpty, 0.0016f})
    {
        gcDoCameraOp op;
        CameraOp(op, gcDoCameraOp::kOrthoSize, 12.0f, seconds);
        EXPECT_EQ(op.Evaluate(), 1.0f);
        EXPECT_TRUE(camera->IsOrtho());
        EXPECT_EQ(camera->GetOrthoSizeMotion().m_fCurrent, 12.0f);
        camera->EnableOrthoProjection(false);
    }
}

// Near and far distances: the value, or the configuration's distances when
// it is empty (600, 0.05 and 2048 without a configuration). A distance that
// would put the near plane at or beyond the far plane is refused.
TEST_F(CameraOpActionsTest, TheDepthRangeTakesTheValueOrTheConfiguredDistancesAndStaysOrdered)
{
    const eCamera& engineCamera = camera->GetCamera();
    const auto apply = [&](int32_t op, float value) {
        gcDoCameraOp action;
        CameraOp(action, op, value, kEmpty);
        EXPECT_EQ(action.Evaluate(), 1.0f);
    };
    {
        ConfigScope none(nullptr);
        apply(gcDoCameraOp::kFarDistance, 100.0f);
        EXPECT_EQ(engineCamera.GetFar(), 100.0f);
        apply(gcDoCameraOp::kFarDistance, kEmpty);
        EXPECT_EQ(engineCamera.GetFar(), 600.0f);
        apply(gcDoCameraOp::kAlternateFar, kEmpty);
        EXPECT_EQ(engineCamera.GetFar(), 2048.0f);
        apply(gcDoCameraOp::kNearDistance, 2.0f);
        apply(gcDoCameraOp::kNearDistance, kEmpty);
        EXPECT_EQ(engineCamera.GetNear(), 0.05f);
        EXPECT_EQ(engineCamera.GetFar(), 2048.0f) << "the far distance is kept";

        // Refused: near 700 against far 600, a far below the near, equal
        // distances; the frustum stays as it was.
        apply(gcDoCameraOp::kFarDistance, 600.0f);
        const mFrustum before = engineCamera.GetFrustum();
        apply(gcDoCameraOp::kNearDistance, 700.0f);
        apply(gcDoCameraOp::kNearDistance, 600.0f);
        apply(gcDoCameraOp::kFarDistance, 0.01f);
        apply(gcDoCameraOp::kAlternateFar, 0.05f);
        // A distance that is not a number does not order: refused too.
        gcDoCameraOp notANumber;
        CameraOp(notANumber, gcDoCameraOp::kNearDistance, kEmpty, kEmpty);
        notANumber.GetValue().SetValue(new gcValNumber(nullptr, std::nanf("")));
        EXPECT_EQ(notANumber.Evaluate(), 1.0f);
        EXPECT_EQ(engineCamera.GetNear(), 0.05f);
        EXPECT_EQ(engineCamera.GetFar(), 600.0f);
        for (int i = 0; i < mFrustum::kPlaneCount; ++i)
            EXPECT_EQ(engineCamera.GetFrustum().planes[i].offset, before.planes[i].offset) << i;
    }
    // With a configuration its values are taken as they stand, the alternate
    // far distance too.
    eConfigBase config;
    config.m_fCameraNear = 0.5f;
    config.m_fCameraFar = 300.0f;
    config.m_fCameraFarAlternate = 1024.0f;
    ConfigScope configured(&config);
    apply(gcDoCameraOp::kFarDistance, kEmpty);
    EXPECT_EQ(engineCamera.GetFar(), 300.0f);
    apply(gcDoCameraOp::kNearDistance, kEmpty);
    EXPECT_EQ(engineCamera.GetNear(), 0.5f);
    apply(gcDoCameraOp::kAlternateFar, kEmpty);
    EXPECT_EQ(engineCamera.GetFar(), 1024.0f);
}

// Masks, the engine camera's flag, the message entity and operations that
// do nothing: each answers 1.0.
TEST_F(CameraOpActionsTest, MasksFlagsAndTheMessageEntityAreSetAndClearedByTheirOperations)
{
    gcEntity* entity = Make<gcEntity>();
    gcDoCameraOp op;
    CameraOp(op, gcDoCameraOp::kFollowMask, kEmpty, kEmpty);
    op.SetMask(0x00F0000Fu);
    EXPECT_EQ(op.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetFollowCollisionMask(), 0x00F0000Fu);
    EXPECT_EQ(camera->GetAvoidanceCollisionMask(), 0xFFFFFFFFu);
    op.SetOp(gcDoCameraOp::kAvoidanceMask);
    op.SetMask(0x3u);
    EXPECT_EQ(op.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetAvoidanceCollisionMask(), 0x3u);

    camera->GetCamera().SetFlags(0x1, 0);
    op.SetOp(gcDoCameraOp::kSetCameraFlag);
    EXPECT_EQ(op.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetCamera().GetFlags() & 0x11u, 0x11u);
    op.SetOp(gcDoCameraOp::kClearCameraFlag);
    EXPECT_EQ(op.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetCamera().GetFlags() & 0x11u, 0x1u);

    op.SetOp(gcDoCameraOp::kMessageEntity);
    op.GetMessageEntity().GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    op.GetMessageEntity().GetHelper().m_explicit = cHandle(entity);
    EXPECT_EQ(op.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetMessageEntity().cHandle::Get(), entity);
    op.GetMessageEntity().GetHelper().m_explicit = cHandle();
    EXPECT_EQ(op.Evaluate(), 1.0f);
    EXPECT_TRUE(camera->GetMessageEntity().IsEmpty()) << "nothing resolves: the message entity is cleared";

    // Operations that change nothing still answer 1.0, and evaluate nothing.
    const gcCamera before = *camera;
    for (int32_t nothing : {0, 4, 17, -1, 1000})
    {
        gcDoCameraOp idle;
        CameraOp(idle, nothing, kEmpty, kEmpty);
        auto* counted = ScriptBuild::Counting(Pool(), 10);
        idle.GetValue().SetValue(counted);
        EXPECT_EQ(idle.Evaluate(), 1.0f) << nothing;
        EXPECT_EQ(counted->evaluations, 0) << nothing;
    }
    EXPECT_EQ(camera->GetFollowCollisionMask(), before.GetFollowCollisionMask());
    EXPECT_EQ(camera->GetCamera().GetFlags(), before.GetCamera().GetFlags());
    EXPECT_EQ(camera->IsScriptLock(), before.IsScriptLock());
}

// Effects: the slot is the value truncated toward zero; a slot outside 0-7
// changes nothing and the action still answers 1.0.
TEST_F(CameraOpActionsTest, EffectsGoToTheTruncatedSlotAndOtherSlotsAreIgnored)
{
    eCameraEffect* effect = Make<eCameraEffect>("flash");
    eCameraEffectMgr& effects = camera->GetCamera().GetEffects();
    gcDoCameraOp on;
    CameraOp(on, gcDoCameraOp::kEnableEffect, 2.9f, 1.0f);
    on.SetCameraEffect(cHandleT<eCameraEffect>(effect));
    EXPECT_EQ(on.Evaluate(), 1.0f);
    EXPECT_TRUE(effects.m_slots[2].m_bActive);
    EXPECT_EQ(effects.m_slots[2].m_effect.Get(), effect);
    EXPECT_EQ(effects.m_slots[2].m_fRate, 1.0f);
    EXPECT_EQ(static_cast<int>(effects.m_slots[2].m_fadeTime), 600);

    gcDoCameraOp off;
    CameraOp(off, gcDoCameraOp::kDisableEffect, 2.0f, 0.5f);
    EXPECT_EQ(off.Evaluate(), 1.0f);
    EXPECT_EQ(effects.m_slots[2].m_fRate, -1.0f);

    for (float slot : {9.0f, -1.0f, 8.0f})
    {
        const eCameraEffectMgr before = effects;
        SetNumber(on.GetValue(), slot);
        EXPECT_EQ(on.Evaluate(), 1.0f) << slot;
        for (int i = 0; i < eCameraEffectMgr::kNumSlots; ++i)
        {
            EXPECT_EQ(effects.m_slots[i].m_bActive, before.m_slots[i].m_bActive) << slot << " " << i;
            EXPECT_EQ(effects.m_slots[i].m_fRate, before.m_slots[i].m_fRate) << slot << " " << i;
        }
    }
}

// Renderer variables: the number of the selected entry (moved by the
// reference's offset) names the motion; entries numbered 16 or more and
// selections without a valid entry change nothing. Time and value are
// evaluated either way, the time first.
TEST_F(CameraOpActionsTest, RendererVariablesAreNamedByTheSelectedEntryNumber)
{
    cEnumeration* variables = Make<cEnumeration>("renderer variables");
    variables->SetEnumerationFlags(cEnumeration::kFlagIndexed);
    variables->SetIndexedCount(20);

    struct Case
    {
        const char* name;
        int entry;      // -1: no entry
        float offset;   // NaN: no offset
        int moved;      // the motion that moves; -1: none
    } cases[] = {
        {"entry 0", 0, kEmpty, 0},
        {"entry 15", 15, kEmpty, 15},
        {"entry 16", 16, kEmpty, -1},
        {"entry 13 moved by 2.7", 13, 2.7f, 15},
        {"entry 15 moved by 1", 15, 1.0f, -1},
        {"entry 3 moved back past the first", 3, -4.0f, -1},
        {"entry 19 moved past the last", 19, 1.0f, -1},
        {"no entry", -1, kEmpty, -1},
        {"no entry with an offset", -1, 1.0f, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera->Reset();
        std::vector<std::string> log;
        gcDoCameraOp op;
        CameraOp(op, gcDoCameraOp::kRendererVariable, kEmpty, kEmpty);
        gcDesiredEnumerationEntryHelper& selector = op.GetRendererVariable().GetSelector();
        selector.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        selector.m_value = c.entry >= 0 ? variables->Get(c.entry) : cEnumerationValue(variables, {});
        SetNumber(op.GetRendererVariable().GetOffset(), c.offset);
        op.GetTime().SetValue(new LoggedValue(&log, "time", 2.0f));
        op.GetValue().SetValue(new LoggedValue(&log, "value", 7.5f));
        EXPECT_EQ(op.Evaluate(), 1.0f);
        EXPECT_EQ(log, (std::vector<std::string>{"time", "value"}));
        for (int i = 0; i < gcCamera::kNumRendererVars; ++i)
            EXPECT_EQ(camera->GetRendererVarMotion(i).m_fTarget == 7.5f, i == c.moved) << i;
    }

    // Source 0 selects nothing.
    gcDoCameraOp none;
    CameraOp(none, gcDoCameraOp::kRendererVariable, 1.0f, kEmpty);
    camera->Reset();
    gcCamera before = *camera;
    EXPECT_EQ(none.Evaluate(), 1.0f);
    for (int i = 0; i < gcCamera::kNumRendererVars; ++i)
        EXPECT_EQ(camera->GetRendererVarMotion(i).m_fTarget, before.GetRendererVarMotion(i).m_fTarget) << i;
}

// Colours blend as fractions of 255; fog colour op 11 also sets the fog
// alpha at once. Scalars take the value after the fade.
TEST_F(CameraOpActionsTest, EnvironmentColoursAndValuesBlendOverTheFade)
{
    gcDoEnvironmentOp fog;
    EnvironmentOp(fog, gcDoEnvironmentOp::kFogColor, kEmpty, 1.0f);
    fog.SetColor(eColor(0x80FF0000u));
    camera->GetFogColor().m_vCurrent = mVec3(0.0f, 0.0f, 1.0f);
    camera->GetFogAlpha().m_fCurrent = 1.0f;
    EXPECT_EQ(fog.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetFogColor().m_vTarget, mVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(camera->GetFogColor().m_vCurrent, mVec3(0.0f, 0.0f, 1.0f)) << "the colour blends";
    EXPECT_EQ(camera->GetFogAlpha().m_fCurrent, 128.0f * (1.0f / 255.0f)) << "the alpha jumps";

    struct Case
    {
        int32_t op;
        gcCamera::gcXYZMotion* colour;
        gcCamera::gcScalarMotion* scalar;
    } cases[] = {
        {gcDoEnvironmentOp::kAmbient0, &camera->GetAmbientColor(0), nullptr},
        {gcDoEnvironmentOp::kAmbient1, &camera->GetAmbientColor(1), nullptr},
        {gcDoEnvironmentOp::kAmbient2, &camera->GetAmbientColor(2), nullptr},
        {gcDoEnvironmentOp::kSunColor, &camera->GetSunColor(), nullptr},
        {gcDoEnvironmentOp::kSunHeading, nullptr, &camera->GetSunHeading()},
        {gcDoEnvironmentOp::kSunPitch, nullptr, &camera->GetSunPitch()},
        {gcDoEnvironmentOp::kSunIntensity, nullptr, &camera->GetSunIntensity()},
        {gcDoEnvironmentOp::kFogStart, nullptr, &camera->GetFogNear()},
        {gcDoEnvironmentOp::kFogEnd, nullptr, &camera->GetFogFar()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.op);
        for (float seconds : {0.0f, 2.0f})
        {
            camera->Reset();
            std::vector<std::string> log;
            gcDoEnvironmentOp op;
            EnvironmentOp(op, c.op, kEmpty, kEmpty);
            op.SetColor(eColor(0xFF336699u));
            op.GetFadeTime().SetValue(new LoggedValue(&log, "fade", seconds));
            op.GetValue().SetValue(new LoggedValue(&log, "value", 33.0f));
            EXPECT_EQ(op.Evaluate(), 1.0f);
            if (c.colour)
            {
                const mVec3 rgb(0x33 * (1.0f / 255.0f), 0x66 * (1.0f / 255.0f), 0x99 * (1.0f / 255.0f));
                EXPECT_EQ(log, (std::vector<std::string>{"fade"}));
                EXPECT_EQ(c.colour->m_vTarget, rgb);
                EXPECT_EQ(c.colour->m_vCurrent == rgb, seconds == 0.0f);
            }
            else
            {
                EXPECT_EQ(log, (std::vector<std::string>{"fade", "value"}));
                EXPECT_EQ(c.scalar->m_fTarget, 33.0f);
                EXPECT_EQ(c.scalar->m_fCurrent == 33.0f, seconds == 0.0f);
            }
        }
    }
}

// A whole environment blends in; a handle that does not resolve changes
// nothing. Op 7 sets the sky object at once whatever the fade, and the
// invalidation waits for the fade, also after an unknown operation.
TEST_F(CameraOpActionsTest, EnvironmentObjectAndInvalidationTakeTheFade)
{
    eEnvironment* environment = Make<eEnvironment>("dusk");
    environment->m_fSunHeading = 123.0f;
    environment->m_fogColor = eColor(0x40FFFFFFu);
    eEnvironment* sky = Make<eEnvironment>("sky");

    gcDoEnvironmentOp whole;
    EnvironmentOp(whole, gcDoEnvironmentOp::kEnvironment, kEmpty, 0.0f);
    EXPECT_EQ(whole.Evaluate(), 1.0f) << "no environment: nothing, still 1.0";
    EXPECT_NE(camera->GetSunHeading().m_fCurrent, 123.0f);
    whole.SetEnvironment(cHandleT<eEnvironment>(environment));
    EXPECT_EQ(whole.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetSunHeading().m_fCurrent, 123.0f);
    EXPECT_EQ(camera->GetFogAlpha().m_fCurrent, 0x40 * (1.0f / 255.0f));

    gcDoEnvironmentOp object;
    EnvironmentOp(object, gcDoEnvironmentOp::kObject, kEmpty, 2.0f);
    object.SetObject(cHandleT<cObject>(sky));
    object.SetInvalidateEnvironmentMaps(true);
    EXPECT_EQ(object.Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetCamera().GetSky().Get(), sky) << "at once";
    EXPECT_TRUE(eEnvironmentMapCache::s_bInvalidateAll);
    EXPECT_EQ(static_cast<int>(eEnvironmentMapCache::s_invalidateTime), 1200);

    for (int32_t unknown : {12, -1})
    {
        eEnvironmentMapCache::s_bInvalidateAll = false;
        gcDoEnvironmentOp other;
        EnvironmentOp(other, unknown, kEmpty, 0.5f);
        other.SetInvalidateEnvironmentMaps(true);
        EXPECT_EQ(other.Evaluate(), 1.0f);
        EXPECT_TRUE(eEnvironmentMapCache::s_bInvalidateAll) << unknown;
        EXPECT_EQ(static_cast<int>(eEnvironmentMapCache::s_invalidateTime), 300) << unknown;
    }
}

} // namespace gcCameraOpActionsTestNs
