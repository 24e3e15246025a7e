/*
 * Records where a moving object has been and turns the points into a ribbon. Update calls
 * AddParticle, which edits the point array and the visibility sphere; Cull queues a record, and
 * Draw later builds a fresh vertex chunk from the points. The array has one entry more than the
 * trail may count, and Draw relies on that spare entry. Update and Draw each hold the trail's lock
 * while they touch the points.
 */
#include "engine/effects/eGeomTrail.h"

#include "core/cLock.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/effects/eGeomLock.h"
#include "engine/effects/eGeomStrip.h"
#include "engine/effects/eGeomTrailTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eCamera.h"
#include "math/mBSpline.h"
#include "math/mBox.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(eGeomTrail, "Geom Trail", 0x34, &eGeomTrail::New, nullptr, nullptr, 0)

namespace
{
// Positions closer than this in every coordinate are the same point.
constexpr float kTrailRestTolerance = 0.00001f;

// AddParticle compares with the newest kept point, not with the position at the previous call, so
// a slow drift adds up until it exceeds the tolerance and is recorded.
bool TrailPositionsMatch(const mVec3& a, const mVec3& b)
{
    return mAbs(a.x - b.x) <= kTrailRestTolerance && mAbs(a.y - b.y) <= kTrailRestTolerance &&
           mAbs(a.z - b.z) <= kTrailRestTolerance;
}
} // namespace

eGeomTrail::~eGeomTrail()
{
    m_points.RemoveAll();
}

const eGeomTrailTemplate* eGeomTrail::GetTrailTemplate() const
{
    // A template of another type counts as none. Callers must handle null: Reset frees the points,
    // AddParticle only counts the call, Cull only stamps the cull id and Draw stops.
    eGeomTemplate* t = GetTemplate();
    return t && t->IsA(eGeomTrailTemplate::Type()) ? static_cast<const eGeomTrailTemplate*>(t) : nullptr;
}

bool eGeomTrail::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eDynamicGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eGeomTrail::Reset(cMemPool* pool, bool deep)
{
    if (deep)
        eDynamicGeom::Reset(pool, deep);
    m_elapsedTime = cTimeValue(0);
    m_nAddCount = 0;
    const eGeomTrailTemplate* t = GetTrailTemplate();
    if (!t)
    {
        m_points.RemoveAll();
        m_nNumPoints = 0;
        return;
    }
    const int32_t maxPoints = mClamp<int32_t>(t->m_settings.m_nMaxPoints, 0, kMaxPoints);
    // The extra entry gives the last counted point a successor. Going from 8 max points to 3
    // leaves 4 entries, and a count of 8 is then cut to 3.
    m_points.SetSize(maxPoints + 1);
    // A smaller array than before holds fewer points; one that could not be
    // had leaves the old array, whose size still bounds the count.
    m_nNumPoints = mClamp<int32_t>(m_nNumPoints, 0, mMax(m_points.GetSize() - 1, 0));
    const eMaterial* material = t->m_settings.m_material.Get();
    SetCullFlags(material ? material->GetCullFlags() : 0u);
}

void eGeomTrail::Update(cTimeValue step, cTimeValue time)
{
    // Read before the base update, so that a recording pending on entry can be marked again below
    // even if the base update clears the bit.
    const uint32_t pending = GetUpdateFlags();
    eDynamicGeom::Update(step, time);
    if (static_cast<int>(step) == 0)
    {
        if (pending & kUpdateTrail)
            DirtyUpdateFlag(kUpdateTrail);
        return;
    }
    // Held to the end of the function: AddParticle shifts the whole array, and Draw must not read
    // it halfway through.
    cLockRef hold(eGeomLock::GetLock(this), true);
    m_elapsedTime += step;
    AddParticle();
    DirtyUpdateFlag(kUpdateTrail);
}

