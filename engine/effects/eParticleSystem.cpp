/*
 * Runs particle effects on singly linked lists of records borrowed from the global pool. Reset
 * empties a list and arms a pre-warm; the per-frame Update runs that pre-warm and then DoUpdate,
 * which picks the system's own list and record or the template's shared pair and hands them to the
 * static Update. That step moves the particles, frees the dead, and collects newborn ones on a
 * side chain that joins the list at the end. The list and the counts in its record must change
 * together, since the counts decide how many particles may still be made. The owner's setters
 * write into the record, where the next step reads them.
 */
#include "engine/effects/eParticleSystem.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/effects/eParticle.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystemParams.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eVideo.h"
#include "math/mBox.h"
#include "math/mMath.h"

#include <cmath>
#include <cstdint>

C_REFLECTED_TYPE(eParticleSystem, "Particle System", 0x30, &eParticleSystem::New, nullptr, nullptr, 0)

namespace
{
// The cull flags a material gives; none when the reference does not
// resolve.
unsigned ParticleMaterialCullFlags(const cHandleT<eMaterial>& material)
{
    const eMaterial* m = material.Get();
    return m ? m->GetCullFlags() : 0u;
}

// Gives every particle of a list back to the pool and empties the list.
// Without a pool the records are gone with it: the list is only dropped.
void FreeParticleList(eParticle*& list)
{
    eParticleBin* bin = eParticleBin::Get();
    eParticle* particle = bin ? list : nullptr;
    while (particle)
    {
        // The next link is read first, because FreeParticle threads the record into the free ring
        // and so overwrites it.
        eParticle* const next = particle->m_pNext;
        bin->FreeParticle(particle);
        particle = next;
    }
    list = nullptr;
}

// The visibility radius of a box of particles: its radius over the particle
// scale. A scale of 0 (sizes all 0) would make it infinite, or no number:
// then the box's own radius, which still holds every particle.
float ScaledParticleRadius(float radius, float scale)
{
    // A radius of 6 at scale 2 gives 3. At scale 0 a positive radius gives infinity and a zero
    // radius gives NaN; both fail the isfinite test and the unscaled radius comes back.
    const float scaled = radius / scale;
    return std::isfinite(scaled) ? scaled : radius;
}

// The box of the particles' positions and their largest size: the size, or
// for stretched particles the stretched length.
class eParticleBounds
{
public:
    // Stretching counts when the template both orients particles that way and has a factor above
    // 0; otherwise the plain size is measured, so a zero factor cannot shrink the bounds to
    // nothing.
    explicit eParticleBounds(const eParticleSystemTemplate& t)
        : m_bStretched(t.m_settings.m_nOrientationMode == eParticleSystemTemplate::kOrientStretched &&
                       t.m_settings.m_fStretchFactor > 0.0f),
          m_fStretch(t.m_settings.m_fStretchFactor)
    {
        m_box.SetEmpty();
    }

    void Add(const eParticle& p)
    {
        m_box.Extend(p.m_position);
        // The stretched length follows speed: factor 0.5, size 2 and a direction of length 3 give
        // 3. A slow particle can therefore measure less than its plain size.
        const float size = m_bStretched ? m_fStretch * p.m_fSize * p.m_direction.Length() : p.m_fSize;
        // The maximum starts at 0 and a NaN size fails the comparison, so the box is never grown
        // by a negative or undefined amount.
        if (size > m_fLargest)
            m_fLargest = size;
    }
    bool IsEmpty() const { return m_box.IsEmpty(); }
    // The box grown by the largest size on every axis.
    const mBox& Grown()
    {
        // This changes the stored box, so a second call would grow it again. Call it once, after
        // the last Add and after checking IsEmpty.
        m_box.Grow(mVec3(m_fLargest, m_fLargest, m_fLargest));
        return m_box;
    }

private:
    mBox m_box;
    float m_fLargest = 0.0f;
    bool m_bStretched;
    float m_fStretch;
};

// The particles one step makes, chained in creation order; the step appends
// them to its list at its end.
class eNewParticles
{
public:
    // Keeps references to the step's record and bounds, so both must outlive it. One object serves
    // every burst and the emission of a step, and the chain and count carry over from one Make
    // call to the next.
    eNewParticles(eParticleSystemUpdateInfo& info, eParticleBounds& bounds) : m_info(info), m_bounds(bounds) {}

