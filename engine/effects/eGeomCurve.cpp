/*
 * Computes, casts and draws a beam between its own frame and a target frame. With a curve
 * template, an update renews the control points, wander and visibility sphere, then FindEndPoint
 * looks for an obstacle, all under the object's stripe lock. Draw takes the same lock and rebuilds
 * the strip from those points and the recorded hit. The target and cast settings must be written
 * before the update that is to use them. CopyUpdateToDrawState hands the drawable flag to Cull,
 * which decides whether the beam is queued.
 */
#include "engine/effects/eGeomCurve.h"

#include "core/cLock.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "engine/effects/eGeomCurveTemplate.h"
#include "engine/effects/eGeomLock.h"
#include "engine/effects/eGeomStrip.h"
#include "engine/material/eMaterial.h"
#include "engine/physics/eRayCast.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eCamera.h"
#include "math/mBSpline.h"
#include "math/mBox.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(eGeomCurve, "Geom Curve", 0x1D4, &eGeomCurve::New, nullptr, nullptr, 0)

namespace
{
// A 32-bit random integer as a fraction in [0, 1).
constexpr float kCurveRandomScale = 2.328306e-10f;

// 1 - 2 r, uniform in (-1, 1], r from cIRand.
float CurveWanderRandom()
{
    // A draw of 0 gives 1, and 2^30 gives a fraction of about 0.25 and so 0.5. This advances the
    // shared generator, so it belongs to the update side; Draw has its own counter.
    return 1.0f - 2.0f * (static_cast<float>(cIRand()) * kCurveRandomScale);
}

// The beam's strip points, built on the render thread.
thread_local mVec3 t_curveStripPoints[eGeomCurve::kMaxStripPoints];
} // namespace

const eGeomCurveTemplate* eGeomCurve::GetCurveTemplate() const
{
    // A template of another type counts as none, so callers test for null before they use the
    // settings.
    eGeomTemplate* t = GetTemplate();
    return t && t->IsA(eGeomCurveTemplate::Type()) ? static_cast<const eGeomCurveTemplate*>(t) : nullptr;
}

bool eGeomCurve::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1 || !eDynamicGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eGeomCurve::Reset(cMemPool* pool, bool deep)
{
    if (deep)
        eDynamicGeom::Reset(pool, deep);
    if (const eGeomCurveTemplate* t = GetCurveTemplate())
    {
        const eMaterial* material = t->m_settings.m_material.Get();
        SetCullFlags(material ? material->GetCullFlags() : 0u);
    }
}

void eGeomCurve::CopyUpdateToDrawState()
{
    eDynamicGeom::CopyUpdateToDrawState();
    // Cull reads this copy, so a flag raised by an update takes effect for culling only from the
    // next hand-over.
    m_bDrawnDrawable = m_bDrawable != 0;
}

void eGeomCurve::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(eGeomCurve::Type()))
        return;
    const eGeomCurve* other = static_cast<const eGeomCurve*>(source);
    eDynamicGeom::operator=(*other);
    m_targetFrame = other->m_targetFrame;
    m_bTargetSet = other->m_bTargetSet;
    m_bDrawable = other->m_bDrawable;
    m_bRayCast = other->m_bRayCast;
    m_nRaySubdivisions = other->m_nRaySubdivisions;
    m_nCollisionMask = other->m_nCollisionMask;
    m_nNumIgnored = other->m_nNumIgnored;
    // Ignored geoms and the hit geom are copied as plain pointers: both curves then name the same
    // objects, and neither owns them.
    for (int i = 0; i < kMaxIgnored; ++i)
        m_pIgnored[i] = other->m_pIgnored[i];
    m_bHit = other->m_bHit;
    m_hitFrame = other->m_hitFrame;
    m_pHitGeom = other->m_pHitGeom;
    m_hitSurface = other->m_hitSurface;
    for (int i = 0; i < 4; ++i)
        m_controlPoints[i] = other->m_controlPoints[i];
    m_wanderTimer = other->m_wanderTimer;
    for (int i = 0; i < 2; ++i)
    {
        m_wanderOffsets[i] = other->m_wanderOffsets[i];
        m_wanderVelocities[i] = other->m_wanderVelocities[i];
    }
    m_bCastRecorded = other->m_bCastRecorded;
    m_bDrawnDrawable = other->m_bDrawnDrawable;
    m_nNoiseCounter = other->m_nNoiseCounter;
}

