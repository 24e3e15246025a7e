/*
 * Flies an entity along its velocity by casting a ray or sphere over each step's path instead of
 * simulating a body. The template supplies the tuning and is read from versioned blocks; the
 * controller keeps the little state that outlasts a step: the last entity passed, two flags and
 * the travelled distance. Move takes the velocity from the common controller state, sweeps, and
 * reports each hit through SendHit before it bounces or passes on. Because the hit handler runs in
 * the middle of the step and may attach or destroy the entity, Move checks for both after each
 * message. Position and velocity are written back only at the end.
 */
#include "game/entity/gcProjectileController.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/physics/eRayCast.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSphereCast.h"
#include "engine/world/eSurfaceProperty.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityHit.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(gcProjectileController, "Projectile Controller", 0xF2, &gcProjectileController::New, nullptr, nullptr,
                 0)
C_REFLECTED_TYPE(gcProjectileControllerTemplate, "Projectile Controller Template", 0xF1,
                 &gcProjectileControllerTemplate::New, nullptr, nullptr, 0)

namespace
{
// The only version that gcProjectileController::Read accepts, unlike the template, which takes a
// range.
constexpr unsigned kInstanceVersion = 1;
// The versions whose stored mask is replaced by every bit.
constexpr unsigned kLastAllBitsVersion = 11;
// The versions that carry the soft-geometry byte.
constexpr unsigned kFirstSoftByteVersion = 11;
// Versions 10 and 14 have no such byte, so in those the kFlagHitSoft bit of the stored flags alone
// decides.
constexpr unsigned kLastSoftByteVersion = 13;
// The versions that carry the surface.
constexpr unsigned kFirstSurfaceVersion = 13;
// The surface flag that keeps a projectile from bouncing.
constexpr int kSurfaceNoBounce = 1;
// The replication group's write interval.
constexpr int kGroupInterval = 1;

// The sweep a projectile makes: a ray or a sphere, with the same options.
struct Sweep
{
    // Both casts are built from the same segment and mask, but only the one isSphere selects is
    // ever run. Test() returns that one through the common base, so Move sets its options without
    // caring which it is.
    Sweep(bool sphere, const mVec3& a, const mVec3& b, float radius, uint32_t mask)
        : ray(a, b, mask, 0, false), ball(a, b, radius, mask, 0), isSphere(sphere)
    {
    }
    eSweptTest& Test() { return isSphere ? static_cast<eSweptTest&>(ball) : static_cast<eSweptTest&>(ray); }
    bool Intersect() { return isSphere ? ball.Intersect() : ray.Intersect(); }
    const eRayHit& Hit() const { return isSphere ? ball.GetHit() : ray.GetHit(); }
    void SetSegment(const mVec3& a, const mVec3& b)
    {
        if (isSphere)
            ball.SetSegment(a, b);
        else
            ray.SetSegment(a, b);
    }

    eRayCast ray;
    eSphereCast ball;
    bool isSphere;
};

// A null entity or one without a model adds nothing, so callers pass optional entities unchecked.
void IgnoreModelOf(eSweptTest& sweep, const gcEntity* entity)
{
    if (const eDynamicModel* model = entity ? entity->GetModel() : nullptr)
        sweep.AddIgnoreGeom(model->GetRoot());
}
} // namespace

// ---------------------------------------------------------------------------
// Template

void gcProjectileControllerTemplate::AssignCopy(const cBase* source)
{
    // The base copies first, before the checks here, so a source of another type still reaches the
    // base and only the projectile fields are left alone.
    gcEntityControllerTemplate::AssignCopy(source);
    if (!source || source == this || !source->IsA(gcProjectileControllerTemplate::Type()))
        return;
    const auto* other = static_cast<const gcProjectileControllerTemplate*>(source);
    m_flags = other->m_flags;
    m_fGravityScale = other->m_fGravityScale;
    m_fBounceRetention = other->m_fBounceRetention;
    m_fAttractorSteering = other->m_fAttractorSteering;
    m_fAttractorSpread = other->m_fAttractorSpread;
    m_fSphereRadius = other->m_fSphereRadius;
    m_collisionMask = other->m_collisionMask;
    m_surface = other->m_surface;
}