    // Makes up to n particles over the step dt at offsets 0, dt / n, ...,
    // each initialised by birth(particle, offset); stops when the
    // simulation holds its maximum with the particles made so far, or the
    // pool runs dry.
    template <class Birth>
    void Make(int n, cTimeValue dt, Birth birth)
    {
        if (n <= 0)
            return;
        eParticleBin* bin = eParticleBin::Get();
        // Whole-tick division: 100 ticks for 3 particles give a spacing of 33 and offsets 0, 33
        // and 66. With more particles than ticks the spacing is 0 and all share offset 0. The
        // early return above keeps n from being 0 here.
        const cTimeValue spacing = static_cast<int>(dt) / n;
        cTimeValue offset = 0;
        for (int i = 0; i < n; ++i)
        {
            // The record's count does not yet include this chain, so the two are added to test the
            // maximum. The sum is taken in 64 bits so that it cannot overflow.
            if (static_cast<int64_t>(m_info.m_nNumParticles) + m_nMade >= m_info.m_nMaxParticles)
                return;
            eParticle* particle = bin ? bin->NewParticle() : nullptr;
            if (!particle)
                return;
            // Birth has to come before the bounds are extended: a pooled record still holds its
            // last owner's position and size.
            birth(particle, offset);
            m_bounds.Add(*particle);
            if (m_pTail)
                m_pTail->m_pNext = particle;
            else
                m_pHead = particle;
            // The pool hands out records with cleared links, so the newest particle already ends
            // the chain with a null next.
            m_pTail = particle;
            ++m_nMade;
            offset += spacing;
        }
    }

    int32_t GetMade() const { return m_nMade; }
    eParticle* GetHead() const { return m_pHead; }

private:
    eParticleSystemUpdateInfo& m_info;
    eParticleBounds& m_bounds;
    eParticle* m_pHead = nullptr;
    eParticle* m_pTail = nullptr;
    int32_t m_nMade = 0;
};

// Gravity and the second acceleration of a step: rotated into the
// emitter's frame for a local system with a frame of its own.
void ParticleAccelerations(const eParticleSystemTemplate& t, const mOCS& frame, mVec3* g, mVec3* z)
{
    // The second acceleration is zero in every case, so rotating it below changes nothing; gravity
    // is the vector that matters.
    g->Set(0.0f, 0.0f, eParticleSystem::kGravity);
    z->Set(0.0f, 0.0f, 0.0f);
    if (t.GetLocal() && !t.GetInstanced())
    {
        // The inputs are copied because g and z are also the outputs, and a rotation reading the
        // vector it writes could mix old and new components.
        const mVec3 gravity = *g;
        const mVec3 second = *z;
        g->XformInv(gravity, frame.basis);
        z->XformInv(second, frame.basis);
    }
}
} // namespace

eParticleSystem::eParticleSystem(cBase* owner) : eDynamicGeom(owner) {}

eParticleSystem::~eParticleSystem()
{
    // Covers this system's own list. Particles of an instanced template hang on the template and
    // are left alone here.
    FreeParticles();
}

void eParticleSystem::FreeParticles()
{
    FreeParticleList(m_pParticles);
}

const eParticleSystemTemplate* eParticleSystem::GetParticleTemplate() const
{
    eGeomTemplate* t = GetTemplate();
    return t && t->IsA(eParticleSystemTemplate::Type()) ? static_cast<const eParticleSystemTemplate*>(t) : nullptr;
}

const eParticleSystemTemplate* eParticleSystem::GetControlledTemplate() const
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    // Instanced templates are refused because the setters write this system's own record, which a
    // shared simulation does not read.
    return t && !t->GetInstanced() ? t : nullptr;
}

