#pragma once
// A ribbon that follows a moving scene object, hung in the world as a
// dynamic geom. Every update with a non-zero step records where the trail
// is now (when it moved); the recorded points, newest first, are drawn as
// one textured triangle strip, smoothed by a uniform cubic B-spline or
// joined straight, with its opacity ramped at both ends and faded in after a
// reset. Its owner seeds it with AddParticle when it is hung, so the ribbon
// starts where it was attached.
//
// The points are written on the main thread while the render thread may be
// drawing the previous frame from them: both hold the trail's stripe of the
// striped geom locks (eGeomLock).
#include "core/cArray.h"
#include "core/cTimeValue.h"
#include "engine/geom/eDynamicGeom.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

#include <cstdint>

class eGeomTrailTemplate;
class eVertChunk;

// One recorded point: the ribbon's two edges in world space (equal for a
// camera-facing trail).
class eGeomTrailParticle
{
public:
    eGeomTrailParticle() {}
    eGeomTrailParticle(const mVec3& first, const mVec3& second) : m_position{first, second} {}

    mVec3 m_position[2];
};

class eGeomTrail : public eDynamicGeom
{
    C_REFLECTED_CLASS(eGeomTrail, eDynamicGeom)
public:
    static constexpr unsigned kVersion = 1;
    // The trail records a point at each update.
    static constexpr unsigned kUpdateTrail = 0x02;
    // Most points a trail keeps, whatever its template asks: a strip of more
    // could not be drawn as one chunk.
    static constexpr int32_t kMaxPoints = 32766;

    explicit eGeomTrail(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    ~eGeomTrail() override;

    // A block of version 1 holding the dynamic geom's block; a trail stores
    // nothing of its own.
    bool Read(cFile& file, cMemPool* pool) override;
    // With deep, every base update bit. The elapsed time and the add count
    // start again; the points stay. Without a template the points are
    // freed; with one there is room for max points + 1 (the point count
    // held to max points) and the cull flags become the material's (0 when
    // it does not resolve).
    void Reset(cMemPool* pool, bool deep) override;
    // A zero step records nothing (a pending recording stays pending).
    // Otherwise, under the trail's lock, the step is added to the elapsed
    // time and the current position recorded.
    void Update(cTimeValue step, cTimeValue time) override;
    // Once per cull id, one draw record for the material unless the drawn
    // opacity is 0.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // Under the trail's lock: the strip of a trail of at least 2 points.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    // The dynamic-geom part, the counts, the points and the elapsed time.
    void AssignCopy(const cBase* source) override;

    // Records the trail's current position as its newest point: the first
    // fills every entry; one within 0.00001 of the newest is not kept, and
    // once the trail was asked for max points such a resting call drops the
    // oldest point instead. The visibility sphere follows the points. Takes
    // no lock: the caller holds it, or owns the trail alone.
    void AddParticle();
    // The two vertices of one strip step: white with the ramped opacity at
    // t, the first edge at (u, 0), the second at (u, 1).
    void DrawVertex(eVertChunk& chunk, float opacity, float t, float u, const mVec2& head, const mVec2& tail,
                    const eGeomTrailParticle& point) const;

    // The template when it is a trail template.
    const eGeomTrailTemplate* GetTrailTemplate() const;
    int32_t GetNumPoints() const { return m_nNumPoints; }
    int32_t GetAddCount() const { return m_nAddCount; }
    const cArray<eGeomTrailParticle>& GetPoints() const { return m_points; }
    cTimeValue GetElapsedTime() const { return m_elapsedTime; }

private:
    // The centre line (edge 0 or 1) of segment i at s: straight or spline.
    void Evaluate(bool straight, int edge, int i, float s, mVec3* out) const;

    int32_t m_nNumPoints = 0;
    int32_t m_nAddCount = 0;
    // Max points + 1 entries, index 0 the newest.
    cArray<eGeomTrailParticle> m_points;
    cTimeValue m_elapsedTime;
};