void eGeomCurve::Update(cTimeValue step, cTimeValue time)
{
    eDynamicGeom::Update(step, time);
    // Taken only after the base update and held to the end of the function, so a draw sees the
    // points, wander and hit of one update together, never a mixture.
    cLockRef hold(eGeomLock::GetLock(this), true);
    const mOCS& frame = GetLocalToWorld();
    if (const eGeomCurveTemplate* t = GetCurveTemplate())
    {
        const eGeomCurveTemplate::eSettings& s = t->m_settings;
        m_controlPoints[0] = frame.position;
        m_wanderTimer += step;
        // The inner control points lie along the forward axes of the two frames, so a larger
        // tangent setting pulls the curve further along that axis.
        m_controlPoints[1].AddScaled(frame.position, frame.basis.forward, s.m_fStartTangent);
        m_controlPoints[3] = m_targetFrame.position;
        m_controlPoints[2].AddScaled(m_targetFrame.position, m_targetFrame.basis.forward, s.m_fEndTangent);

        const int interval = static_cast<int>(s.m_wanderInterval);
        if (interval > 0 && static_cast<int>(m_wanderTimer) > interval)
        {
            // The velocity is a displacement per update, sized from the current step. With an
            // interval of 30 ticks and a step of 1 the share is 1/30, so thirty updates close the
            // gap between the present offset and its new random target.
            const float share = static_cast<float>(static_cast<int>(step)) / static_cast<float>(interval);
            for (int i = 0; i < 2; ++i)
            {
                mVec3 target;
                target.x = s.m_fWander * CurveWanderRandom();
                target.y = s.m_fWander * CurveWanderRandom();
                target.z = s.m_fWander * CurveWanderRandom();
                m_wanderVelocities[i].Sub(target, m_wanderOffsets[i]);
                m_wanderVelocities[i].Scale(share);
            }
            m_wanderTimer = cTimeValue(0);
        }
        // Runs on every update with a template, not just when new targets are drawn, so the middle
        // points glide instead of jumping.
        for (int i = 0; i < 2; ++i)
            m_wanderOffsets[i].Add(m_wanderVelocities[i]);

        mBox box;
        box.SetEmpty();
        for (const mVec3& p : m_controlPoints)
            box.Extend(p);
        box.Grow(mVec3(s.m_fWidth, s.m_fWidth, s.m_fWidth));
        mVec3 offset;
        // The sphere is stored relative to the beam's frame, hence the inverse transform of the
        // centre. Its radius is half the box diagonal: a grown box of 6 by 2 by 3 has a diagonal
        // of 7 and gives 3.5.
        offset.Sub(box.GetCenter(), frame.position);
        mVec3 local;
        local.XformInv(offset, frame.basis);
        SetVisVolume(local, 0.5f * box.max.Distance(box.min));
        // Must follow the control points and wander offsets, since the rays are laid along them.
        FindEndPoint();
    }
    else
    {
        // Without a template no points are computed, so an earlier hit is dropped rather than left
        // for the owner to read.
        m_bHit = false;
        m_bCastRecorded = false;
    }
    if (m_bTargetSet)
        m_bDrawable = 1;
    // The beam follows its ends every frame.
    DirtyUpdateFlag(kUpdateCurve);
}

void eGeomCurve::FindEndPoint()
{
    // Recorded before the early return, so that the flag and the cleared hit always describe the
    // same search.
    m_bCastRecorded = m_bRayCast;
    m_bHit = false;
    const eGeomCurveTemplate* t = GetCurveTemplate();
    if (!m_bRayCast || !t)
        return;
    // The owner may have written any count: at most the room there is.
    const int ignored = mClamp<int32_t>(m_nNumIgnored, 0, kMaxIgnored);
    // Casts one ray and stores the result on a hit. A miss leaves the earlier hit frame, geom and
    // surface in place, so those fields mean something only while m_bHit is true.
    auto cast = [&](const mVec3& from, const mVec3& to) {
        eRayCast ray(from, to, m_nCollisionMask, 0, false);
        for (int i = 0; i < ignored; ++i)
            if (m_pIgnored[i])
                ray.AddIgnoreGeom(m_pIgnored[i]);
        if (!ray.Intersect())
            return false;
        const eRayHit& hit = ray.GetHit();
        m_bHit = true;
        m_hitFrame.position = hit.m_point;
        m_hitFrame.basis.SetDir(hit.m_normal);
        m_pHitGeom = hit.m_pGeom;
        m_hitSurface = hit.m_surface;
        return true;
    };
    if (t->m_settings.m_nShape == eGeomCurveTemplate::kShapeStraight)
    {
        cast(m_controlPoints[0], m_controlPoints[3]);
        return;
    }
    // Zero or fewer steps end the search without a hit, which also keeps the division for invSteps
    // valid.
    const int32_t steps = m_nRaySubdivisions;
    if (steps <= 0)
        return;
    mVec3 control[4] = {m_controlPoints[0], m_controlPoints[1], m_controlPoints[2], m_controlPoints[3]};
    control[1].Add(m_wanderOffsets[0]);
    control[2].Add(m_wanderOffsets[1]);
    mVec3 previous;
    mBSpline::Interpolate(mBSpline::Begin(), 0.0f, control, 4, sizeof(mVec3), &previous);
    const float invSteps = 1.0f / static_cast<float>(steps);
    // Rays join end to end: each starts where the last one stopped. With 4 steps the parameter
    // takes 0.25, 0.5, 0.75 and 1 in each segment; 0 is left out because it is the end of the
    // segment before. Going from start to target makes the first hit the nearest along the beam.
    for (int g = mBSpline::Begin(); g < mBSpline::End(4); ++g)
        for (int32_t j = 1; j <= steps; ++j)
        {
            mVec3 next;
            mBSpline::Interpolate(g, static_cast<float>(j) * invSteps, control, 4, sizeof(mVec3), &next);
            if (cast(previous, next))
                return;
            previous = next;
        }
}