bool eParticleSystem::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // On a version mismatch the short circuit keeps the base class from reading a block whose
    // layout it may not know.
    if (block.GetVersion() != kVersion || !eDynamicGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eParticleSystem::AssignCopy(const cBase* source)
{
    // Copying onto itself must stop here, as the code below would free the system's own particles.
    if (!source || source == this || !source->IsA(eParticleSystem::Type()))
        return;
    const eParticleSystem* other = static_cast<const eParticleSystem*>(source);
    eDynamicGeom::operator=(*other);
    FreeParticles();
    m_pDrawParticles = nullptr;
    // The record arrives with the source's ages, flags and settings, but its counts describe the
    // source's list. They are zeroed to match the empty list here; otherwise this system would
    // believe its room was partly used.
    m_updateInfo = other->m_updateInfo;
    m_updateInfo.m_nNumParticles = 0;
    m_updateInfo.m_nNumSubParticles = 0;
    m_updateInfo.m_nNumDrawn = 0;
    m_updateInfo.m_nNumSubDrawn = 0;
}

void eParticleSystem::Reset(cMemPool* pool, bool full)
{
    if (full)
        eDynamicGeom::Reset(pool, full);
    // The const is cast away because an instanced template carries the shared simulation, which is
    // written below.
    eParticleSystemTemplate* t = const_cast<eParticleSystemTemplate*>(GetParticleTemplate());
    if (!t)
    {
        SetCullFlags(0);
        return;
    }
    const eParticleSystemTemplate::eSettings& s = t->m_settings;
    SetCullFlags(ParticleMaterialCullFlags(s.m_material) | ParticleMaterialCullFlags(s.m_subMaterial));

    const bool shared = t->GetInstanced();
    // The test comes after the cull flags, so every instance gets its flags while the shared
    // particles restart once. Without it, each instance reset in a frame would wipe the restart
    // made by the one before.
    if (shared && t->m_nSharedResetFrame == eVideo::s_nCurFrame)
        return;
    // From here on the references hide which simulation is being restarted, so both kinds go
    // through the same code.
    eParticle*& particles = shared ? t->m_pSharedParticles : m_pParticles;
    eParticleSystemUpdateInfo& info = shared ? t->m_sharedInfo : m_updateInfo;
    FreeParticleList(particles);

    info.m_nNumParticles = 0;
    info.m_nNumSubParticles = 0;
    info.m_nMaxParticles = s.m_nMaxParticles;
    info.m_age = 0;
    info.m_emissionClock = 0;
    info.m_jitterTimer = 0;
    // A plain assignment, so the rate override and emission stop flags are cleared too. The
    // override value stays in the record but is ignored until SetBirthRate raises its flag again.
    info.m_nFlags = eParticleSystemUpdateInfo::kFlagPreWarm;
    info.m_attractor = s.m_attractorPos;
    const eColorGraphObject* colorCurve = s.m_systemColorGraph.Get();
    const eDataGraphObject* alphaCurve = s.m_systemAlphaGraph.Get();
    // Sets the colour for time 0, so that it is valid before the first step. When the template has
    // no colour graph, this is also where the fixed colour enters the record, as the step then
    // changes just the alpha.
    info.m_systemColor = eParticleSystemParams::WithAlpha(
        colorCurve ? colorCurve->m_graph.Evaluate(0.0f) : s.m_systemColor,
        alphaCurve ? mClamp(alphaCurve->m_graph.Evaluate(0.0f), 0.0f, 1.0f) : s.m_fSystemAlpha);
    if (shared)
        t->m_nSharedResetFrame = eVideo::s_nCurFrame;
}

void eParticleSystem::Update(cTimeValue dt, cTimeValue step)
{
    // Read before the base update runs, so the answer does not depend on what that call does to
    // the flags.
    const bool pending = (GetUpdateFlags() & kUpdateEmission) != 0;
    eDynamicGeom::Update(dt, step);
    if (dt == 0)
    {
        // A paused system stays in the update.
        if (pending)
            DirtyUpdateFlag(kUpdateEmission);
        return;
    }
    eParticleSystemTemplate* t = const_cast<eParticleSystemTemplate*>(GetParticleTemplate());
    if (t)
    {
        eParticleSystemUpdateInfo& info = t->GetInstanced() ? t->m_sharedInfo : m_updateInfo;
        // The pre-warm runs in steps of twice the frame step, for at most
        // kMaxPreWarmTime. Without a positive step it would never cover its
        // time: it waits for one.
        const int64_t preWarmStep = 2 * static_cast<int64_t>(static_cast<int>(step));
        if ((info.m_nFlags & eParticleSystemUpdateInfo::kFlagPreWarm) && preWarmStep > 0)
        {
            const cTimeValue stepTime = cSaturate<int32_t>(preWarmStep);
            int64_t time = static_cast<int>(t->m_settings.m_preWarmTime);
            if (time > kMaxPreWarmTime)
                time = kMaxPreWarmTime;
            // Steps are whole, so the time may be overshot: 1000 ticks in steps of 32 take 32
            // rounds and simulate 1024. A time of 0 or less runs none and the flag is still
            // cleared.
            for (int64_t done = 0; done < time; done += preWarmStep)
                DoUpdate(stepTime);
            // Cleared after the loop because DoUpdate looks at this flag to let a shared
            // simulation take several steps within one frame.
            info.m_nFlags = static_cast<uint8_t>(info.m_nFlags & ~eParticleSystemUpdateInfo::kFlagPreWarm);
        }
    }
    DoUpdate(dt);
}

void eParticleSystem::DoUpdate(cTimeValue dt)
{
    eParticleSystemTemplate* t = const_cast<eParticleSystemTemplate*>(GetParticleTemplate());
    if (!t)
        return;
    // Stays true for an instance that finds the shared simulation already advanced, so it remains
    // in the update and is ready to advance it in a later frame.
    bool alive = true;
    mSphere sphere;
    if (t->GetInstanced())
    {
        const int32_t frame = eVideo::s_nCurFrame;
        const bool preWarming = (t->m_sharedInfo.m_nFlags & eParticleSystemUpdateInfo::kFlagPreWarm) != 0;
        // The frame number limits the shared simulation to one step per frame, whichever instance
        // comes first. A pre-warm may take more, provided the reset did not happen in this same
        // frame.
        if (t->m_nSharedUpdateFrame != frame || (preWarming && t->m_nSharedResetFrame != frame))
        {
            // The first instance lends its world frame to the step; the sphere is stored so that
            // the others can take it without simulating.
            t->m_sharedSphere = Update(*t, GetLocalToWorld(), t->m_pSharedParticles, t->m_sharedInfo, dt, alive);
            t->m_nSharedUpdateFrame = frame;
        }
        sphere = t->m_sharedSphere;
    }
    else
    {
        sphere = Update(*t, GetLocalToWorld(), m_pParticles, m_updateInfo, dt, alive);
    }
    if (alive)
        DirtyUpdateFlag(kUpdateEmission);
    SetVisVolume(sphere);
}

mSphere eParticleSystem::Update(const eParticleSystemTemplate& t, const mOCS& frame, eParticle*& particles,
                                eParticleSystemUpdateInfo& info, cTimeValue dt, bool& alive)
{
    using Info = eParticleSystemUpdateInfo;
    const eParticleSystemTemplate::eSettings& s = t.m_settings;
    alive = false;
    // Taken before the age advances, so all system curves in this step are read at the time the
    // step began.
    const float T = eParticleSystemParams::NormalizedTime(info.m_age, s.m_duration);
    info.m_age += dt;

    const eColorGraphObject* systemColor = s.m_systemColorGraph.Get();
    if (systemColor)
        info.m_systemColor = systemColor->m_graph.Evaluate(T);
    const eDataGraphObject* systemAlpha = s.m_systemAlphaGraph.Get();
    info.m_systemColor = eParticleSystemParams::WithAlpha(
        info.m_systemColor, systemAlpha ? mClamp(systemAlpha->m_graph.Evaluate(T), 0.0f, 1.0f) : s.m_fSystemAlpha);

    mVec3 g;
    mVec3 z;
    ParticleAccelerations(t, frame, &g, &z);

    bool jitter = false;
    if (t.GetJitter())
    {
        const eDataGraphObject* curve = s.m_jitterGraph.Get();
        const int32_t period = curve ? cFloatToInt(mClamp(curve->m_graph.Evaluate(T), 0.0f, 100.0f))
                                     : cFloatToInt(s.m_fJitterPeriod);
        // The timer gathers dt until it reaches the period, and a jitter step takes one period off
        // instead of adding dt. With period 40 and dt 16 it goes 16, 32, 48, then jitters and
        // drops to 8. A period of 0 jitters in every step.
        if (period <= static_cast<int>(info.m_jitterTimer))
        {
            jitter = true;
            info.m_jitterTimer -= period;
        }
        else
        {
            info.m_jitterTimer += dt;
        }
    }

    mVec3 attractor = info.m_attractor;
    // The record keeps the point in the emitter's frame. World-space particles need it in world
    // space, while local ones use it as stored.
    if (!t.GetLocal() && !t.GetInstanced())
        attractor.Xform(info.m_attractor, frame);

    const eParticleSystemParams particleKind(t, false);
    const eParticleSystemParams subKind(t, true);
    eParticleBounds bounds(t);
    eNewParticles made(info, bounds);
    eParticleBin* bin = eParticleBin::Get();

    // Move, burst, and take out the dead.
    eParticle* last = nullptr;
    // The variable last trails behind as the latest survivor, which is what unlinking and the
    // final append need. Children of a burst go to the side chain, so this loop does not move them
    // in the step they are born.
    for (eParticle* p = particles; p;)
    {
        eParticle* const next = p->m_pNext;
        const bool sub = p->GetSubParticle();
        Move(p, t, sub ? subKind : particleKind, info, dt, jitter, attractor);
        // A particle dies when its bounce count is exactly 0 or its age reaches its life. A life
        // of 0 means no age limit.
        const bool dead = p->m_nBouncesLeft == 0 || (p->m_life != 0 && p->m_age >= p->m_life);
        // The burst is handled before the dead are freed: a super-particle bursting on its death
        // must still be intact when its children are spawned from it.
        if (p->GetSuperParticle() && s.m_nSubPerBurst > 0)
        {
            const int32_t mode = s.m_nSubEmission;
            const bool due = (mode == eParticleSystemTemplate::kSubOnceAfterDelay ||
                              mode == eParticleSystemTemplate::kSubRepeated) &&
                             p->m_age >= p->m_nextEmission;
            if (p->GetEmitting() || (mode == eParticleSystemTemplate::kSubOnDeath && dead) || due)
            {
                // The next burst is set from the old due time, not from the age, so a late step
                // does not shift the rhythm: due at 100 with a delay of 100, seen at age 130, the
                // next is due at 200. One step gives at most one burst. Other modes drop the super
                // mark, so they burst once.
                if (mode == eParticleSystemTemplate::kSubRepeated)
                    p->m_nextEmission += s.m_subDelay;
                else
                    p->SetSuperParticle(false);
                made.Make(s.m_nSubPerBurst, dt, [&](eParticle* child, cTimeValue offset) {
                    child->SetSubParticle(true);
                    ++info.m_nNumSubParticles;
                    Spawn(t, subKind, info, frame, child, offset, g, z, p);
                });
            }
        }
        if (dead)
        {
            // With no survivor before it the dead particle is the head, so the list itself has to
            // move on to next.
            if (last)
                last->m_pNext = next;
            else
                particles = next;
            if (sub)
                --info.m_nNumSubParticles;
            if (bin)
                bin->FreeParticle(p);
            --info.m_nNumParticles;
        }
        else
        {
            // Survivors alone are measured; a dead particle would hold the sphere open for one
            // step too long.
            bounds.Add(*p);
            last = p;
        }
        p = next;
    }

    // Emission.
    if (!(info.m_nFlags & Info::kFlagEmissionStopped))
    {
        // A duration of 0 means endless emission. Within the duration the system counts as alive
        // even at rate 0, because a curve or an override may raise the rate later.
        if (s.m_duration == 0 || info.m_age < s.m_duration)
        {
            alive = true;
            float rate = s.m_fRate;
            // The override wins over the curve, and the curve over the fixed rate. Only the
            // curve's value is clamped to 100.
            if (info.m_nFlags & Info::kFlagRateOverride)
                rate = info.m_fRateOverride;
            else if (const eDataGraphObject* curve = s.m_rateGraph.Get())
                rate = mClamp(curve->m_graph.Evaluate(T), 0.0f, 100.0f);
            // A rate that is not above 0 (or not a number) emits nothing.
            if (rate > 0.0f)
            {
                const float interval = 1.0f / rate;
                cTimeValue behind = info.m_age;
                behind -= info.m_emissionClock;
                float e = behind.GetSeconds();
                // One particle for every whole interval behind, each interval
                // drawn afresh. Only a count no step could use is cut short:
                // past kEmissionCountBound (or one more than the room, when
                // the pool is larger) a step makes no more particles and
                // spaces them no differently (dt / n is 0 ticks), and with an
                // interval below the float's step at e the count would never
                // end. The rest then goes in whole intervals at once.
                int64_t room = static_cast<int64_t>(info.m_nMaxParticles) - info.m_nNumParticles - made.GetMade();
                // Without a pool the room becomes 0 or stays negative; the limit below then falls
                // back to the fixed bound, and Make stops at its first particle.
                const int64_t pool = bin ? bin->GetNumParticles() : 0;
                if (room > pool)
                    room = pool;
                const int64_t limit = room + 1 > kEmissionCountBound ? room + 1 : kEmissionCountBound;
                int64_t n = 0;
                // Rate 4 gives an interval of 0.25 s; with 1.1 s behind and no variation, e falls
                // to 0.85, 0.6, 0.35 and 0.1, so n is 4. Exactly one interval behind emits
                // nothing, as the test is strict. A varied interval clamped to 0 counts a particle
                // without lowering e, and the limit ends such a run.
                while (e > interval)
                {
                    if (n == limit)
                    {
                        e = std::fmod(e, interval);
                        break;
                    }
                    ++n;
                    e -= eParticleSystemFloatTol(interval, s.m_fRateVariation, true);
                }
                if (n > 0)
                {
                    info.m_emissionClock = info.m_age;
                    info.m_emissionClock += cTimeValue::FromSeconds(e > 0.0f ? e : 0.0f);
                    // The emission basis is stored as each particle is made, so a step that makes
                    // none, for lack of room or records, keeps the basis of the last real
                    // emission.
                    made.Make(cSaturate<int32_t>(n), dt, [&](eParticle* particle, cTimeValue offset) {
                        Spawn(t, particleKind, info, frame, particle, offset, g, z, nullptr);
                        info.m_lastEmissionBasis = frame.basis;
                    });
                }
            }
        }
    }
    else
    {
        cTimeValue behind = info.m_age;
        behind -= info.m_emissionClock;
        info.m_emissionClock = info.m_age;
        if (behind > 0)
            info.m_emissionClock += behind;
    }

    // The chain goes after the last survivor, or becomes the list when none is left, which keeps
    // creation order. Its size is added to the count here and not in Make, whose room test would
    // otherwise count the new particles twice.
    if (eParticle* head = made.GetHead())
    {
        if (last)
            last->m_pNext = head;
        else
            particles = head;
        info.m_nNumParticles += made.GetMade();
    }
    if (particles)
        alive = true;

    // The negative radius marks an empty sphere, so it cannot be mistaken for a particle of size 0
    // at the origin.
    if (bounds.IsEmpty())
        return mSphere(mVec3::Zero(), -1.0f);
    const mBox& box = bounds.Grown();
    mVec3 centre = box.GetCenter();
    if (!t.GetLocal())
        centre.Sub(frame.position);
    return mSphere(centre, ScaledParticleRadius(box.GetRadius(), info.m_fParticleScale));
}

void eParticleSystem::SetBirthRate(float rate)
{
    using Info = eParticleSystemUpdateInfo;
    if (!GetControlledTemplate())
        return;
    m_updateInfo.m_fRateOverride = rate;
    unsigned flags = m_updateInfo.m_nFlags;
    // A NaN fails this test and is treated like a negative rate: both flags drop and the
    // template's own rate applies again. The value stored above is then not used by the step.
    if (rate >= 0.0f)
    {
        flags |= Info::kFlagRateOverride;
        if (rate == 0.0f)
            flags |= Info::kFlagEmissionStopped;
        else
            flags &= ~static_cast<unsigned>(Info::kFlagEmissionStopped);
    }
    else
    {
        flags &= ~static_cast<unsigned>(Info::kFlagRateOverride | Info::kFlagEmissionStopped);
    }
    m_updateInfo.m_nFlags = static_cast<uint8_t>(flags);
    if (!(flags & Info::kFlagEmissionStopped))
        DirtyUpdateFlag(kUpdateEmission);
}

void eParticleSystem::SetParticleScale(float scale)
{
    if (GetControlledTemplate())
        m_updateInfo.m_fParticleScale = scale;
}

void eParticleSystem::SetInheritVelocityPercent(float fraction)
{
    if (GetControlledTemplate())
        m_updateInfo.m_fInheritFactor = fraction;
}

void eParticleSystem::SetParentVelocity(const mVec3& velocity)
{
    if (GetControlledTemplate())
        m_updateInfo.m_parentVelocity = velocity;
}

void eParticleSystem::SetAttractorPos(const mVec3& world)
{
    const eParticleSystemTemplate* t = GetControlledTemplate();
    // The point is stored relative to the emitter, so it moves along with the emitter until it is
    // set again. A Reset replaces it with the template's own point.
    if (t && !t->GetLocal())
        m_updateInfo.m_attractor.XformInv(world, GetLocalToWorld());
}

void eParticleSystem::SpawnParticle()
{
    const eParticleSystemTemplate* t = GetControlledTemplate();
    // With a maximum of 10 this still adds a ninth particle but not a tenth, so it stops one short
    // of what Make allows in a step.
    if (!t || !(static_cast<int64_t>(m_updateInfo.m_nNumParticles) + 1 < m_updateInfo.m_nMaxParticles))
        return;
    eParticleBin* bin = eParticleBin::Get();
    eParticle* particle = bin ? bin->NewParticle() : nullptr;
    if (!particle)
        return;
    // Walking the address of each link makes an empty list no special case: tail then points at
    // the list head itself. The walk visits the whole list, so the cost grows with the particles
    // alive.
    eParticle** tail = &m_pParticles;
    while (*tail)
        tail = &(*tail)->m_pNext;
    *tail = particle;
    ++m_updateInfo.m_nNumParticles;

    const mOCS frame = GetLocalToWorld();
    mVec3 g;
    mVec3 z;
    ParticleAccelerations(*t, frame, &g, &z);
    // An offset of 0 places the birth at the current moment, and the null super-particle makes it
    // an ordinary emitted particle.
    Spawn(*t, eParticleSystemParams(*t, false), m_updateInfo, frame, particle, 0, g, z, nullptr);

    eParticleBounds bounds(*t);
    // The sphere is rebuilt from the whole list, because the previous one cannot be turned back
    // into a box that the new particle could extend.
    for (const eParticle* p = m_pParticles; p; p = p->m_pNext)
        bounds.Add(*p);
    mSphere sphere(mVec3::Zero(), -1.0f);
    if (!bounds.IsEmpty())
    {
        const mBox& box = bounds.Grown();
        if (t->GetLocal())
        {
            sphere = mSphere(box.GetCenter(), ScaledParticleRadius(box.GetRadius(), m_updateInfo.m_fParticleScale));
        }
        else
        {
            mVec3 centre;
            centre.XformInv(box.GetCenter(), frame);
            sphere = mSphere(centre, box.GetRadius());
        }
    }
    SetVisVolume(sphere);
    GetLocalToWorld();
    // Keeps the system in the update, so the particle is moved and eventually freed even if
    // emission is stopped.
    DirtyUpdateFlag(kUpdateEmission);
}
