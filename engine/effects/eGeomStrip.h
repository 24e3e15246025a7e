#pragma once
// What ribbon trails and curve beams share: the opacity ramps at the ends of
// a strip, the colour of one strip vertex, the cull record and the object
// state a strip is drawn with.
#include "engine/platform/wii/eColor.h"
#include "engine/render/eDrawContext.h"
#include "math/mMath.h"
#include "math/mVec2.h"

#include <cstdint>

class eDynamicGeom;
class eMaterial;
class eVertChunk;

// A ramp (a, b) gives clamp(b x (t - a), 0, 1) along the strip parameter t.
// The head ramp rises from 0 at t = 0 over the fade length, the tail ramp
// falls to 0 at t = 1; a fade of 0 gives a ramp that is always 1.
inline mVec2 eGeomStripHeadRamp(float fade)
{
    return fade == 0.0f ? mVec2(-1.0f, 1.0f) : mVec2(0.0f, 1.0f / fade);
}
inline mVec2 eGeomStripTailRamp(float fade)
{
    return fade == 0.0f ? mVec2(-2.0f, 1.0f) : mVec2(1.0f, -1.0f / fade);
}
inline float eGeomStripRamp(const mVec2& ramp, float t)
{
    return mClamp(ramp.y * (t - ramp.x), 0.0f, 1.0f);
}
// White with alpha 255 x clamp(opacity x head(t) x tail(t), 0, 1),
// truncated, in the byte order of vertex colours.
inline uint32_t eGeomStripColor(float opacity, const mVec2& head, const mVec2& tail, float t)
{
    eColor color(0xFFFFFFFFu);
    const float a = opacity * eGeomStripRamp(head, t) * eGeomStripRamp(tail, t);
    color.SetAlpha(a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f);
    return color.GetABGR();
}

// Once per cull id: one draw record for the material (none when it does not
// resolve or the drawn opacity is 0), sorted by the distance from the camera
// to the geom's drawn position (0 for a camera whose top and bottom planes
// face opposite ways), with the drawn opacity.
void eGeomStripCull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eDynamicGeom& geom,
                    const eMaterial* material);
// The object state of a strip given in world space (identity frame, white,
// the record's opacity, the geom's drawn tint), then the chunk drawn.
void eGeomStripDraw(eDrawContext& dc, const eDrawContext::eInfo& info, const eDrawContext::eState& state,
                    const eDynamicGeom& geom, const eVertChunk& chunk);
