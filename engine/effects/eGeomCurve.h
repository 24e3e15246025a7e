#pragma once
// A beam drawn from a scene object to a target, hung in the world as a
// dynamic geom. Its owner writes the end (the target frame with a byte that
// says a target was given, and a byte the curve raises once an update has
// run with it), whether and how the beam is cast against the world (segment
// count, collision mask, up to kMaxIgnored geoms the casts pass through),
// and reads after the curve's update whether it hit, where, what geom and
// what surface.
//
// Between its ends the beam runs straight or as a uniform cubic B-spline
// through four control points, the middle two of which wander; the search
// for an obstacle walks it with ray casts, and it is drawn as one
// camera-facing triangle strip with noise, a taper and opacity ramps. The
// control points, wander and hit are written under the curve's stripe of
// the striped geom locks (eGeomLock), which the render thread holds while it
// draws.
#include "core/cTimeValue.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mOCS.h"

#include <cstdint>

class eGeomCurveTemplate;

class eGeomCurve : public eDynamicGeom
{
    C_REFLECTED_CLASS(eGeomCurve, eDynamicGeom)
public:
    // Room for ignored geoms (a cast itself honours fewer).
    static constexpr int kMaxIgnored = 10;
    // The beam is recomputed; raised again by every update.
    static constexpr unsigned kUpdateCurve = 0x02;

    // Strip points the scratch buffer of a draw holds.
    static constexpr int kMaxStripPoints = 2048;
    // Subdivisions whose strip fits the buffer (1 + 5 x subdivisions).
    static constexpr int32_t kMaxSubdivisions = (kMaxStripPoints - 1) / 5;

    explicit eGeomCurve(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    // A block of version 1 holding the dynamic geom's block; a curve stores
    // nothing of its own.
    bool Read(cFile& file, cMemPool* pool) override;
    // With deep, every base update bit; with a template the cull flags
    // become the material's (0 when it does not resolve). The wander is
    // kept.
    void Reset(cMemPool* pool, bool deep) override;
    // The hand-over: the geom's own copy, and whether the curve may be
    // culled.
    void CopyUpdateToDrawState() override;
    // Once per cull id, one draw record for the material while the curve is
    // drawable and its drawn opacity is not 0.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // Under the curve's lock: the beam's strip, ending at the hit of the
    // last update when that update cast. Nothing for subdivisions outside
    // 1 to kMaxSubdivisions or a beam of length 0.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    // The dynamic-geom part and every field below.
    void AssignCopy(const cBase* source) override;
    // The base update; then, under the curve's lock, the control points,
    // the wander, the visibility sphere and the obstacle search; a beam
    // whose target was given becomes drawable, and the beam asks for the
    // next update.
    void Update(cTimeValue step, cTimeValue time) override;
    // The obstacle search along the beam (hit false when the owner does not
    // cast): one ray for a straight beam, else rays between steps of
    // 1 / ray subdivisions along the curve; the first ray that hits gives
    // the hit frame (forward along the surface normal), geom and surface.
    void FindEndPoint();

    // The control points the beam is drawn through: start, start tangent
    // and end tangent with their wander offsets, and the end. When the last
    // update cast and hit, the beam ends at the hit, its end tangent along
    // the surface normal. The caller holds the curve's lock or owns the
    // curve alone.
    void GetBeamControlPoints(mVec3 control[4]) const;

    // The template when it is a curve template.
    const eGeomCurveTemplate* GetCurveTemplate() const;
    const mVec3& GetControlPoint(int i) const { return m_controlPoints[i]; }
    const mVec3& GetWanderOffset(int i) const { return m_wanderOffsets[i]; }
    const mVec3& GetWanderVelocity(int i) const { return m_wanderVelocities[i]; }
    cTimeValue GetWanderTimer() const { return m_wanderTimer; }

    // Cast settings in one call: on or off, segments per curve segment, the
    // collision mask and the geoms to pass through (count cut to
    // kMaxIgnored; null for none).
    void SetCast(bool on, int32_t segments, uint32_t mask, int count, eDynamicGeom* const* ignored);

    // The end of the beam, written by the owner.
    mOCS m_targetFrame = mOCS::Identity();
    // The owner has given a target.
    uint8_t m_bTargetSet = 0;
    // An update ran after the target was given.
    uint8_t m_bDrawable = 0;

    // Cast settings, written by the owner.
    bool m_bRayCast = false;
    int32_t m_nRaySubdivisions = 1;
    uint32_t m_nCollisionMask = 0;
    int32_t m_nNumIgnored = 0;
    eDynamicGeom* m_pIgnored[kMaxIgnored] = {};

    // The last update's result.
    bool m_bHit = false;
    mOCS m_hitFrame = mOCS::Identity();
    const eGeom* m_pHitGeom = nullptr;
    eSurfacePropertyRef m_hitSurface;

private:
    mVec3 m_controlPoints[4] = {mVec3::Zero(), mVec3::Zero(), mVec3::Zero(), mVec3::Zero()};
    cTimeValue m_wanderTimer;
    mVec3 m_wanderOffsets[2] = {mVec3::Zero(), mVec3::Zero()};
    mVec3 m_wanderVelocities[2] = {mVec3::Zero(), mVec3::Zero()};
    // Whether the last update cast, recorded with its hit under the lock:
    // the owner's flag may change while the beam is drawn.
    bool m_bCastRecorded = false;
    // The drawable flag as it was at the hand-over, for culling.
    bool m_bDrawnDrawable = false;
    // Counter of the draw-time noise, advanced under the lock.
    mutable unsigned m_nNoiseCounter = 0;
};
