// The biped controller's ground probes and their hit filter, the contact
// list kept from step to step, the rating of its records, the choice of the
// ground contact and the landing-embed fix.
#include "engine/controller/eSimulatedBipedController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRayCollisionIterator.h"
#include "engine/physics/eSolverRow.h"
#include "engine/physics/eSphereCollisionIterator.h"
#include "math/mMath.h"

#include <algorithm>

namespace
{
using B = eRigidBodyState;
using SBC = eSimBipedContact;

// The probes' query flags.
constexpr uint32_t kProbeFlags = 0x1004;
// Records match when their normals are this close.
constexpr float kMatchCosine = 0.985f;
// A wall-walk surface may hang over the biped by 25 degrees past vertical.
constexpr float kWallOverhangCosine = -0.4226f;
// The clamp reaches only this long after the biped left the ground.
constexpr float kClampAirTime = 0.05f;
// Slopes below this elevation give no slide support.
constexpr float kMinSlideElevation = 0.5f;
// The landing fix leaves the body this deep in the ground.
constexpr float kLandingSlack = 0.005f;

// A handle that resolves to no mask gives 0, so a bit test against it fails: nothing is ignored
// and no wall can be walked.
uint32_t MaskBits(const cHandleT<eCollisionMask>& handle)
{
    const eCollisionMask* mask = eCollisionMask::Resolve(handle);
    return mask ? mask->GetBits() : 0u;
}

// Stores pointers to consecutive solver rows, not copies, and PrePhysicsStep empties the list
// again before the next step. Rows beyond kMaxRows are dropped, and a soft record takes none.
void AppendRows(SBC& record, eSolverRow* first, int count)
{
    if (count <= 0 || !first || (record.m_flags & SBC::kFlagSoft))
        return;
    for (int k = 0; k < count && record.m_rowCount < SBC::kMaxRows; ++k)
        record.m_rows[record.m_rowCount++] = first + k;
}
} // namespace

void eSimulatedBipedController::PrePhysicsStep(float dt)
{
    eSimulatedController::PrePhysicsStep(dt);
    // Prune is given both marks, so it has to run before the loop below takes the refreshed mark
    // away. A record then has to earn that mark again through RecordProbeContact or AddContact.
    m_bipedContacts.Prune(SBC::kFlagValid | SBC::kFlagRefreshed);
    for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
    {
        c->m_flags &= static_cast<uint16_t>(~SBC::kFlagRefreshed);
        c->m_rowCount = 0;
    }
}

void eSimulatedBipedController::ForceSleepState(bool sleep, bool wakeNeighbours)
{
    // Rows are dropped only on the change from awake to asleep, so the test has to come before the
    // base call, which is the one that changes the sleep state.
    if (!IsSleeping() && sleep)
        for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
            c->m_rowCount = 0;
    eSimulatedController::ForceSleepState(sleep, wakeNeighbours);
}