void eGeomTrail::AddParticle()
{
    // Counts calls, not points, and goes up even when nothing is recorded. With 8 max points and 3
    // moving calls, a resting trail keeps its 3 points through call 7 and starts to shrink at call
    // 8.
    ++m_nAddCount;
    const mOCS& frame = GetLocalToWorld();
    const eGeomTrailTemplate* t = GetTrailTemplate();
    // The array holds max points + 1 entries; a trail of no points keeps
    // none.
    const int32_t maxPoints = m_points.GetSize() - 1;
    if (!t || maxPoints <= 0)
        return;
    const int32_t size = maxPoints + 1;
    eGeomTrailParticle point(frame.position, frame.position);
    const bool edges = t->m_settings.m_nMode != eGeomTrailTemplate::kModeCameraFacing;
    if (edges)
    {
        // A width of 0.25 puts the edges 0.125 to either side along the up axis. A camera-facing
        // trail keeps both positions on the centre line, and Draw applies the width.
        const float half = t->m_settings.m_fWidth / 2.0f;
        point.m_position[0].AddScaled(frame.position, frame.basis.up, half);
        point.m_position[1].AddScaled(frame.position, frame.basis.up, -half);
    }

    eGeomTrailParticle* points = m_points.GetData();
    if (m_nNumPoints == 0)
    {
        // Straight drawing reads up to two entries past the counted points, so every entry must
        // hold a real position from the start. A resting trail that has shrunk to 0 is seeded here
        // again and then alternates between 0 and 1 points, too few to draw.
        for (int32_t i = 0; i < size; ++i)
            points[i] = point;
        m_nNumPoints = 1;
    }
    else if (TrailPositionsMatch(point.m_position[0], points[0].m_position[0]) &&
             TrailPositionsMatch(point.m_position[1], points[0].m_position[1]))
    {
        // At rest: once the trail was asked for a full set, it shrinks from
        // its old end by one point per call.
        if (m_nNumPoints > 0 && m_nAddCount >= maxPoints)
            --m_nNumPoints;
    }
    else
    {
        // Runs from the old end so that each entry is copied before it is overwritten. With 8 max
        // points the shift reaches entry 8, which keeps the point that has just left the count as
        // the end of the last segment.
        for (int32_t i = maxPoints; i > 0; --i)
            points[i] = points[i - 1];
        points[0] = point;
        // Stops one below the array size, the limit that Draw checks for.
        if (m_nNumPoints < maxPoints)
            ++m_nNumPoints;
    }

    mBox box;
    box.SetEmpty();
    for (int32_t i = 0; i < m_nNumPoints; ++i)
    {
        box.Extend(points[i].m_position[0]);
        box.Extend(points[i].m_position[1]);
    }
    // The count may just have dropped to 0; the box was then never extended and has no usable
    // centre.
    if (box.IsEmpty())
    {
        SetVisVolume(mVec3::Zero(), -1.0f);
    }
    else
    {
        if (!edges)
        {
            // The box holds only the centre line here. The edges are placed at draw time, half a
            // width away in a direction that depends on the camera, so the box grows on every
            // axis.
            const float w = t->m_settings.m_fWidth;
            box.Grow(mVec3(w, w, w));
        }
        // The points are in world space but the sphere's centre is wanted relative to the geom,
        // hence the inverse transform by the frame's basis. The radius is half the box's diagonal:
        // a box of 3 by 4 by 0 gives 2.5.
        const mVec3 centre = box.GetCenter();
        mVec3 offset;
        offset.Sub(centre, frame.position);
        mVec3 local;
        local.XformInv(offset, frame.basis);
        SetVisVolume(local, 0.5f * box.max.Distance(box.min));
    }
    if (GetGeomFlags() & kFlagTransformDirty)
        GetLocalToWorld();
}

void eGeomTrail::Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport&, const mFrustum&,
                      unsigned, unsigned) const
{
    const eGeomTrailTemplate* t = GetTrailTemplate();
    if (!t)
    {
        m_drawState.m_nLastCullId = cullId;
        return;
    }
    eGeomStripCull(dc, camera, cullId, *this, t->m_settings.m_material.Get());
}