bool gcProjectileControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    // The base part reads into this template; a failure further on puts
    // its id back, so that a block that does not read whole changes nothing.
    const cEnumerationValue savedId = GetControllerId();
    if (!gcEntityControllerTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Everything after the base part is read into locals and stored only when the whole block was
    // read.
    uint32_t mask = 0;
    uint32_t flags = 0;
    float values[5] = {};
    bool ok = block.Read(mask) && block.Read(flags);
    // The five floats are stored in the order gravity scale, bounce retention, attractor steering,
    // attractor spread, sphere radius. After the first failure, ok stops further reads.
    for (float& value : values)
        ok = ok && block.Read(value);
    if (ok && version >= kFirstSoftByteVersion && version <= kLastSoftByteVersion)
    {
        // The byte is folded into the flags so the rest of the code tests one place: stored flags
        // 0x1 with a byte of 1 become 0x11. A byte of 0 does not clear a bit that is already set.
        uint8_t soft = 0;
        ok = block.Read(soft);
        if (soft != 0)
            flags |= kFlagHitSoft;
    }
    // Stays default for versions 10 to 12, and that default then replaces whatever surface the
    // template had.
    eSurfacePropertyRef surface;
    if (ok && version >= kFirstSurfaceVersion)
        ok = surface.Read(block, pool);
    if (!ok)
    {
        SetControllerId(savedId);
        block.Skip();
        return false;
    }
    // Versions 10 and 11 do store a mask. It has to be read to reach the flags behind it, and is
    // then dropped.
    m_collisionMask = version <= kLastAllBitsVersion ? 0xFFFFFFFFu : mask;
    m_flags = flags;
    m_fGravityScale = values[0];
    m_fBounceRetention = values[1];
    m_fAttractorSteering = values[2];
    m_fAttractorSpread = values[3];
    m_fSphereRadius = values[4];
    m_surface = surface;
    return true;
}

void gcProjectileControllerTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                     unsigned pass)
{
    // Calls cBase directly and visits the controller id's owner here, together with the surface's,
    // naming this template as the referrer of both.
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(GetControllerId().GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_surface.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
}

// ---------------------------------------------------------------------------
// Controller

void gcProjectileController::AssignCopy(const cBase* source)
{
    gcEntityController::AssignCopy(source);
    if (!source || source == this || !source->IsA(gcProjectileController::Type()))
        return;
    const auto* other = static_cast<const gcProjectileController*>(source);
    m_lastHit = other->m_lastHit;
    m_bBouncing = other->m_bBouncing;
    m_bHitBackface = other->m_bHitBackface;
    m_fTravelled = other->m_fTravelled;
}

gcEntity* gcProjectileController::GetLastHit() const { return m_lastHit.Get(); }

void gcProjectileController::SetLastHit(const gcEntity* entity) { m_lastHit = cHandleT<gcEntity>(entity); }

bool gcProjectileController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kInstanceVersion, true);
    // The version is tested first, so a block of another version is skipped without the base
    // reading from it.
    if (block.GetVersion() != kInstanceVersion || !gcEntityController::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcProjectileController::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor || !visitor->IsFullReplication())
        return;
    if (visitor->IsWriteOp())
    {
        // A null stream means there is nothing to write this time; EndWrite is called only after a
        // BeginWrite that gave a stream. The handle goes before the distance, and the read branch
        // must keep that order.
        cOutStream* out = visitor->BeginWrite(&m_group, kGroupInterval);
        if (!out)
            return;
        m_lastHit.Write(*out);
        out->Write(m_fTravelled, true);
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->BeginRead(&m_group);
        if (!in)
            return;
        // Read into locals first, because an overrun is known only after both reads.
        cHandleT<gcEntity> lastHit;
        lastHit.Read(*in);
        float travelled = 0.0f;
        in->Read(travelled, true);
        // A record cut short changes nothing.
        if (!in->HasOverrun())
        {
            m_lastHit = lastHit;
            m_fTravelled = travelled;
        }
        visitor->EndRead();
    }
}