// Casts along the current gravity direction and writes the hits to the caller's array. A
// sphere-cast biped tries its sphere first: no hit ends the search, a hit that can carry it
// returns at once, and otherwise one centre ray is added behind the sphere's records. A true
// result therefore means that something was hit, not that it supports the biped.
bool eSimulatedBipedController::GetCastContacts(float, SBC* contacts, int* count, int capacity, bool closestOnly)
{
    *count = 0;
    const eSimulatedBipedControllerConfig* config = GetBipedConfig();
    eRigidBodyState* root = m_pRootBody;
    if (!config || !config->IsCastBiped() || !root || !root->GetsPhysicsIntegration() || !m_pModel ||
        !contacts || capacity <= 0)
        return false;

    const mVec3 g = m_gravityDirection;
    const mVec3 p = root->GetPosition();
    const float r = config->m_castRadius;
    const int surface = root->m_pShape ? root->m_pShape->GetSurface() : 0;
    const cHandleT<eCollisionMask> ownMask = m_pModel->GetCollisionMask(surface);
    const eSurfacePropertyRef ownSurface = m_pModel->GetSurfaceProperty(surface);

    const bool clampActive = config->IsClamped() && m_airTime < kClampAirTime;
    float m = 0.0f;
    if (config->IsMultiCastBiped())
        m = std::max(m, config->m_probeDepth);
    if (clampActive)
        m = std::max(m, config->m_clampDepth);
    // With a probe depth of 0.1, a clamp depth of 0.3 and a radius of 0.2, a multi-cast biped
    // reaches 0.1 + 0.1 + 0.2 = 0.4, or 0.3 + 0.1 + 0.2 = 0.6 while the clamp is active. The
    // radius is included because the casts start above foot level.
    const float reach = m + config->m_probeDepth + r;
    if (reach <= 0.0f)
        return false;
    const eDynamicGeom* ignore = m_pModel->GetRoot();

    if (config->IsSphereCastBiped())
    {
        mVec3 origin = p;
        // The centre starts two radii above foot level, which puts the sphere's lowest point one
        // radius above it. The rays below start at that same height, so one margin formula serves
        // both kinds of cast.
        origin.AddScaled(g, m_footDepth - 2.0f * r);
        eRayHit hit;
        eSphereCollisionIterator it(&m_castBody, kProbeFlags, mRay(origin, g, reach), r, &hit);
        it.AddIgnoreGeom(ignore, true, -1);
        eSimBipedHitProcessData data(contacts, capacity, config, g, true, ownMask, ownSurface, root->m_ignoreMask);
        it.SetHitProcessFunction(&eSimBipedHitProcessFunction, &data, closestOnly);
        it.Traverse();
        *count = data.m_count;
        if (*count == 0)
            return false;
        // These records are not in the kept list, so they are rated here to decide whether the ray
        // is needed.
        ComputeContactSupportability(contacts, *count);
        for (int i = 0; i < *count; ++i)
            if (contacts[i].m_flags & (SBC::kFlagSupporting | SBC::kFlagWallSupport))
                return true;
    }

    // The centre ray, and for a multi-cast biped one ahead and one behind.
    mVec3 start = p;
    start.AddScaled(g, m_footDepth - r);
    mVec3 forward = mVec3::Zero();
    int rays = 1;
    if (config->IsMultiCastBiped() && !config->IsSphereCastBiped())
    {
        forward = m_pModel->GetLocalToWorld().basis.forward;
        rays = 3;
    }
    for (int k = 0; k < rays; ++k)
    {
        // Every ray checks the room left before it appends its record.
        if (*count >= capacity)
            break;
        mVec3 origin = start;
        // The side rays stand one cast radius away from the centre ray.
        if (k > 0)
            origin.AddScaled(forward, k == 1 ? r : -r);
        // Each ray gets its own one-record buffer, so a miss adds nothing to the caller's array.
        SBC scratch;
        eRayHit hit;
        eRayCollisionIterator it(&m_castBody, kProbeFlags, mRay(origin, g, reach), &hit);
        it.AddIgnoreGeom(ignore, true, -1);
        eSimBipedHitProcessData data(&scratch, 1, config, g, false, ownMask, ownSurface, root->m_ignoreMask);
        it.SetHitProcessFunction(&eSimBipedHitProcessFunction, &data, true);
        it.Traverse();
        if (data.m_count > 0)
            contacts[(*count)++] = scratch;
    }
    return *count > 0;
}