void eGeomTrail::Evaluate(bool straight, int edge, int i, float s, mVec3* out) const
{
    const eGeomTrailParticle* points = m_points.GetData();
    if (straight)
    {
        // A full trail's last segment ends at the array's last entry rather
        // than past it.
        const int last = m_points.GetSize() - 1;
        // With 8 max points and a full trail, segment 8 has both ends at entry 8 and so has no
        // length.
        const int a = mMin(i, last);
        const int b = mMin(i + 1, last);
        out->Lerp(points[a].m_position[edge], points[b].m_position[edge], s);
        return;
    }
    // The two edges alternate in memory, so the spline starts at the wanted edge of the first
    // point and steps by a whole particle.
    mBSpline::Interpolate(i, s, &points[0].m_position[edge], m_nNumPoints, sizeof(eGeomTrailParticle), out);
}

void eGeomTrail::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                      const eDrawContext::eState& state) const
{
    // Held until the chunk has been drawn, so the count, the points and the elapsed time stay
    // consistent for the whole strip.
    eGeomLock lock(this);
    const eGeomTrailTemplate* t = GetTrailTemplate();
    const int32_t count = m_nNumPoints;
    // One point makes no segment, and the count must leave the spare entry free.
    if (!t || count < 2 || count >= m_points.GetSize())
        return;
    const eGeomTrailTemplate::eSettings& s = t->m_settings;
    const int32_t subdivisions = s.m_nSubdivisions;

    float u0 = 0.0f;
    float segmentU = 1.0f;
    if (s.m_nTextureMode == eGeomTrailTemplate::kTextureByMaximum)
    {
        // With 8 max points the newest end starts at u = 7/9 for 2 points and at 1/9 for 8, so the
        // texture slides along as the trail fills.
        u0 = 1.0f - static_cast<float>(count) / static_cast<float>(1 + s.m_nMaxPoints);
        segmentU = 1.0f / static_cast<float>(s.m_nMaxPoints);
    }
    else if (s.m_nTextureMode == eGeomTrailTemplate::kTextureStretched)
    {
        segmentU = 1.0f / static_cast<float>(count);
    }
    const float stepU = segmentU / static_cast<float>(subdivisions);
    // The strip covers count + 1 segments. For 4 points and 3 subdivisions that is 15 steps of
    // 1/15, so t reaches 1 at the last pair, where the tail ramp expects it.
    const float stepT = 1.0f / (static_cast<float>(count + 1) * static_cast<float>(subdivisions));

    float opacity = info.m_fOpacity;
    // A fade-in time of 0 means no fade and must not reach the division. With a fade of 2 seconds,
    // 0.5 seconds after a reset the opacity is scaled by 0.25.
    if (static_cast<int>(s.m_fadeInTime) != 0)
        opacity *= mClamp(m_elapsedTime.GetSeconds() / s.m_fadeInTime.GetSeconds(), 0.0f, 1.0f);
    const mVec2 head = eGeomStripHeadRamp(s.m_fHeadFade);
    const mVec2 tail = eGeomStripTailRamp(s.m_fTailFade);

    // Two triangles per step: 15 steps make 30, from 16 vertex pairs. The product is formed in 64
    // bits so that a large subdivision count saturates instead of overflowing.
    const int64_t steps = int64_t{subdivisions} * (count + 1) * 2;
    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kTriangleStrip, cSaturate<int32_t>(steps), 0,
                     eVertChunk::kPosition | eVertChunk::kTexCoord | eVertChunk::kColor, 0))
        return;

    const bool straight = s.m_nInterpolation == eGeomTrailTemplate::kInterpolationStraight;
    const eGeomTrailParticle* points = m_points.GetData();
    const float invSub = 1.0f / static_cast<float>(subdivisions);
    float t0 = 0.0f;
    float u = u0;
    if (s.m_nMode == eGeomTrailTemplate::kModeOriented)
    {
        eGeomTrailParticle step;
        if (straight)
        {
            step = points[0];
        }
        else
        {
            // A uniform cubic B-spline does not in general pass through its control points, so the
            // start of the curve is evaluated rather than taken from the newest point.
            Evaluate(false, 0, 0, 0.0f, &step.m_position[0]);
            Evaluate(false, 1, 0, 0.0f, &step.m_position[1]);
        }
        DrawVertex(chunk, opacity, t0, u, head, tail, step);
        t0 += stepT;
        u += stepU;
        // j starts at 1 because the start of a segment is the end of the one before it; starting
        // at 0 would emit that pair twice.
        for (int32_t i = 0; i <= count; ++i)
            for (int32_t j = 1; j <= subdivisions; ++j)
            {
                const float at = static_cast<float>(j) * invSub;
                Evaluate(straight, 0, i, at, &step.m_position[0]);
                Evaluate(straight, 1, i, at, &step.m_position[1]);
                DrawVertex(chunk, opacity, t0, u, head, tail, step);
                t0 += stepT;
                u += stepU;
            }
    }
    else
    {
        const float h = s.m_fWidth / 2.0f;
        const mVec3& eye = camera.GetCameraToWorld().position;
        // One step's pair of vertices around centre, across the line from
        // previous to next as seen from the camera.
        auto across = [&](const mVec3& centre, const mVec3& previous, const mVec3& next) {
            mVec3 direction, view, side;
            direction.Sub(next, previous);
            direction.Normalize();
            view.Sub(next, eye);
            view.Normalize();
            // The side is at right angles to both the line of sight and the ribbon's direction,
            // which turns the ribbon's flat face to the eye.
            side.Cross(view, direction);
            side.Normalize();
            eGeomTrailParticle step;
            step.m_position[0].AddScaled(centre, side, -h);
            step.m_position[1].AddScaled(centre, side, h);
            DrawVertex(chunk, opacity, t0, u, head, tail, step);
            t0 += stepT;
            u += stepU;
        };
        // Only edge 0 is followed in this branch. The first pair sits on the newest point itself,
        // also for a spline, and takes its direction from the first step ahead.
        mVec3 previous = points[0].m_position[0];
        mVec3 next;
        Evaluate(straight, 0, 0, invSub, &next);
        across(previous, previous, next);
        for (int32_t i = 0; i <= count; ++i)
            for (int32_t j = 1; j <= subdivisions; ++j)
            {
                Evaluate(straight, 0, i, static_cast<float>(j) * invSub, &next);
                across(next, previous, next);
                previous = next;
            }
    }
    chunk.End();
    eGeomStripDraw(dc, info, state, *this, chunk);
}

void eGeomTrail::DrawVertex(eVertChunk& chunk, float opacity, float t, float u, const mVec2& head, const mVec2& tail,
                            const eGeomTrailParticle& point) const
{
    // Computed once per pair, as the ramps depend only on t and both edges share it.
    const uint32_t color = eGeomStripColor(opacity, head, tail, t);
    chunk.AddPosition(point.m_position[0]);
    chunk.AddColor(color);
    chunk.AddTexCoord(mVec2(u, 0.0f));
    chunk.AddPosition(point.m_position[1]);
    chunk.AddColor(color);
    chunk.AddTexCoord(mVec2(u, 1.0f));
}

void eGeomTrail::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(eGeomTrail::Type()))
        return;
    const eGeomTrail* other = static_cast<const eGeomTrail*>(source);
    eDynamicGeom::operator=(*other);
    m_points = other->m_points;
    // A copy that could not be made keeps this trail's array, which bounds
    // the count.
    m_nNumPoints = mMin(other->m_nNumPoints, mMax(m_points.GetSize() - 1, 0));
    m_nAddCount = other->m_nAddCount;
    m_elapsedTime = other->m_elapsedTime;
}