cBase* gcProjectileController::SendHit(gcEntity* entity, const eRayHit& hit, float d, float radius)
{
    // The hit frame looks along the normal from the surface point.
    mOCS hitFrame;
    hitFrame.basis.SetDir(hit.m_normal);
    hitFrame.position = hit.m_point;
    // For a sphere the hit point is used as the centre at contact, so it is moved back by the
    // radius to lie on the surface: centre height 10.5, normal up and radius 0.5 give 10.
    if (radius != 0.0f)
        hitFrame.position.AddScaled(hit.m_normal, -radius);

    cBase* hitObject = hit.m_pGeom ? hit.m_pGeom->GetOwner() : nullptr;
    const gcEntityHitIndices indices = gcGetEntityHitIndices(hit);

    // Scripts get, in this order, the distance flown up to the hit, the cosine between flight and
    // normal (negative for a head-on hit), and the collider and node indices as floats.
    gcEventStackData data(m_fTravelled, d, static_cast<float>(indices.collider), static_cast<float>(indices.node));
    // The cast is unchecked here; Move has tested the template's type before it sends a hit.
    const auto* t = static_cast<const gcProjectileControllerTemplate*>(m_template);
    eSurfacePropertyTable::GetPairProperties(t->m_surface, hit.m_surface, &data.m_enumerations[0],
                                             &data.m_enumerations[1]);
    gcEventParams params(entity, hitObject, &hitFrame);
    entity->Send(gcStateMessages::kProjectileHit, params, data);
    return hitObject;
}