// Turns one hit into the next free record of the caller's array. Once the array is full it answers
// true and stores nothing; after storing a record it answers false.
bool eSimulatedBipedController::eSimBipedHitProcessFunction(const eRayHit& hit, void* user)
{
    auto* data = static_cast<eSimBipedHitProcessData*>(user);
    if (data->m_count >= data->m_capacity)
        return true;
    const eSimulatedBipedControllerConfig* config = data->m_pConfig;
    const float r = config ? config->m_castRadius : 0.0f;
    SBC& c = data->m_pContacts[data->m_count];
    c.m_point = hit.m_point;
    if (config && config->IsSphereCastBiped())
        c.m_point.AddScaled(hit.m_normal, -r);
    // The distance less the radius is the gap below foot level, and the margin is what remains of
    // the probe depth. With a depth of 0.1 and a radius of 0.2, a hit at 0.25 gives 0.1 - 0.05 =
    // 0.05, and one at 0.35 gives -0.05, which is out of reach. A foot sunk into the ground makes
    // the gap negative and the margin larger than the depth.
    c.m_probeMargin = (config ? config->m_probeDepth : 0.0f) - (hit.m_distance - r);
    eRigidBodyState* body = nullptr;
    // Only a geom flagged dynamic may be cast to eDynamicModel; for others the body stays null,
    // which the later code takes as a support that does not move.
    if (hit.m_pGeom && (hit.m_pGeom->GetGeomFlags() & eGeom::kFlagDynamic))
        static_cast<const eDynamicModel*>(hit.m_pGeom)->GetCollisionInfoFromIndex(hit.m_colliderIndex, &body);
    uint8_t maskBits = 0;
    // The two bits record each side's view separately: the root body ignoring the hit's mask, and
    // the hit body ignoring ours.
    if (data->m_ignoreBits & MaskBits(hit.m_collisionMask))
        maskBits |= SBC::kMaskOwnIgnores;
    const eCollisionMask* own = eCollisionMask::Resolve(data->m_ownMask);
    if (own && body && (body->m_ignoreMask & own->GetBits()))
        maskBits |= SBC::kMaskOtherIgnores;
    // Records keep the normal pointing into the surface, so on level ground it runs along gravity
    // and their dot product is 1. The rating and the choice of ground rely on this sign.
    c.m_normal.Negate(hit.m_normal);
    c.m_ownSurface = data->m_ownSurface;
    c.m_ownMask = data->m_ownMask;
    c.m_otherSurface = hit.m_surface;
    c.m_otherMask = hit.m_collisionMask;
    c.m_pOtherGeom = hit.m_pGeom;
    c.m_pBody = body;
    c.m_flags = static_cast<uint16_t>(SBC::kFlagValid | SBC::kFlagRefreshed | SBC::kFlagProbe |
                                      (data->m_bFromSphere ? SBC::kFlagSphere : 0));
    c.m_maskBits = maskBits;
    c.m_rowCount = 0;
    c.m_pNext = nullptr;
    ++data->m_count;
    return false;
}

void eSimulatedBipedController::GenerateExtraContacts(float dt)
{
    if (!m_pRootBody || !m_pRootBody->GetsPhysicsIntegration())
        return;
    SBC found[kMaxCastContacts];
    int count = 0;
    // The hits arrive in a local array, and only RecordProbeContact makes them last beyond this
    // call.
    if (!GetCastContacts(dt, found, &count, kMaxCastContacts, true))
        return;
    for (int i = 0; i < count; ++i)
        RecordProbeContact(found[i]);
}

