#pragma once
// A particle effect hung in the world as a dynamic geom, made from a
// particle system template. It runs one simulation: a list of pooled
// particles (singly linked through their next links, in creation order) and
// the record of its state. An instanced template's systems all show the
// template's shared simulation instead of their own, advanced once per video
// frame by the first of them updated in that frame.
//
// Particles of a local template (every instanced template is local) live in
// the emitter's frame; those of any other template live in world space and
// stay where they were emitted when the emitter moves.
//
// Each step ages and moves every particle, lets super-particles burst into
// sub-particles, gives the dead back to the pool, emits new particles at the
// emission rate (spread over the step rather than simulated in sub-steps)
// and measures the particles' bounding sphere. A step takes particles only
// from the pool and allocates nothing.
#include "core/cTimeValue.h"
#include "engine/effects/eParticleSystemUpdateInfo.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/platform/wii/eColor.h"
#include "math/mOCS.h"
#include "math/mSphere.h"
#include "math/mVec3.h"

#include <cstdint>

class eContactCollector;
class eVertChunk;
struct eContact;
struct mVec2;
class eDrawParticle;
class eParticle;
class eParticleSystemTemplate;
struct eParticleSystemParams;

class eParticleSystem : public eDynamicGeom
{
    C_REFLECTED_CLASS(eParticleSystem, eDynamicGeom)
public:
    static constexpr unsigned kVersion = 1;
    // Particle quads drawn since the frame began (eVideo starts the count
    // again at each flip).
    static uint32_t s_nParticlesDrawn;
    // The system has simulation work to do: it keeps it in the update.
    static constexpr unsigned kUpdateEmission = 0x02;
    // Gravity before its factor.
    static constexpr float kGravity = -9.8f;
    // Emission intervals one step counts one by one at most (unless the
    // room left is larger); the rest of a longer count is taken whole.
    static constexpr int64_t kEmissionCountBound = 65536;
    // The longest pre-warm simulated, in ticks (one minute): a longer stored
    // time is run as this long, so that a reset never stalls the frame.
    static constexpr int32_t kMaxPreWarmTime = 60 * cTimeValue::TICKS_PER_SECOND;

    // Empty: no particles, no draw copy, particle scale 1, inherit factor 0,
    // zero parent velocity, counts, times and flags 0.
    explicit eParticleSystem(cBase* owner = nullptr);
    // Gives every particle of its own list back to the pool.
    ~eParticleSystem() override;

    // A block of version 1 holding the dynamic geom's block; a system
    // stores nothing of its own.
    bool Read(cFile& file, cMemPool* pool) override;
    // With full, every base update bit. The cull flags become those of the
    // particle and sub-particle materials (0 without a template); then the
    // simulation in use (the shared one at most once per video frame) gives
    // its particles back and restarts with one pre-warm armed. The particle
    // scale, inherit factor, parent velocity, rate override and last
    // emission basis are kept.
    void Reset(cMemPool* pool, bool full) override;
    // The per-frame update. A zero dt only keeps a pending emission pending.
    // Otherwise a pending pre-warm first runs steps of twice the step until
    // the template's pre-warm time is covered (a zero step leaves it pending
    // for a later update), then one step of dt.
    void Update(cTimeValue dt, cTimeValue step) override;
    // One step of the simulation in use, in this system's world frame; the
    // system stays in the update while it emits or has particles, and its
    // visibility sphere follows the particles.
    void DoUpdate(cTimeValue dt);
    // The frame hand-over: the geom's own copy, then the particles of the
    // simulation in use become the next draw copies of the pool (an
    // instanced template's once per video frame, however many instances
    // there are), with the record's system colour and last emission basis.
    void CopyUpdateToDrawState() override;
    // Once per cull id: one draw record for the particle material and, with
    // super-particles of another material, one for the sub material. Nothing
    // at drawn opacity 0, without a template, material or draw copy, or
    // nearer a perspective camera than the near cull distance (camera flag
    // kFlagNoParticleNearCull aside); within the drawn radius beyond it the
    // opacity fades.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // Sets the object state (identity, or the drawn position for a local
    // template), applies the record's material and draws the quads of the
    // record's kind of particle.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    // Writes one quad per draw copy of the record's kind (all of them when
    // both kinds share a material) into the chunk, oriented by the
    // template's mode, atlas-animated, faded near the camera plane and
    // coloured by the copy, the record's opacity, the tint and the system
    // colour. A chunk holds at most kMaxChunkQuads quads: the quads of the
    // kind from the first given on, up to that many. False when nothing was
    // written: no copies, none of the kind from the first on, or a chunk
    // that cannot be begun (the frame's display list is full).
    bool FillVertChunk(eVertChunk& chunk, const eCamera& camera, const eDrawContext::eInfo& info,
                       const eParticleSystemTemplate& t, const eDrawParticle* copies,
                       const eParticleSystemUpdateInfo& record, eColor tint, int32_t first = 0) const;
    // The quads one chunk holds: its vertex count is 16-bit. Draw writes
    // more particles in several chunks.
    static constexpr int32_t kMaxChunkQuads = 0xFFFF / 4;
    // The dynamic-geom part and the record. The copy starts with no
    // particles and no draw copy (particles it held go back first), so two
    // systems never hold one particle list.
    void AssignCopy(const cBase* source) override;

