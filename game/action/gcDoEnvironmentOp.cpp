/*
 * Carries out one lighting change on a resolved game camera. Evaluate finds the camera, compares
 * its script lock with the action's flag, evaluates the fade and passes the new value to the
 * camera's matching setting. Environment map invalidation comes after the change, whichever
 * operation ran. The member table ties fields to versions of the stored block, and SkipHandle gets
 * past a handle that the action does not keep.
 */
#include "game/action/gcDoEnvironmentOp.h"

#include "core/cTimeValue.h"
#include "engine/material/eEnvironmentMapCache.h"
#include "game/camera/gcCamera.h"

C_REFLECTED_TYPE(gcDoEnvironmentOp, "Environment Op", 0x31C, &gcDoEnvironmentOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEnvironmentOp::s_members[] = {
    gcNodeField<&gcDoEnvironmentOp::m_camera>(),
    gcNodeField<&gcDoEnvironmentOp::m_op>(),
    gcNodeField<&gcDoEnvironmentOp::m_bOverrideMatch>(),
    gcNodeField<&gcDoEnvironmentOp::m_value>(),
    gcNodeField<&gcDoEnvironmentOp::m_fadeTime>(),
    gcNodeField<&gcDoEnvironmentOp::m_color>(),
    gcNodeField<&gcDoEnvironmentOp::m_environment>(),
    gcNodeField<&gcDoEnvironmentOp::m_object>(2),
    gcNodeField<&gcDoEnvironmentOp::m_bInvalidateEnvironmentMaps>(3),
    // Version 4 ends with a handle that is no longer used.
    {gcNodeMemberKind::kPlain, 4, 4, false, &gcDoEnvironmentOp::NodeItself, &gcDoEnvironmentOp::kSkippedHandleOps,
     nullptr},
};
// Version 5 adds no field of its own: it differs from version 4 by lacking the trailing handle.
constinit const gcNodeDescription gcDoEnvironmentOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 5), s_members);
GC_NODE_FRAME_DEFINE(gcDoEnvironmentOp, gcAction)

bool gcDoEnvironmentOp::SkipHandle(void*, cReadBlock& block, cMemPool*)
{
    // Without a pool the stored handle is passed over: its object is neither
    // looked up nor loaded.
    cHandle dropped;
    return dropped.Read(block, nullptr);
}

namespace
{
// Each byte of a colour as a fraction of 255.
constexpr float kColorScale = 1.0f / 255.0f;

mVec3 RgbOf(eColor color)
{
    // Alpha is left out, so a caller that needs it scales it separately. The default colour
    // 0xFF808080 gives 128 / 255, about 0.502, for each component.
    return mVec3(color.R() * kColorScale, color.G() * kColorScale, color.B() * kColorScale);
}
} // namespace

float gcDoEnvironmentOp::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    // With the flag false, a script-locked camera is refused; with it true, an unlocked one is.
    // The null test has to come first because the lock is read through the pointer.
    if (!camera || m_bOverrideMatch != camera->IsScriptLock())
        return 0.0f;
    // Evaluated once, so the operation and the map invalidation below share the same fade.
    const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
    const eColor color(m_color);
    switch (m_op)
    {
    case kEnvironment: camera->SetEnvironment(m_environment, fade); break;
    case kAmbient0: camera->GetAmbientColor(0).Set(RgbOf(color), fade); break;
    case kAmbient1: camera->GetAmbientColor(1).Set(RgbOf(color), fade); break;
    // This operation is stored as 8, not 3, so the ambient index cannot be worked out from m_op by
    // subtraction.
    case kAmbient2: camera->GetAmbientColor(2).Set(RgbOf(color), fade); break;
    case kSunColor: camera->GetSunColor().Set(RgbOf(color), fade); break;
    case kSunHeading: camera->GetSunHeading().Set(m_value.Evaluate(), fade); break;
    case kSunPitch: camera->GetSunPitch().Set(m_value.Evaluate(), fade); break;
    case kSunIntensity: camera->GetSunIntensity().Set(m_value.Evaluate(), fade); break;
    case kObject: camera->GetCamera().SetSky(m_object); break;
    case kFogStart: camera->GetFogNear().Set(m_value.Evaluate(), fade); break;
    case kFogEnd: camera->GetFogFar().Set(m_value.Evaluate(), fade); break;
    case kFogColor:
        camera->GetFogColor().Set(RgbOf(color), fade);
        camera->GetFogAlpha().Set(color.A() * kColorScale, 0);
        break;
    // An unlisted operation changes no setting but still reaches the invalidation below and
    // answers 1.0.
    default: break;
    }
    if (m_bInvalidateEnvironmentMaps)
        eEnvironmentMapCache::InvalidateAll(fade);
    return 1.0f;
}