void eGeomCurve::Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport&, const mFrustum&,
                      unsigned, unsigned) const
{
    const eGeomCurveTemplate* t = GetCurveTemplate();
    if (!t || !m_bDrawnDrawable)
    {
        // The cull id is recorded even though nothing is queued.
        m_drawState.m_nLastCullId = cullId;
        return;
    }
    eGeomStripCull(dc, camera, cullId, *this, t->m_settings.m_material.Get());
}

void eGeomCurve::GetBeamControlPoints(mVec3 control[4]) const
{
    const eGeomCurveTemplate* t = GetCurveTemplate();
    const float endTangent = t ? t->m_settings.m_fEndTangent : 0.0f;
    control[0] = m_controlPoints[0];
    control[1].Add(m_controlPoints[1], m_wanderOffsets[0]);
    // Both flags are needed, and the recorded one is used because the owner may have changed
    // m_bRayCast since. For a hit at (0, 0, 5) with normal (0, 0, -1) and an end tangent of 2, the
    // third point is (0, 0, 3) before its wander offset.
    if (m_bCastRecorded && m_bHit)
    {
        control[3] = m_hitFrame.position;
        control[2].AddScaled(m_hitFrame.position, m_hitFrame.basis.forward, endTangent);
        control[2].Add(m_wanderOffsets[1]);
    }
    else
    {
        control[2].Add(m_controlPoints[2], m_wanderOffsets[1]);
        control[3] = m_controlPoints[3];
    }
}