    // Controls of the owner. Each does nothing without a template or for an
    // instanced template.
    //
    // A rate of 0 or more overrides the template's rate (0 also stops
    // emission, a positive rate resumes it); a negative rate drops the
    // override and resumes emission. Unless emission is stopped the system
    // is kept in the update.
    void SetBirthRate(float rate);
    void SetParticleScale(float scale);
    // The multiplier of the parent velocity (1: the whole velocity).
    void SetInheritVelocityPercent(float fraction);
    void SetParentVelocity(const mVec3& velocity);
    // A world point, kept in the emitter's frame (the frame brought up to
    // date first); only for a template that is neither local nor instanced.
    void SetAttractorPos(const mVec3& world);
    // Emits one particle now, at the end of the list, while fewer than
    // maximum - 1 are alive, and rebuilds the visibility sphere.
    void SpawnParticle();

    // The simulation step: advances the list and record by dt in the
    // emitter frame given, sets alive (emission goes on, or particles are
    // left) and returns the particles' bounding sphere (radius -1 for none).
    static mSphere Update(const eParticleSystemTemplate& t, const mOCS& frame, eParticle*& particles,
                          eParticleSystemUpdateInfo& info, cTimeValue dt, bool& alive);

    // Birth of an emitted particle at offset t within the step, with the
    // step's gravity g and second acceleration z.
    static void SpawnParticle(const eParticleSystemTemplate& t, eParticleSystemUpdateInfo& info, const mOCS& frame,
                              eParticle* particle, cTimeValue offset, const mVec3& g, const mVec3& z);
    // Birth of a sub-particle at the super-particle; the caller has marked
    // it as a sub-particle.
    static void SpawnSubParticle(const eParticleSystemTemplate& t, eParticleSystemUpdateInfo& info,
                                 eParticle* particle, cTimeValue offset, const mVec3& g, const mVec3& z,
                                 const eParticle* super);

    // Motion of one particle (with the particle parameters) or sub-particle
    // (with the sub-particle parameters) over dt: curves over its life,
    // attraction, gravity, jitter when this step jitters, and the move,
    // swept through the world's collision for a collider.
    static void UpdateParticle(eParticle* particle, const eParticleSystemTemplate& t,
                               const eParticleSystemUpdateInfo& info, const mOCS& frame, cTimeValue dt, bool jitter,
                               const mVec3& attractor);
    static void UpdateSubParticle(eParticle* particle, const eParticleSystemTemplate& t,
                                  const eParticleSystemUpdateInfo& info, const mOCS& frame, cTimeValue dt,
                                  bool jitter, const mVec3& attractor);

    // The template when it is a particle system template.
    const eParticleSystemTemplate* GetParticleTemplate() const;
    eParticle* GetParticles() const { return m_pParticles; }
    eDrawParticle* GetDrawParticles() const { return m_pDrawParticles; }
    // The draw copies and record drawing uses: the template's shared ones
    // for an instanced template.
    const eDrawParticle* GetDrawnParticles() const;
    const eParticleSystemUpdateInfo* GetDrawnInfo() const;
    const eParticleSystemUpdateInfo& GetUpdateInfo() const { return m_updateInfo; }

    float GetRateOverride() const { return m_updateInfo.m_fRateOverride; }
    bool IsRateOverridden() const { return (m_updateInfo.m_nFlags & eParticleSystemUpdateInfo::kFlagRateOverride) != 0; }
    bool IsEmissionStopped() const
    {
        return (m_updateInfo.m_nFlags & eParticleSystemUpdateInfo::kFlagEmissionStopped) != 0;
    }
    float GetParticleScale() const { return m_updateInfo.m_fParticleScale; }
    float GetInheritFactor() const { return m_updateInfo.m_fInheritFactor; }
    const mVec3& GetParentVelocity() const { return m_updateInfo.m_parentVelocity; }
    const mVec3& GetAttractor() const { return m_updateInfo.m_attractor; }

private:
    // The template when the owner's controls may change this system.
    const eParticleSystemTemplate* GetControlledTemplate() const;
    // Gives the own particles back to the pool.
    void FreeParticles();
    // Birth with one kind's resolved parameters: an emitted particle in the
    // emitter frame, or (super not null) a sub-particle at its
    // super-particle.
    static void Spawn(const eParticleSystemTemplate& t, const eParticleSystemParams& kind,
                      eParticleSystemUpdateInfo& info, const mOCS& frame, eParticle* particle, cTimeValue offset,
                      const mVec3& g, const mVec3& z, const eParticle* super);
    // Motion with one kind's resolved parameters.
    static void Move(eParticle* particle, const eParticleSystemTemplate& t, const eParticleSystemParams& kind,
                     const eParticleSystemUpdateInfo& info, cTimeValue dt, bool jitter, const mVec3& attractor);

    eParticle* m_pParticles = nullptr;
    eDrawParticle* m_pDrawParticles = nullptr;
    eParticleSystemUpdateInfo m_updateInfo;
};

// The atlas cell origin of a draw copy (the sub-particle atlas for a
// sub-particle): its first frame advanced by the frame rate over its age,
// looped over the template's frame range, laid out row by row; du and dv
// are the cell's width and height.
void eParticleSystemGetAnimatedUVs(const eDrawParticle& copy, const eParticleSystemTemplate& t, float du, float dv,
                                   mVec2* uv);

// value x (1 + percent / 100 x u) with a fresh u in (-1, 1]; below 0 it
// gives 0 when clampAtZero is set.
float eParticleSystemFloatTol(float value, float percent, bool clampAtZero);
// The pull toward the attractor point: the particle's direction minus the
// unit vector from the point to the particle times the maximum speed (the
// sub-particle one for a sub-particle).
void eParticleSystemAttractorVelocity(const eParticle* particle, const eParticleSystemTemplate& t,
                                      const mVec3& attractor, mVec3* velocity);
// The contacts of a colliding particle's sweep (user: the particle). The
// first contact on a surface whose property exists and does not let
// particles pass bounces it, once per step.
void ProcessParticleContactCallback(eContactCollector* collector, void* user, eContact* contacts, int count);
