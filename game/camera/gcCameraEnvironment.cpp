// The camera's services beside the state stack: the sphere cast and collider
// radius of the follow modes, the shake, the projection switch and the
// environment carried to the update camera.
#include "game/camera/gcCamera.h"

#include "core/cRandom.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/config/eConfigBase.h"
#include "engine/physics/eSphereCast.h"
#include "game/entity/gcEntity.h"
#include "math/mMath.h"

#include <cmath>

namespace
{
// One tick is 1/600 of a second, so a step of 20 ticks becomes about 0.033 seconds.
constexpr float kEnvironmentSecondsPerTick = 0.00166666671f;
// This is 1/255, which maps a colour channel of 0 to 255 onto 0 to 1; a channel of 51 becomes 0.2.
constexpr float kColorScale = 0.00392156886f;
// The deepest attachment chain whose entities a cast passes through.
constexpr int kMaxIgnoredEntities = 8;

mVec3 ColorOf(eColor color)
{
    return mVec3(color.R() * kColorScale, color.G() * kColorScale, color.B() * kColorScale);
}

eColor ColorFrom(const mVec3& rgb)
{
    eColor color;
    color.Set(rgb.x, rgb.y, rgb.z);
    return color;
}
} // namespace

// On entry end holds the wanted destination. Only a hit overwrites it, and the normal if one was
// asked for, so after false the caller's values stand. A zero mask counts as no hit.
bool gcCamera::CollideSphere(gcEntity* ignore, unsigned int mask, const mVec3& start, mVec3* end, float radius,
                             int mask2, mVec3* normal) const
{
    if (mask == 0)
        return false;
    eSphereCast cast(start, *end, radius, mask, static_cast<uint32_t>(mask2));
    cast.SetSlideCount(0);
    int ignored = 0;
    // Climbs from the ignored entity through its parents, so what it is attached to cannot block
    // the cast either. An entity without a model still uses up one of the eight places, and a null
    // start ignores nothing.
    for (const gcEntity* entity = ignore; entity && ignored < kMaxIgnoredEntities; entity = entity->GetParent())
    {
        if (const eDynamicModel* model = entity->GetModel())
            cast.AddIgnoreGeom(model);
        ++ignored;
    }
    if (!cast.Intersect())
        return false;
    *end = cast.GetHit().m_point;
    if (normal)
        *normal = cast.GetHit().m_normal;
    return true;
}

float gcCamera::GetColliderRadius(float minimum) const
{
    float nearDistance, farDistance, x1, x2, y1, y2;
    m_updateCamera.GetFrustum().GetPerspective(&nearDistance, &farDistance, &x1, &x2, &y1, &y2);
    // Taking the larger square on each axis finds the farthest corner even when the view is off
    // centre. Extents of ±0.08 and ±0.06 give 0.1; with a near distance of 0.05 and a minimum of
    // 0.3 the result is 0.3.
    const float half = std::sqrt(mMax(x1 * x1, x2 * x2) + mMax(y1 * y1, y2 * y2));
    return mMax(mMax(nearDistance, half), minimum);
}

void gcCamera::UpdateShake(mVec3* rotation)
{
    if (m_fShake == 0.0f)
        return;
    mVec3 d;
    d.IRandDir(180.0f);
    const float u = static_cast<float>(cIRand()) * (1.0f / 4294967296.0f);
    // Turns u into a signed strength: with a shake of 0.5, u of 0 gives 2, 0.5 gives 0 and 1 gives
    // -2.
    const float k = 4.0f * m_fShake * (1.0f - 2.0f * u);
    rotation->x = mAdjustHeading(rotation->x + k * d.x);
    // Pitch is clamped to its limit, while heading and roll go through the heading adjustment.
    rotation->y = mClamp(rotation->y + k * d.y, -s_fMaxPitch, s_fMaxPitch);
    rotation->z = mAdjustHeading(rotation->z + k * d.z);
    // The shake is spent by one call, so a lasting shake needs m_fShake set again before each
    // update.
    m_fShake = 0.0f;
}