void gcProjectileController::Move(cTimeValue step)
{
    if (static_cast<int>(step) <= 0)
        return;
    gcEntityController::Move(step);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state || !m_template || !m_template->IsA(gcProjectileControllerTemplate::Type()))
        return;
    const auto& t = *static_cast<const gcProjectileControllerTemplate*>(m_template);
    const float seconds = step.GetSeconds();

    // The velocity: the parent's when there is one.
    const gcEntity* parent = entity->GetParent();
    // An attached entity sweeps with its parent's velocity, so it still reports hits while it is
    // carried.
    const gcEntityControllerCommonState* source =
        parent && parent->GetCommonControllerState() ? parent->GetCommonControllerState() : state;
    mVec3 v = source->m_velocity;
    float speed = v.Length();
    if (t.GetFlag(gcProjectileControllerTemplate::kFlagLaunchAlongMove))
    {
        // Only the speed survives from the stored velocity; the direction is rebuilt from the
        // desired angles every step.
        v.SetHP(state->m_desiredMoveHeading, state->m_desiredMovePitch);
        v.Scale(speed);
    }
    // A scale of 0 or below means no gravity. With gravity a projectile at rest is still
    // processed, since the pull can set it moving.
    const bool gravity = t.m_fGravityScale > 0.0f;
    if (gravity)
    {
        // The velocity changes before the move and then holds for the whole step: a pull of 10
        // down, scale 1 and a step of 0.1 s add 1 to the downward speed and 0.1 to this step's
        // drop.
        if (gcMap::s_pMap)
            v.AddScaled(*gcMap::s_pMap->GetGravity(), t.m_fGravityScale * seconds);
        speed = v.Length();
    }
    else if (mAbs(speed) <= kNearZero)
    {
        return;
    }

    // The originator's model is ignored below, so a projectile does not hit whoever launched it;
    // without one the entity stands in for it.
    gcEntity* originator = entity->GetOriginator();
    if (!originator)
        originator = entity;

    gcControllerAngles::RefreshLocalToWorld(entity);
    mOCS frame = entity->GetLocalToWorld();
    const mVec3 s0 = frame.position;
    mVec3 dir = v;
    dir.Normalize();
    // Writes the direction bent by gravity back to the desired angles. The next step rebuilds its
    // velocity from them and would otherwise lose the curve.
    if (gravity && t.GetFlag(gcProjectileControllerTemplate::kFlagLaunchAlongMove))
        dir.GetHP(&state->m_desiredMoveHeading, &state->m_desiredMovePitch);

    // A negative travelled distance starts the first sweep that far ahead.
    float back = m_fTravelled < 0.0f ? m_fTravelled : 0.0f;
    mVec3 a;
    a.AddScaled(s0, dir, -back);
    mVec3 b;
    b.AddScaled(s0, v, seconds);
    dir.Sub(b, a);
    float remaining = dir.Normalize();

    const bool sphere = t.GetFlag(gcProjectileControllerTemplate::kFlagSphere);
    const float radius = sphere ? t.m_fSphereRadius : 0.0f;
    Sweep sweep(sphere, a, b, t.m_fSphereRadius, static_cast<unsigned>(t.m_collisionMask));
    eSweptTest& options = sweep.Test();
    IgnoreModelOf(options, originator);
    IgnoreModelOf(options, entity);
    // The entity passed last is skipped so that it is not reported again while the projectile is
    // still in it. With back faces on it stays in the test, so the way out can be hit.
    if (!m_bHitBackface)
        IgnoreModelOf(options, m_lastHit.Get());
    options.SetIgnoreSoft(!t.GetFlag(gcProjectileControllerTemplate::kFlagHitSoft));
    options.SetCountEmbedded(true);

    mVec3 newPos = s0;
    // If the fourth sweep also hits and the flight would go on, newPos stays at that hit and the
    // rest of the path is dropped.
    for (int i = 0; i < kMaxSweeps && remaining > kNearZero; ++i)
    {
        if (mAbs(speed) <= kNearZero)
            break;
        // Set before each sweep because a hit handler may switch the flag. The ignore list built
        // above does not follow such a change within the step.
        options.SetCheckBackfaces(m_bHitBackface);
        const bool hit = sweep.Intersect();
        const eRayHit& h = sweep.Hit();
        // Added before the message so that the handler sees the distance including this sweep; it
        // restarts from 0 after the hit.
        m_fTravelled += (hit ? h.m_distance : remaining) - back;
        if (!hit || t.GetFlag(gcProjectileControllerTemplate::kFlagIgnoreHits))
        {
            newPos = b;
            break;
        }

        const float d = dir.Dot(h.m_normal);
        const eSurfaceProperty* surface = h.m_surface.GetSubObject(0);
        // Only a hit against the normal on a known surface bounces. A back face (d above 0) or a
        // hit without a surface is passed.
        const bool bouncing = d <= 0.0f && surface && !surface->GetSurfaceFlag(kSurfaceNoBounce);
        // Set before the message so that a handler can ask IsBouncing. What follows uses the local
        // value, so changing the member there does not alter this hit.
        SetBouncing(bouncing);
        // The hit record is copied: the handler may cast again.
        const eRayHit record = h;
        cBase* hitObject = SendHit(entity, record, d, radius);
        m_fTravelled = 0.0f;
        // A handler that attached the projectile ends the step unmoved.
        if (entity->GetParent())
            return;

        if (bouncing)
        {
            // With no last hit, the next step's ignore list leaves out the entity passed earlier,
            // so it can be hit again.
            m_lastHit = cHandleT<gcEntity>();
            remaining -= record.m_distance;
            newPos = record.m_point;
            // Keeps a ray that ends its step here from starting the next one on the surface. A
            // sphere's centre already stands off by its radius.
            if (!sphere)
                newPos.AddScaled(record.m_normal, kBounceLift);
            // Retention shortens the rest of the path as well as the speed: 10 left, a hit at 4
            // and a retention of 0.5 leave 3.
            speed *= t.m_fBounceRetention;
            remaining *= t.m_fBounceRetention;
            // An exact 0 lets later steps without gravity return early.
            if (!gravity && mAbs(speed) <= kNearZero)
                speed = 0.0f;
            // The handler destroyed the projectile: it stops at the hit point, but the code after
            // the loop still runs for this step.
            if (entity->IsMarkedForDestroy())
            {
                speed = 0.0f;
                break;
            }
            // Mirrors the direction at the surface: (0.8, 0, -0.6) on an upward normal has d =
            // -0.6, so 1.2 is added to z and it leaves as (0.8, 0, 0.6).
            dir.AddScaled(record.m_normal, -2.0f * d);
            a.AddScaled(record.m_point, dir, kBounceStart);
            b.AddScaled(a, dir, remaining);
            sweep.SetSegment(a, b);
        }
        else
        {
            // Objects that are not entities clear the last hit, as the handle can hold only an
            // entity.
            m_lastHit = hitObject && hitObject->IsA(gcEntity::Type()) ? cHandleT<gcEntity>(static_cast<gcEntity*>(hitObject))
                                                                      : cHandleT<gcEntity>();
            if (sphere)
            {
                // A sphere cannot step past a hit by a small offset as a ray does, because it
                // still overlaps. It goes on only when the geometry is a dynamic model that can be
                // ignored; otherwise it moves straight to the end of the step.
                if (!record.m_pGeom || !record.m_pGeom->IsA(eDynamicModel::Type()))
                {
                    newPos = b;
                    break;
                }
                a = record.m_point;
                sweep.SetSegment(a, b);
                options.AddIgnoreGeom(static_cast<const eDynamicGeom*>(record.m_pGeom));
                newPos = a;
            }
            else
            {
                a.AddScaled(record.m_point, dir, kPassBeyond);
                sweep.SetSegment(a, b);
                newPos = a;
            }
            if (entity->IsMarkedForDestroy())
            {
                speed = 0.0f;
                break;
            }
            // Measured again from the new start; within 0.001 of the end the loop stops.
            remaining = a.Distance(b);
        }
        // The head start belongs to the first sweep only; later ones count their full length.
        back = 0.0f;
    }
    // An entity still attached ends here: its sweeps and distance count, but it is not moved or
    // turned by its own flight.
    if (entity->GetParent())
        return;

    // The attractor bends the step's velocity (before any bounce) toward
    // its node.
    if (gcEntity* attractor = state->GetAttractor())
    {
        if (const eDynamicModel* model = attractor->GetModel())
        {
            mOCS node;
            model->GetSubObjectToWorld(state->GetAttractorSubIndex(), &node);
            mVec3 p;
            // In the node's space p points from the node to the projectile, so the negative scale
            // below pulls toward the node.
            p.XformInv(newPos, node);
            p.Normalize();
            const float k = 0.5f * t.m_fAttractorSpread;
            const float r = mIRand();
            mVec3 pull;
            // The strength is k * (r + 1), with k half the spread: a spread of 4 and r = 0.5 give
            // 3.
            pull.Scale(p, -(k * r + k));
            pull.z *= kAttractorVerticalShare;
            mVec3 worldPull;
            worldPull.XformVec(pull, node);
            dir.AddScaled(v, worldPull, t.m_fAttractorSteering * seconds);
            speed = dir.Normalize();
        }
    }

    // Facing: the flight's heading and pitch with the roll's turning step,
    // or the turn toward the desired angles.
    mVec3 hpr;
    frame.basis.GetHPR(&hpr);
    if (t.GetFlag(gcProjectileControllerTemplate::kFlagFaceFlight))
    {
        // The order matters: GetHP then overwrites heading and pitch, so only the roll of this
        // turn is kept.
        HandleHPRChange(&hpr, step, 2);
        dir.GetHP(&hpr.x, &hpr.y);
    }
    else
    {
        HandleHPRChange(&hpr, step, -1);
    }
    frame.basis.SetHPR(hpr);

    // Drops tiny moves so the entity does not creep. The velocity is still stored below, so
    // gravity keeps building up speed.
    if (newPos.Distance(s0) < kNearZero)
        newPos = s0;
    frame.position = newPos;
    ApplyMovement(step, frame);
    state->m_velocity.Scale(dir, speed);
}