// Refreshes the kept record that this probe continues, or adds a new one, and then reports the
// contact to the touched body's controller.
void eSimulatedBipedController::RecordProbeContact(const SBC& probe)
{
    const uint16_t sphere = probe.m_flags & SBC::kFlagSphere;
    SBC* record = nullptr;
    for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
    {
        // The cosine limit allows a turn of about 10 degrees. A record already refreshed in this
        // step is passed over, so three rays that hit the same floor keep three records instead of
        // overwriting one.
        if (c->m_pOtherGeom == probe.m_pOtherGeom && c->m_pBody == probe.m_pBody &&
            c->m_ownSurface == probe.m_ownSurface && c->m_otherSurface == probe.m_otherSurface &&
            probe.m_normal.Dot(c->m_normal) > kMatchCosine && (c->m_flags & SBC::kFlagProbe) &&
            !(c->m_flags & SBC::kFlagRefreshed) && (c->m_flags & SBC::kFlagSphere) == sphere &&
            !(c->m_flags & SBC::kFlagSoft))
        {
            record = c;
            break;
        }
    }
    if (record)
    {
        record->m_point = probe.m_point;
        record->m_normal = probe.m_normal;
        record->m_probeMargin = probe.m_probeMargin;
        record->m_maskBits = probe.m_maskBits;
        record->m_ownMask = probe.m_ownMask;
        record->m_otherMask = probe.m_otherMask;
        record->m_flags = static_cast<uint16_t>((record->m_flags & ~SBC::kFlagReported) | SBC::kFlagRefreshed);
    }
    else
    {
        record = new (ePhysics::GetPool()) SBC;
        if (!record)
            return;
        *record = probe;
        // The flags are built afresh, which drops any rating the probe got in GetCastContacts;
        // CheckGroundContacts rates the kept records itself.
        record->m_flags = static_cast<uint16_t>(SBC::kFlagValid | SBC::kFlagRefreshed | SBC::kFlagProbe | sphere);
        record->m_rowCount = 0;
        m_bipedContacts.PushFront(record);
    }

    // The touched body's controller learns of the contact too.
    eRigidBodyState* body = record->m_pBody;
    eSimulatedController* other = body && body->CheckFlags(B::kFlagSimulated) ? Of(body) : nullptr;
    if (!other)
        return;
    // The touched body is woken before it gets the report, without asking for its neighbours to be
    // woken.
    other->ForceSleepState(false, false);
    ContactReport report{};
    report.point = record->m_point;
    // The report is seen from the other body, so the normal is turned round and the surfaces,
    // masks and bodies change places.
    report.normal.Negate(record->m_normal);
    report.otherGeom = m_pModel;
    report.ownSurface = record->m_otherSurface;
    report.otherSurface = record->m_ownSurface;
    report.ownMask = eCollisionMask::Resolve(record->m_otherMask);
    report.otherMask = eCollisionMask::Resolve(record->m_ownMask);
    report.ownBody = body;
    report.otherBody = m_pRootBody;
    report.firstRow = nullptr;
    report.rowCount = 0;
    report.soft = false;
    // Swaps the two low bits to match the changed point of view: 1 becomes 2, 2 becomes 1, and 0
    // and 3 stay as they are.
    report.ignoreSides = static_cast<uint8_t>(((record->m_maskBits & 0x1) << 1) | ((record->m_maskBits & 0x2) >> 1));
    other->AddContact(report);
}

// Keeps a biped record of a contact reported with its solver rows, beside whatever the base class
// stores. Unlike the probe match, this one accepts a record already refreshed in this step, so
// several reports with nearly equal normals share one record: the last point and normal win, while
// the rows add up.
void eSimulatedBipedController::AddContact(const ContactReport& r)
{
    eSimulatedController::AddContact(r);
    const uint16_t soft = r.soft ? SBC::kFlagSoft : 0;
    SBC* record = nullptr;
    for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
    {
        if (c->m_pOtherGeom == r.otherGeom && c->m_pBody == r.otherBody && c->m_ownSurface == r.ownSurface &&
            c->m_otherSurface == r.otherSurface && r.normal.Dot(c->m_normal) > kMatchCosine &&
            !(c->m_flags & (SBC::kFlagProbe | SBC::kFlagSphere)) && (c->m_flags & SBC::kFlagSoft) == soft)
        {
            record = c;
            break;
        }
    }
    const bool fresh = record == nullptr;
    if (fresh)
    {
        record = new (ePhysics::GetPool()) SBC;
        if (!record)
            return;
        record->m_pOtherGeom = r.otherGeom;
        record->m_pBody = r.otherBody;
        record->m_ownSurface = r.ownSurface;
        record->m_otherSurface = r.otherSurface;
        record->m_flags = static_cast<uint16_t>(SBC::kFlagValid | SBC::kFlagRefreshed | soft);
        record->m_rowCount = 0;
    }
    record->m_point = r.point;
    record->m_normal = r.normal;
    record->m_probeMargin = 0.0f;
    record->m_maskBits = r.ignoreSides;
    record->m_ownMask = cHandleT<eCollisionMask>(r.ownMask);
    record->m_otherMask = cHandleT<eCollisionMask>(r.otherMask);
    AppendRows(*record, r.firstRow, r.rowCount);
    // A new record already has its flags and joins the list only once it is filled; a reused one
    // has its refreshed mark restored so that the next Prune finds it.
    if (fresh)
        m_bipedContacts.PushFront(record);
    else
        record->m_flags = static_cast<uint16_t>((record->m_flags & ~SBC::kFlagReported) | SBC::kFlagRefreshed);
}