void eGeomCurve::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                      const eDrawContext::eState& state) const
{
    eGeomLock lock(this);
    const eGeomCurveTemplate* t = GetCurveTemplate();
    if (!t)
        return;
    const eGeomCurveTemplate::eSettings& s = t->m_settings;
    const int32_t S = s.m_nSubdivisions;
    // Keeps the strip inside the thread's scratch buffer: the limit is 2047 / 5 = 409, which gives
    // 2046 points of the 2048 available.
    if (S < 1 || S > kMaxSubdivisions)
        return;
    const int n = 1 + 5 * S;

    mVec3 control[4];
    GetBeamControlPoints(control);

    const bool straight = s.m_nShape == eGeomCurveTemplate::kShapeStraight;
    mVec3* points = t_curveStripPoints;
    // The first point gets no noise, so the beam stays attached to its start.
    if (straight)
        points[0] = control[0];
    else
        mBSpline::Interpolate(0, 0.0f, control, 4, sizeof(mVec3), &points[0]);
    // Noise from the curve's own counter (the render thread never touches
    // the shared generators), uniform in (-1, 1].
    const unsigned seed = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu);
    // Each call advances the counter, so the noise changes from draw to draw; the address as seed
    // sets apart beams whose counters are equal.
    auto noise = [&]() {
        return s.m_fNoise * (1.0f - 2.0f * (static_cast<float>(cRandomNumber(m_nNoiseCounter, seed)) * 2.328306e-10f));
    };
    const float invS = 1.0f / static_cast<float>(S);
    const float invAll = 1.0f / static_cast<float>(5 * S);
    // k runs on through both loops and equals g * S + j. With S = 10, g = 2 and j = 3 it is 23,
    // and a straight beam puts that point at 23/50 = 0.46 of its way.
    int k = 1;
    for (int g = 0; g < 5; ++g)
        for (int32_t j = 1; j <= S; ++j, ++k)
        {
            mVec3& p = points[k];
            if (straight)
                p.Lerp(control[0], control[3], static_cast<float>(j + g * S) * invAll);
            else
                mBSpline::Interpolate(g, static_cast<float>(j) * invS, control, 4, sizeof(mVec3), &p);
            const float nx = noise();
            const float ny = noise();
            const float nz = noise();
            p.x += nx;
            p.y += ny;
            p.z += nz;
        }

    float length = 0.0f;
    // Measured after the noise is added, so texture and taper follow the line that is really
    // drawn.
    for (int i = 1; i < n; ++i)
        length += points[i].Distance(points[i - 1]);
    // Written as a negation so that a NaN length is rejected too; the length is a divisor below.
    if (!(length > 0.0f))
        return;
    // A beam of length 12 with a texture length of 3 shows 4 repeats by length, and otherwise 3
    // repeats whatever its length.
    const float repeats = s.m_bTextureByLength ? length / s.m_fTextureLength : s.m_fTextureLength;
    float startHalf = s.m_fWidth / 2.0f;
    float endHalf = startHalf;
    // The percentage is the share of the width that remains at the tapered end: 25 percent of a
    // half width of 0.125 leaves 0.03125.
    if (s.m_bTaper)
    {
        if (s.m_nTaperEnd == eGeomCurveTemplate::kTaperStart)
            startHalf *= s.m_fTaperPercent / 100.0f;
        else
            endHalf *= s.m_fTaperPercent / 100.0f;
    }
    const mVec2 head = eGeomStripHeadRamp(s.m_fHeadFade);
    const mVec2 tail = eGeomStripTailRamp(s.m_fTailFade);
    const float opacity = info.m_fOpacity;

    eVertChunk chunk;
    // Each of the n points gives two vertices, and a strip of 2n vertices has 2n - 2 triangles: 51
    // points make 102 vertices and 100 triangles.
    if (!chunk.Begin(eVertChunk::kTriangleStrip, 2 * n - 2, 0,
                     eVertChunk::kPosition | eVertChunk::kTexCoord | eVertChunk::kColor, 0))
        return;
    const mVec3& eye = camera.GetCameraToWorld().position;
    auto pair = [&](const mVec3& p, const mVec3& direction, float half, float u, uint32_t color) {
        mVec3 view, side, a, b;
        view.Sub(p, eye);
        view.Normalize();
        // The side vector is perpendicular to both the line of sight and the beam, which turns the
        // strip's flat face to the camera. The two vertices lie half a width to either side and
        // carry texture coordinates 0 and 1 across it.
        side.Cross(view, direction);
        side.Normalize();
        a.AddScaled(p, side, -half);
        b.AddScaled(p, side, half);
        chunk.AddPosition(a);
        chunk.AddColor(color);
        chunk.AddTexCoord(mVec2(u, 0.0f));
        chunk.AddPosition(b);
        chunk.AddColor(color);
        chunk.AddTexCoord(mVec2(u, 1.0f));
    };
    mVec3 direction;
    // The first point has no segment before it, so it borrows the direction of the one that
    // follows.
    direction.Sub(points[1], points[0]);
    direction.Normalize();
    pair(points[0], direction, startHalf, 0.0f, eGeomStripColor(opacity, head, tail, 0.0f));
    float u = 0.0f;
    float f = 0.0f;
    const float lastT = static_cast<float>(n - 2);
    for (int i = 1; i < n; ++i)
    {
        direction.Sub(points[i], points[i - 1]);
        const float l = direction.Normalize();
        // u and f both grow with distance: u ends at the number of repeats and f at 1. So uneven
        // spacing of the points does not stretch the texture or distort the taper, while the
        // opacity ramp goes by point index.
        u += l * repeats / length;
        f += l / length;
        pair(points[i], direction, mLerp(f, startHalf, endHalf), u,
             eGeomStripColor(opacity, head, tail, static_cast<float>(i) / lastT));
    }
    chunk.End();
    eGeomStripDraw(dc, info, state, *this, chunk);
}

void eGeomCurve::SetCast(bool on, int32_t segments, uint32_t mask, int count, eDynamicGeom* const* ignored)
{
    m_bRayCast = on;
    m_nRaySubdivisions = segments;
    m_nCollisionMask = mask;
    // A negative count or a null list means no ignored geoms, and a count of 14 is cut to 10.
    // Slots past the count are cleared so that no pointer from an earlier call remains.
    if (count < 0 || !ignored)
        count = 0;
    if (count > kMaxIgnored)
        count = kMaxIgnored;
    m_nNumIgnored = count;
    for (int i = 0; i < kMaxIgnored; ++i)
        m_pIgnored[i] = i < count ? ignored[i] : nullptr;
}