void gcCamera::EnableOrthoProjection(bool on)
{
    if (on == m_bOrtho)
        return;
    m_bOrtho = on;
    // The update camera's own projection is checked as well as the flag, so it is left alone when
    // it already matches the request.
    const bool ortho = m_updateCamera.IsOrtho();
    if (on && !ortho)
        m_updateCamera.SetOrtho(m_orthoSize.m_fCurrent);
    else if (!on && ortho)
    {
        const eConfigBase* config = eConfigBase::s_pInstance;
        m_updateCamera.SetFOV(m_fov.m_fCurrent, config ? config->m_fCameraNear : 0.05f,
                              config ? config->m_fCameraFar : 600.0f);
    }
}

// Gives the motions their new targets over the given time; UpdateEnvironment then steps them and
// hands the results to the update camera. The sky and the sun type change at once. A handle that
// does not resolve leaves everything as it was.
void gcCamera::SetEnvironment(cHandleT<eEnvironment> environment, cTimeValue time)
{
    const eEnvironment* env = environment.Get();
    if (!env)
        return;
    m_updateCamera.SetSky(env->m_sky);
    m_ambientColor0.Set(ColorOf(env->m_ambient[0]), time);
    m_ambientColor1.Set(ColorOf(env->m_ambient[1]), time);
    m_ambientColor2.Set(ColorOf(env->m_ambient[2]), time);
    m_sunHeading.Set(env->m_fSunHeading, time);
    m_sunPitch.Set(env->m_fSunPitch, time);
    m_sunIntensity.Set(env->m_eSunType != eEnvironment::kSunNone ? env->m_fSunIntensity : 0.0f, time);
    m_sunColor.Set(ColorOf(env->m_sunColor), time);
    m_nSunType = env->m_eSunType;
    const float farDistance = m_updateCamera.GetFar();
    // Without fog both distances head for the far distance, say 600 and 600, and UpdateEnvironment
    // switches fog off once near is no longer below far.
    m_fogNear.Set(env->m_bFogEnabled ? env->m_fFogNear : farDistance, time);
    m_fogFar.Set(env->m_bFogEnabled ? env->m_fFogFar : farDistance, time);
    m_fogColor.Set(ColorOf(env->m_fogColor), time);
    m_fogAlpha.Set(env->m_fogColor.A() * kColorScale, time);
}

void gcCamera::UpdateEnvironment(cTimeValue step)
{
    const float seconds = static_cast<float>(static_cast<int>(step)) * kEnvironmentSecondsPerTick;
    m_fogNear.Update(seconds, 0.0f, true);
    m_fogFar.Update(seconds, 0.0f, true);
    m_fogColor.Update(seconds, 0.0f, true);
    m_fogAlpha.Update(seconds, 0.0f, true);
    m_ambientColor0.Update(seconds, 0.0f, true);
    m_ambientColor1.Update(seconds, 0.0f, true);
    m_ambientColor2.Update(seconds, 0.0f, true);
    m_sunHeading.Update(seconds, 0.0f, false);
    m_sunPitch.Update(seconds, 0.0f, false);
    m_sunIntensity.Update(seconds, 0.0f, true);
    m_sunColor.Update(seconds, 0.0f, true);

    if (m_fogNear.m_fCurrent >= m_fogFar.m_fCurrent)
        m_updateCamera.SetFlags(0, eCamera::kFlagFog);
    else
        m_updateCamera.SetFlags(eCamera::kFlagFog, 0);
    eColor fog;
    // Alpha goes first here and has its own scalar motion, because the colour motion carries just
    // three components.
    fog.Set(m_fogAlpha.m_fCurrent, m_fogColor.m_vCurrent.x, m_fogColor.m_vCurrent.y, m_fogColor.m_vCurrent.z);
    m_updateCamera.SetFogInfo(m_fogNear.m_fCurrent, m_fogFar.m_fCurrent, fog);
    m_updateCamera.SetAmbient(ColorFrom(m_ambientColor0.m_vCurrent), ColorFrom(m_ambientColor1.m_vCurrent),
                              ColorFrom(m_ambientColor2.m_vCurrent));
    // A sun whose intensity has faded to zero is passed on as no sun, whatever type is stored.
    const bool sun = m_sunIntensity.m_fCurrent > 0.0f;
    m_updateCamera.SetSun(sun ? m_nSunType : eEnvironment::kSunNone, m_sunIntensity.m_fCurrent,
                          m_sunHeading.m_fCurrent, m_sunPitch.m_fCurrent, ColorFrom(m_sunColor.m_vCurrent));
}