// A null geom, or the biped's own model, empties the whole list. For another geom the records only
// lose their valid mark, which excludes them from rating and leaves the unlinking to the Prune in
// PrePhysicsStep, so the walk never frees a record it stands on.
void eSimulatedBipedController::RemoveContacts(eGeom* geom)
{
    eSimulatedController::RemoveContacts(geom);
    if (!geom || geom == m_pModel)
        m_bipedContacts.Clear(true);
    else
        for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
            if (c->m_pOtherGeom == geom)
                c->m_flags &= static_cast<uint16_t>(~SBC::kFlagValid);
    // The ground contact is a copy outside the list, so its geom pointer has to be cleared
    // separately, along with the state bits that depend on it.
    if (!geom || geom == m_groundContact.m_pOtherGeom)
    {
        m_groundContact.m_pOtherGeom = nullptr;
        m_bipedState &= static_cast<uint16_t>(~(kStateOnGround | kStateSupported | kStateLandingFix));
    }
}

void eSimulatedBipedController::RemoveContinuousHits(eGeom* geom)
{
    eSimulatedController::RemoveContinuousHits(geom);
    // A landing fix may still be waiting for GenerateContinuousContacts. Dropping it here keeps
    // that method from recording a contact with a geom that has gone.
    if ((m_bipedState & kStateLandingFix) && (!geom || geom == m_groundContact.m_pOtherGeom))
    {
        m_groundContact.m_pOtherGeom = nullptr;
        m_bipedState &= static_cast<uint16_t>(~kStateLandingFix);
    }
}

// Marks what each record can do for the biped: carry it, let it slide, or hold it as a wall. A
// null array means the kept list is rated, and count is then ignored.
void eSimulatedBipedController::ComputeContactSupportability(SBC* contacts, int count)
{
    const eSimulatedBipedControllerConfig* config = GetBipedConfig();
    const mVec3 g = m_gravityDirection;
    const auto rate = [&](SBC& c) {
        // Old ratings go first, so a record that fails one of the tests below does not keep the
        // result of an earlier step.
        c.m_flags &= static_cast<uint16_t>(~SBC::kRatingBits);
        if (!config || !c.CheckFlags(SBC::kFlagValid | SBC::kFlagRefreshed) || (c.m_flags & SBC::kFlagSoft))
            return;
        if (c.m_pBody && c.m_pBody->CheckFlags(B::kFlagSimulated) && (c.m_maskBits & SBC::kMaskOwnIgnores))
            return;
        const bool probe = (c.m_flags & SBC::kFlagProbe) != 0;
        if (probe && c.m_probeMargin < 0.0f)
        {
            // With a clamp depth of 0.1, a margin of -0.05 is out of reach but still within the
            // clamp, while -0.15 is beyond both.
            c.m_flags |= SBC::kFlagOutOfReach;
            if (config->IsClamped() && c.m_probeMargin > -config->m_clampDepth)
                c.m_flags |= SBC::kFlagClampReach;
        }
        const float down = c.m_normal.Dot(g);
        // A vertical wall gives 0 and passes, a ceiling gives -1 and fails. This comes before the
        // slope test, so one record can be rated both as a wall and as ground.
        if (config->IsWallWalkEnabled() && (MaskBits(c.m_otherMask) & m_wallWalkMask) && down > kWallOverhangCosine)
            c.m_flags |= SBC::kFlagWallSupport;
        // A casting biped is carried by its probe records and any other biped by its reported
        // contacts. A clamped biped with a probe depth of zero accepts both kinds.
        if (probe != config->IsCastBiped() && !(config->m_probeDepth == 0.0f && config->IsClamped()))
            return;
        // The elevation is 90 degrees on level ground and 0 at a vertical wall. With a maximum
        // slope of 45, a 30 degree slope has elevation 60 and supports; a 50 degree slope has 40,
        // falls short of 45, and can only give slide support.
        const float elevation = mASin(down);
        const bool onBiped = c.m_pBody && c.m_pBody->CheckFlags(B::kFlagSimpleContacts);
        const bool walkable = onBiped && c.m_pBody->CheckFlags(B::kFlagBipedWalkable);
        // Another biped that is not marked walkable never supports, however level the contact, but
        // it can still give slide support.
        if ((!onBiped || walkable) && elevation >= 90.0f - config->m_maxSlope)
            c.m_flags |= SBC::kFlagSupporting;
        else if (m_bGravityEnabled && elevation >= kMinSlideElevation)
            c.m_flags |= SBC::kFlagSlideSupport;
    };
    if (contacts)
    {
        for (int i = 0; i < count; ++i)
            rate(contacts[i]);
    }
    else
    {
        for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
            rate(*c);
    }
}

// Rates the kept records and derives the biped's ground state, ground contact and up direction
// from them. The state bits are cleared first, so an early return leaves the biped unsupported.
void eSimulatedBipedController::CheckGroundContacts()
{
    m_bipedState &= static_cast<uint16_t>(~(kStateOnGround | kStateSupported | kStateSliding));
    if (!m_pRootBody || !m_pRootBody->GetsPhysicsIntegration())
        return;
    ComputeContactSupportability(nullptr, 0);

    mVec3 dir = m_requestedVelocity;
    dir.Normalize();
    SBC* bestWall = nullptr;
    SBC* bestGround = nullptr;
    // A dot product of unit vectors is never below -1, so starting at -2 lets the first record in
    // reach win. On a tie the earlier record stays.
    float bestWallD = -2.0f, bestGroundD = -2.0f;
    mVec3 wallSum = mVec3::Zero(), groundSum = mVec3::Zero();
    bool slide = false;
    for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
    {
        // Normals point into the surface, so the highest value belongs to the surface the biped is
        // trying to move into: a slope rising ahead beats the level floor, which scores 0 for a
        // level request.
        const float d = dir.Dot(c->m_normal);
        if (c->m_flags & SBC::kFlagWallSupport)
        {
            // Records out of reach still count towards the up direction; the reach test only
            // limits which one may become the ground contact.
            wallSum.AddScaled(c->m_normal, -1.0f);
            if (d > bestWallD && c->IsInReach())
            {
                bestWall = c;
                bestWallD = d;
            }
        }
        if (c->m_flags & SBC::kFlagSupporting)
        {
            groundSum.AddScaled(c->m_normal, -1.0f);
            if (d > bestGroundD && c->IsInReach())
            {
                bestGround = c;
                bestGroundD = d;
            }
        }
        else if ((c->m_flags & SBC::kFlagSlideSupport) && !(c->m_flags & SBC::kFlagOutOfReach))
            slide = true;
    }

    // A walkable wall outranks ordinary ground, even if the ground record scored higher.
    SBC* best = bestWall ? bestWall : bestGround;
    if (best)
    {
        best->m_flags |= SBC::kFlagGround;
        m_bipedState |= kStateOnGround | kStateSupported;
        // A copy is kept because the list record may be pruned later; its link is cleared since
        // the copy belongs to no list.
        m_groundContact = *best;
        m_groundContact.m_pNext = nullptr;
        // Gravity now points into the wall, so later probes are cast towards it.
        if (bestWall)
            m_gravityDirection = bestWall->m_normal;
        mVec3 up = bestWall ? wallSum : groundSum;
        // Opposed normals, as between two facing walls, can cancel to zero. Up is then taken
        // against gravity, which has to be updated before this line to match the chosen wall.
        if (up.Normalize() == 0.0f)
            up.Negate(m_gravityDirection);
        m_upDirection = up;
    }
    else if (slide)
        m_bipedState |= kStateSupported | kStateSliding;
}

// After the base class's work, lifts a casting biped that came down into the ground during this
// step. It is skipped if the biped was already supported or moved against gravity.
void eSimulatedBipedController::CheckContinuousCollision(float dt)
{
    eSimulatedController::CheckContinuousCollision(dt);
    const eSimulatedBipedControllerConfig* config = GetBipedConfig();
    eRigidBodyState* root = m_pRootBody;
    if (!root || !root->GetsPhysicsIntegration() || !config || !config->ShouldFixLandingEmbed())
        return;
    mVec3 step;
    step.Sub(root->GetPosition(), root->GetLastPosition());
    const float moved = step.Dot(m_gravityDirection);
    if ((m_bipedState & kStateSupported) || !config->IsCastBiped() || moved < 0.0f)
        return;
    SBC found[kMaxCastContacts];
    int count = 0;
    if (!GetCastContacts(dt, found, &count, kMaxCastContacts, true))
        return;
    const SBC* deepest = nullptr;
    // A larger margin means the surface lies higher against the foot, so the largest positive one
    // decides the lift.
    for (int i = 0; i < count; ++i)
        if (found[i].m_probeMargin > 0.0f && (!deepest || found[i].m_probeMargin > deepest->m_probeMargin))
            deepest = &found[i];
    if (!deepest)
        return;
    // This is how far the support itself moves along gravity in the step. A sinking platform
    // reduces the lift and a rising one, with a negative value, increases it.
    const float supportDrop =
        deepest->m_pBody ? dt * deepest->m_pBody->m_linearVelocity.Dot(m_gravityDirection) : 0.0f;
    // With a margin of 0.08, a fall of 0.05 and a still support, the lift is 0.05 - 0 - 0.005 =
    // 0.045. Taking the smaller value keeps the biped from being raised above where it began the
    // step on a still support.
    const float fix = std::min(deepest->m_probeMargin, moved) - supportDrop - kLandingSlack;
    if (fix <= 0.0f)
        return;
    m_groundContact = *deepest;
    m_groundContact.m_pNext = nullptr;
    // This bit, with the copied contact, hands the landing over to GenerateContinuousContacts.
    m_bipedState |= kStateLandingFix;
    mVec3 lifted = root->GetPosition();
    lifted.AddScaled(m_gravityDirection, -fix);
    root->SetPosition(lifted);
    // The margin shrinks by the lift so that the saved contact fits the new position: 0.08 becomes
    // 0.035 in the example above.
    m_groundContact.m_probeMargin -= fix;
    // The cast body is handed to the probes' iterators, so it has to follow the root body to its
    // new position and take its velocities.
    if (m_pCastShape)
    {
        m_castBody.m_linearVelocity = root->m_linearVelocity;
        m_castBody.m_angularVelocity = root->m_angularVelocity;
        mOCS frame;
        frame.Xform(m_pCastShape->m_localFrame, root->GetLocalToWorld());
        m_castBody.SetLocalToWorld(frame, true);
    }
}

void eSimulatedBipedController::GenerateContinuousContacts(eConstraintSolver* solver, float dt)
{
    eSimulatedController::GenerateContinuousContacts(solver, dt);
    if (!(m_bipedState & kStateLandingFix))
        return;
    // The bit is cleared before the contact is recorded, even if the root body no longer takes
    // part in physics, so one landing is handled only once.
    m_bipedState &= static_cast<uint16_t>(~kStateLandingFix);
    if (m_pRootBody && m_pRootBody->GetsPhysicsIntegration())
        RecordProbeContact(m_groundContact);
}
