// The simulated controller's contacts: the ring of contacts its bodies
// report, the contact events and breaking made from them, and continuous
// collision for bodies that move further in a step than their inner radius.
#include "engine/controller/eSimulatedController.h"

#include "core/cMemPool.h"
#include "core/cRing.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eContinuousContactInfo.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/geom/eStaticModel.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSolverRow.h"
#include "engine/physics/eSphereCollisionIterator.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "math/mQuat.h"
#include "math/mRay.h"
#include "math/mSphere.h"

#include <cfloat>

namespace
{
using B = eRigidBodyState;
using C = eSimulatedContact;
using ContactRing = cRing<eSimulatedContact, &eSimulatedContact::m_pNext, &eSimulatedContact::m_pPrev>;
using KeyRing = cRing<eSimulatedContact, &eSimulatedContact::m_pKeyNext, &eSimulatedContact::m_pKeyPrev>;

// Gives null without a pool. The class operators new that call this are noexcept, so a null result
// makes the new expression yield null without running the constructor, and callers must test the
// pointer.
void* PoolAlloc(size_t size, cMemPool* pool)
{
    return pool ? pool->GetAllocator()->Malloc(static_cast<unsigned>(size), 16, nullptr, 0) : nullptr;
}

void PoolFree(void* p)
{
    if (p)
        cMemPool::FreePtr(p);
}

// The velocity of the body at a world point, from the body's controller;
// zero for static geometry or a body no controller drives.
mVec3 BodyVelocity(const eRigidBodyState* body, const mVec3& point)
{
    mVec3 v = mVec3::Zero();
    if (body && body->m_pController)
        body->m_pController->GetVelocity(body->m_stateIndex, point, &v);
    return v;
}

// The most impulse one contact may carry before the body's model breaks; no
// limit without a model template.
float MaxContactImpulse(const eRigidBodyState* body)
{
    const eDynamicModel* model = body ? body->m_pModel : nullptr;
    const eDynamicModelTemplate* t = model ? model->GetModelTemplate() : nullptr;
    return t ? t->m_maxContactImpulse : FLT_MAX;
}

// A null body, as static geometry has, counts as not destructible, so both sides of a contact can
// be passed without a test.
bool IsDestructible(const eRigidBodyState* body)
{
    return body && (body->m_flags & B::kFlagLimitContactImpulse);
}

// Breaks the body's model when the impulse reached its limit; true when it
// broke now.
bool BreakIfOverLimit(eRigidBodyState* body, float impulse)
{
    // The comparison is written as a negated >=, so an impulse that is not a number breaks
    // nothing. Without a model template the limit is FLT_MAX, which ordinary impulses do not
    // reach.
    if (!IsDestructible(body) || (body->m_flags & B::kFlagNoCollide) || !body->m_pModel ||
        !(impulse >= MaxContactImpulse(body)))
        return false;
    body->m_pModel->DestroyColliders(true);
    return true;
}

// The sides are the other geometry and both surfaces. The two bodies are not compared, so contacts
// of different bodies of this controller can count as the same.
bool SameSides(const eSimulatedContact& a, const eSimulatedContact& b)
{
    return a.m_pOtherGeom == b.m_pOtherGeom && a.m_ownSurface == b.m_ownSurface &&
           a.m_otherSurface == b.m_otherSurface;
}

// An unresolved mask gives no bits, so a test against an ignore mask never matches it.
uint32_t MaskBits(const cHandleT<eCollisionMask>& handle)
{
    const eCollisionMask* mask = eCollisionMask::Resolve(handle);
    return mask ? mask->GetBits() : 0u;
}

// The surface index of the body's first sub-shape, -1 without one.
int FirstSurface(const eRigidBodyState* body)
{
    const eShape* sub = body->m_pShape ? body->m_pShape->GetSubShape(0) : nullptr;
    return sub ? sub->GetSurface() : -1;
}

// The collider body of a dynamic model that a hit names, or null.
eRigidBodyState* HitBody(const eRayHit& hit)
{
    if (!hit.m_pGeom || !hit.m_pGeom->IsA(eDynamicModel::Type()))
        return nullptr;
    const eDynamicModel* model = static_cast<const eDynamicModel*>(hit.m_pGeom);
    const int i = hit.m_colliderIndex;
    return i >= 0 && i < model->GetNumColliderStates() ? &model->GetColliderState()[i] : nullptr;
}

// The static model a hit names, or null.
const eStaticModel* HitStaticModel(const eRayHit& hit)
{
    return hit.m_pGeom && hit.m_pGeom->IsA(eStaticModel::Type()) ? static_cast<const eStaticModel*>(hit.m_pGeom)
                                                                  : nullptr;
}

// A hit without a usable normal: the body's shape, at its frame, collided
// with the shape that was hit; the normal (from the body into the other
// side) is the normalised sum of the contacts' normals, the point the middle
// of the averaged points of both sides. False when the shapes give nothing.
bool CollideForNormal(const eRigidBodyState* body, const eRayHit& hit, mVec3* normal, mVec3* point)
{
    const eShape* other = nullptr;
    const mOCS* otherFrame = nullptr;
    // A negative sub-shape index means that the hit names none, and the first one is used.
    const int sub = hit.m_subShapeIndex > 0 ? hit.m_subShapeIndex : 0;
    if (const eRigidBodyState* b = HitBody(hit))
    {
        other = b->m_pShape;
        otherFrame = &b->m_frame;
    }
    else if (const eStaticModel* geom = HitStaticModel(hit))
    {
        eStaticModel* g = const_cast<eStaticModel*>(geom);
        // The world frame is brought up to date before its address is taken below; a stale frame
        // would place the mesh where it no longer is.
        if (g->GetGeomFlags() & eGeom::kFlagTransformDirty)
            g->UpdateLocalToWorld();
        other = static_cast<const eShape*>(geom->GetCollisionMeshShape());
        otherFrame = &geom->GetUpdateLocalToWorld();
    }
    if (!other || !otherFrame || !body->m_pShape)
        return false;
    eCollisionContactInfo contacts;
    if (!body->m_pShape->Collide(other, 0, sub, body->m_frame, *otherFrame, &contacts) ||
        contacts.GetNumContacts() == 0)
        return false;
    mVec3 n = mVec3::Zero(), a = mVec3::Zero(), b = mVec3::Zero();
    const int count = contacts.GetNumContacts();
    for (int i = 0; i < count; ++i)
    {
        const eCollisionContact& c = contacts.GetContact(i);
        n.Add(c.normal);
        a.Add(c.pointA);
        b.Add(c.pointB);
    }
    // Normals that cancel out, such as one up and one down of equal length, leave no direction to
    // push along.
    if (n.Normalize() == 0.0f)
        return false;
    point->Add(a, b);
    // The sum holds one point of each side per contact, so it is divided by twice the count: with
    // 2 contacts, 4 points are summed and scaled by 0.25.
    point->Scale(0.5f / static_cast<float>(count));
    *normal = n;
    return true;
}
} // namespace

void* eSimulatedContact::operator new(size_t size, cMemPool* pool) noexcept
{
    return PoolAlloc(size, pool);
}

void eSimulatedContact::operator delete(void* p)
{
    PoolFree(p);
}

void* eContinuousContactInfo::operator new(size_t size, cMemPool* pool) noexcept
{
    return PoolAlloc(size, pool);
}

void eContinuousContactInfo::operator delete(void* p)
{
    PoolFree(p);
}

// Sorts the contact by the velocities its bodies have at the time of the call, while
// m_closingSpeed is the speed stored with the report. A contact can therefore have hit hard and be
// sliding by now: kFlagImpact remembers the hit, and m_kind tells what the contact does at
// present.
void eSimulatedContact::ComputeVelocitiesAndType()
{
    m_rollingRate = 0.0f;
    m_slidingSpeed = 0.0f;
    if (m_flags & kFlagSoft)
    {
        m_kind = kKindSoft;
        return;
    }
    mVec3 relative;
    relative.Sub(BodyVelocity(m_pBody, m_point), BodyVelocity(m_pOtherBody, m_point));
    // Positive while the body moves into the other side, because the normal points from the body
    // into it.
    const float vn = relative.Dot(m_normal);
    m_kind = kKindResting;
    if (m_closingSpeed >= kImpactSpeed)
    {
        m_kind = kKindImpact;
        m_flags |= kFlagImpact;
    }
    // Sides still closing at kImpactSpeed or faster keep the kind chosen above, and both rates
    // stay 0.
    if (vn < kImpactSpeed)
    {
        mVec3 tangent;
        // Takes the part along the normal out of the relative velocity. With relative (3, 0, -4)
        // and normal (0, 0, -1), vn is 4 and (3, 0, 0) remains, a sliding speed of 3.
        tangent.AddScaled(relative, m_normal, -vn);
        m_slidingSpeed = tangent.Length();
        mVec3 spin = m_pBody ? m_pBody->m_angularVelocity : mVec3::Zero();
        if (m_pOtherBody)
            spin.Sub(m_pOtherBody->m_angularVelocity);
        mVec3 across;
        // Spin about the normal itself is turning on the spot, so only the spin across the normal
        // counts as rolling.
        across.AddScaled(spin, m_normal, -spin.Dot(m_normal));
        m_rollingRate = across.Length() * mRadToDeg;
        // Sliding is tested first, so a contact that both slides and rolls fast enough counts as
        // sliding.
        m_kind = m_slidingSpeed >= kSlideSpeed ? kKindSliding : m_rollingRate >= kRollRate ? kKindRolling
                                                                                          : kKindResting;
    }
}

// Must run after the solver has filled the rows and while they still exist, since the contact only
// points at them. Soft contacts and contacts without rows keep both impulses at 0.
void eSimulatedContact::ComputeImpulse(float dt)
{
    m_impulse = 0.0f;
    m_relativeImpulse = 0.0f;
    if ((m_flags & kFlagSoft) || !m_pRows || m_numRows <= 0)
        return;
    for (int i = 0; i < m_numRows; ++i)
        m_impulse += m_pRows[i].GetAccumulatedImpulse();
    float invMass = 0.0f;
    if (m_pBody && m_pBody->m_pController)
    {
        mVec3 invInertia;
        m_pBody->m_pController->GetInvMass(m_pBody->m_stateIndex, &invMass, &invInertia, mVec3(1.0f, 1.0f, 1.0f));
    }
    const ePhysics* world = ePhysics::Get();
    // The relative impulse is the impulse over mass * gravity * dt, what the body's own weight
    // gives in one step. With impulse 20, inverse mass 0.5 and a weight step of 0.2 it is 20 * 0.5
    // / 0.2 = 50, fifty times the weight. A body without a controller has inverse mass 0 here and
    // keeps 0.
    const float weightStep = dt * (world ? world->GetGravity() : ePhysics::kDefaultGravity);
    // No step or no gravity: there is no weight to measure the impulse by.
    if (invMass > 1e-5f && weightStep != 0.0f)
        m_relativeImpulse = m_impulse * invMass / weightStep;
}

int eSimulatedController::ContactBucket(const eGeom* geom)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(geom);
    // Mixes three shifted copies of the address and keeps the low bits, which reaches every bucket
    // only if kContactBuckets is a power of two. A null geometry lands in bucket 0. The result
    // depends on the address alone, so the same geometry is found again in the same bucket.
    return static_cast<int>(((v >> 4) ^ (v >> 9) ^ (v >> 14)) & (kContactBuckets - 1));
}

// Takes one report into the ring. Contacts live across steps: a report that matches one from an
// earlier step refreshes it and so keeps its age, missed steps and event flags, and
// AnalyzeReportedContacts builds the course of events from these.
void eSimulatedController::AddContact(const ContactReport& r)
{
    // The first contact of the ring with the same sides that this step has
    // not made or refreshed yet.
    eSimulatedContact*& bucket = m_contactBuckets[ContactBucket(r.otherGeom)];
    eSimulatedContact* contact = nullptr;
    if (eSimulatedContact* head = bucket)
    {
        eSimulatedContact* c = head;
        do
        {
            // Contacts already made or refreshed this step are passed over, so several reports
            // with the same sides each get a contact of their own instead of overwriting one
            // another.
            if (!(c->m_flags & (C::kFlagNew | C::kFlagReportedAgain)) && c->m_pOtherGeom == r.otherGeom &&
                c->m_ownSurface == r.ownSurface && c->m_otherSurface == r.otherSurface)
            {
                contact = c;
                break;
            }
            c = c->m_pKeyNext;
        } while (c != head);
    }
    if (contact)
    {
        // Clearing kFlagVelocitiesComputed makes the next analysis work out the kind and the
        // impulse again from the new report.
        contact->m_flags = static_cast<uint16_t>((contact->m_flags & ~C::kFlagVelocitiesComputed) |
                                                 C::kFlagReportedAgain);
        // Saved before the analysis overwrites m_kind, which then compares the two to notice a
        // change of kind.
        contact->m_previousKind = contact->m_kind;
    }
    else
    {
        // A full ring drops the report.
        if (m_numContacts >= kMaxContacts)
            return;
        contact = new (ePhysics::GetPool()) eSimulatedContact;
        if (!contact)
            return;
        ++m_numContacts;
        contact->m_flags = static_cast<uint16_t>(C::kFlagNew | C::kFlagAlive | (r.soft ? C::kFlagSoft : 0));
        // Both rings are appended to at the same time, which keeps their orders alike; the merging
        // in AnalyzeReportedContacts relies on that.
        ContactRing::Append(m_pContacts, contact);
        KeyRing::Append(bucket, contact);
    }
    // From here on a new and a refreshed contact are filled alike. For a refreshed one the
    // geometry and surfaces are the values it was matched by, so its bucket stays right.
    contact->m_point = r.point;
    contact->m_normal = r.normal;
    contact->m_closingSpeed = r.closingSpeed;
    contact->m_cosine = r.cosine;
    contact->m_pOtherGeom = r.otherGeom;
    contact->m_ownSurface = r.ownSurface;
    contact->m_otherSurface = r.otherSurface;
    contact->m_ownMask = cHandleT<eCollisionMask>(r.ownMask);
    contact->m_otherMask = cHandleT<eCollisionMask>(r.otherMask);
    contact->m_pBody = r.ownBody;
    contact->m_pOtherBody = r.otherBody;
    // The rows are not copied, so they must stay valid until the analysis has summed their
    // impulses.
    contact->m_pRows = r.firstRow;
    contact->m_numRows = r.rowCount;
}

void eSimulatedController::DeleteContact(eSimulatedContact* contact)
{
    ContactRing::Unlink(m_pContacts, contact);
    // The bucket is found again from m_pOtherGeom, so that field must not change while the contact
    // is linked. Both unlinks come before the delete because they need the contact's links.
    KeyRing::Unlink(m_contactBuckets[ContactBucket(contact->m_pOtherGeom)], contact);
    delete contact;
    --m_numContacts;
}

// Drops contacts and continuous hits without sending ended events, unlike RemoveContacts.
void eSimulatedController::FreeContacts()
{
    while (m_pContacts)
        DeleteContact(m_pContacts);
    m_numContacts = 0;
    while (eContinuousContactInfo* hit = m_pContinuousHits)
    {
        // The head moves on before the delete, since the next pointer lies in the object being
        // freed.
        m_pContinuousHits = hit->m_pNext;
        delete hit;
    }
    m_numContinuousHits = 0;
}

// The contact is passed by reference. The code here only tests and clears kFlagStartReported and
// kFlagEndReported, so callers that must not have their contact touched send a copy.
bool eSimulatedController::SendContactEvent(int type, eSimulatedContact& contact)
{
    ePhysics* world = ePhysics::Get();
    return world && world->AddContactEvent(static_cast<eContactEvent::eContactEventType>(type), m_pModel, contact);
}

// Drops the contacts with one geometry, or all of them when the geometry is null or the
// controller's own model.
void eSimulatedController::RemoveContacts(eGeom* geom)
{
    const bool all = !geom || geom == static_cast<eGeom*>(m_pModel);
    // The ring has no null end, so the walk is limited by the number of contacts there were at the
    // start.
    int n = m_numContacts;
    eSimulatedContact* c = m_pContacts;
    while (c && n-- > 0)
    {
        // Read before the contact may be deleted.
        eSimulatedContact* next = c->m_pNext;
        if (all || c->m_pOtherGeom == geom)
        {
            // An ended event goes only to a contact whose start was reported, so listeners do not
            // get an end without a beginning.
            if ((c->m_flags & C::kFlagAlive) && (c->m_flags & C::kFlagStartReported))
                SendContactEvent(eContactEvent::kTypeEnded, *c);
            DeleteContact(c);
        }
        c = next;
    }
}

void eSimulatedController::RemoveContinuousHits(eGeom* geom)
{
    // Points at the pointer that leads to the current hit, either the list head or the previous
    // hit's m_pNext, so the first hit is unlinked in the same way as a later one.
    eContinuousContactInfo** link = &m_pContinuousHits;
    while (eContinuousContactInfo* hit = *link)
    {
        const bool selected = !geom || (hit->m_pBody && static_cast<eGeom*>(hit->m_pBody->m_pModel) == geom) ||
                              (hit->m_pOtherBody && static_cast<eGeom*>(hit->m_pOtherBody->m_pModel) == geom);
        if (!selected)
        {
            link = &hit->m_pNext;
            continue;
        }
        *link = hit->m_pNext;
        delete hit;
        --m_numContinuousHits;
    }
}

// To be called before a geometry goes away, as contacts and hits hold plain pointers to it and its
// bodies. A null geometry empties both lists.
void eSimulatedController::InvalidateCacheEntries(eGeom* geom)
{
    RemoveContacts(geom);
    RemoveContinuousHits(geom);
}

bool eSimulatedController::HasContinuousHitObj(const eGeom* geom) const
{
    for (const eContinuousContactInfo* hit = m_pContinuousHits; hit; hit = hit->m_pNext)
        if (hit->m_hit.m_pGeom == geom)
            return true;
    return false;
}

bool eSimulatedController::AddFluidForces(const mOCS&, const eFluidVolume*, const mOCS&, const mVec3&, const eShape*,
                                          const eSimulatedControllerTemplate*, int, float)
{
    return false;
}

// Turns the reports of a step into events, in an order that matters: kinds and impulses first,
// then breaking, which needs the impulses, then merging, which needs the kinds, and the events
// last, from the merged values. It should run once per step, after the solver, because ages and
// missed steps count its calls.
void eSimulatedController::AnalyzeReportedContacts(float dt)
{
    eSimulatedContact* const head = m_pContacts;
    if (!head)
        return;
    const int count = m_numContacts;

    // The kinds and impulses of this step.
    eSimulatedContact* c = head;
    for (int i = 0; i < count; ++i, c = c->m_pNext)
    {
        // A contact not reported again keeps its last kind and impulse, and its old rows are not
        // read a second time.
        if (c->m_flags & C::kFlagVelocitiesComputed)
            continue;
        c->ComputeVelocitiesAndType();
        c->ComputeImpulse(dt);
        c->m_flags |= C::kFlagVelocitiesComputed;
    }

    // Breaking: a contact of this step whose impulse reached the limit of a
    // destructible side's model.
    c = head;
    for (int i = 0; i < count; ++i, c = c->m_pNext)
    {
        if (!(c->m_flags & (C::kFlagNew | C::kFlagReportedAgain)) ||
            !(IsDestructible(c->m_pBody) || IsDestructible(c->m_pOtherBody)) || (c->m_flags & C::kFlagSoft) ||
            !c->m_pRows || c->m_numRows <= 0)
            continue;
        // Both sides are tried before either result is tested, so one impulse can break both
        // models.
        const bool ownBroke = BreakIfOverLimit(c->m_pBody, c->m_impulse);
        const bool otherBroke = BreakIfOverLimit(c->m_pOtherBody, c->m_impulse);
        if (!ownBroke && !otherBroke)
            continue;
        // The break event goes out on a copy, so the contact keeps its own kind and flags for the
        // merging and events below. Break events are sent even when the config has no contact
        // events.
        eSimulatedContact copy = *c;
        copy.m_kind = C::kKindBreak;
        copy.m_flags = static_cast<uint16_t>(C::kFlagNew | C::kFlagAlive | (ownBroke ? C::kFlagKindFourA : 0) |
                                             (otherBroke ? C::kFlagKindFourB : 0));
        SendContactEvent(eContactEvent::kTypeStarted, copy);
    }

    // Without events every contact lives for one step.
    const ePhysicsControllerConfig* config = m_pTemplate ? m_pTemplate->GetConfig(m_nCurrentShape) : nullptr;
    // Events need three things: a config of this type for the current shape, its contact events
    // flag, and kFlagEventsAllowed on the controller.
    const bool events = config && config->IsA(eSimulatedControllerConfig::Type()) &&
                        (static_cast<const eSimulatedControllerConfig*>(config)->m_flags &
                         eSimulatedControllerConfig::kFlagContactEvents) &&
                        (m_nPhysicsFlags & kFlagEventsAllowed);
    if (!events)
    {
        // No ended events are sent here.
        while (m_pContacts)
            DeleteContact(m_pContacts);
        return;
    }

    // Merging: a new contact goes into the first later new one with the same
    // sides and kind.
    constexpr uint16_t kLiveNew = C::kFlagAlive | C::kFlagNew;
    c = head;
    // Values move forward along the ring, so a chain of equal contacts ends up in its last one.
    // Impulses add up, while points and speeds are halved pair by pair: points at x = 0, 2 and 4
    // give 1 and then 2.5, so later contacts weigh more than in a plain average.
    for (int i = 0; i < count; ++i, c = c->m_pNext)
    {
        if (!c->CheckFlags(kLiveNew))
            continue;
        // Later in the ring is later in the bucket.
        eSimulatedContact* const bucket = m_contactBuckets[ContactBucket(c->m_pOtherGeom)];
        // Starts behind c and stops on returning to the bucket's head, so each pair is looked at
        // once. If c is alone or last in the bucket the loop does not run.
        for (eSimulatedContact* d = c->m_pKeyNext; d != bucket; d = d->m_pKeyNext)
        {
            if (!d->CheckFlags(kLiveNew) || !SameSides(*c, *d) || c->m_kind != d->m_kind)
                continue;
            if (c->m_flags & C::kFlagImpact)
            {
                // An impact must survive the merge: the flag moves along, and the faster closing
                // speed is kept rather than an average.
                d->m_closingSpeed = mMax(c->m_closingSpeed, d->m_closingSpeed);
                d->m_flags |= C::kFlagImpact;
            }
            d->m_rollingRate = 0.5f * (c->m_rollingRate + d->m_rollingRate);
            d->m_slidingSpeed = 0.5f * (c->m_slidingSpeed + d->m_slidingSpeed);
            d->m_impulse += c->m_impulse;
            d->m_relativeImpulse += c->m_relativeImpulse;
            d->m_point.Add(c->m_point);
            d->m_point.Scale(0.5f);
            // The contact merged away stays linked while the loops walk the ring; the event loop
            // gathers it for deletion.
            c->m_flags &= static_cast<uint16_t>(~C::kFlagAlive);
            break;
        }
    }

    // The events.
    constexpr int kNone = eContactEvent::kTypeVoid;
    // Deletion waits until the walk is over, because the loop still follows c->m_pNext. AddContact
    // never lets the ring exceed kMaxContacts, so the array is large enough.
    eSimulatedContact* dead[kMaxContacts];
    int numDead = 0;
    c = head;
    for (int i = 0; i < count; ++i, c = c->m_pNext)
    {
        const bool fresh = (c->m_flags & C::kFlagNew) != 0;
        const bool again = !fresh && (c->m_flags & C::kFlagReportedAgain);
        if (c->m_flags & C::kFlagAlive)
        {
            // A new contact of one of these momentary kinds gets a single touched event here in
            // place of the started, continuing and ended course below.
            if (fresh && (c->m_kind == C::kKindImpact || c->m_kind == C::kKindBreak || c->m_kind == C::kKindSoft))
                SendContactEvent(eContactEvent::kTypeTouched, *c);
            else
            {
                int kind = kNone;
                if (c->m_flags & C::kFlagImpact)
                {
                    // The contact goes on as sliding, rolling or resting, so its impact is
                    // reported on a copy that looks like an impact not yet started. The flag is
                    // then cleared so the same impact is not told twice.
                    eSimulatedContact copy = *c;
                    copy.m_kind = C::kKindImpact;
                    copy.m_flags &= static_cast<uint16_t>(~C::kFlagStartReported);
                    SendContactEvent(eContactEvent::kTypeTouched, copy);
                    c->m_flags &= static_cast<uint16_t>(~C::kFlagImpact);
                }
                const bool begun = (c->m_flags & C::kFlagStartReported) != 0;
                if (again)
                {
                    // The start is held back until the contact has been reported for enough steps,
                    // which keeps brief touches from giving events. After that each further report
                    // gives a continuing event.
                    if (c->m_age >= kContactBeginAge)
                        kind = begun ? eContactEvent::kTypeContinuing : eContactEvent::kTypeStarted;
                    if (c->m_kind == c->m_previousKind)
                        c->m_kindChanges = 0;
                    else if (c->m_kind == C::kKindResting)
                    {
                        if (begun)
                        {
                            // Takes back the kind that was started, so the ended event names it;
                            // with the resting kind the test before the sending below would hold
                            // the event back.
                            c->m_kind = c->m_previousKind;
                            kind = eContactEvent::kTypeEnded;
                        }
                        else
                            c->m_flags &= static_cast<uint16_t>(~C::kFlagAlive);
                    }
                    else if (c->m_kindChanges < kKindChangeSteps)
                    {
                        // A different kind is ignored for kKindChangeSteps steps in a row, so
                        // flicker between sliding and rolling gives no stream of ended and started
                        // events. If the limit were 3, the counter would go 1, 2, 3 and the fourth
                        // differing step would pass. A step with the old kind resets the counter.
                        c->m_kind = c->m_previousKind;
                        ++c->m_kindChanges;
                    }
                    else if (begun)
                    {
                        // The old kind ends; a lasting kind begins anew.
                        const int32_t newKind = c->m_kind;
                        // The ended event must carry the old kind, so it is put back for the
                        // sending and the new kind is set afterwards.
                        c->m_kind = c->m_previousKind;
                        SendContactEvent(eContactEvent::kTypeEnded, *c);
                        if (c->m_previousKind == C::kKindImpact || c->m_previousKind == C::kKindBreak ||
                            c->m_previousKind == C::kKindSoft)
                            c->m_flags &= static_cast<uint16_t>(~C::kFlagAlive);
                        else
                        {
                            c->m_kind = newKind;
                            kind = eContactEvent::kTypeStarted;
                            // The contact starts over under its new kind. A kFlagEndReported left
                            // set would put it among the dead below, although it goes on.
                            c->m_flags &= static_cast<uint16_t>(~(C::kFlagStartReported | C::kFlagEndReported));
                        }
                    }
                }
                else if (!fresh)
                {
                    // The contact was not reported this step. A resting one goes at once and
                    // silently, as resting gives no events; others are kept through short gaps.
                    if (c->m_kind == C::kKindResting)
                        c->m_flags &= static_cast<uint16_t>(~C::kFlagAlive);
                    else if (c->m_missedSteps >= kContactEndMissedSteps)
                    {
                        if (begun)
                            kind = eContactEvent::kTypeEnded;
                        else
                            c->m_flags &= static_cast<uint16_t>(~C::kFlagAlive);
                    }
                }
                // Resting contacts are tracked and aged but send nothing.
                if ((c->m_flags & C::kFlagAlive) && c->m_kind != C::kKindResting && kind != kNone)
                    SendContactEvent(kind, *c);
                if (fresh || again)
                {
                    c->m_missedSteps = 0;
                    // The age stops at kMaxAge instead of wrapping round, which would make an old
                    // contact look young and hold back its events.
                    if (c->m_age < C::kMaxAge)
                        ++c->m_age;
                }
                else if (c->m_missedSteps < UINT16_MAX)
                    ++c->m_missedSteps;
                // Without this AddContact would pass over the contact in the next step and make a
                // second one for the same sides.
                c->m_flags &= static_cast<uint16_t>(~(C::kFlagNew | C::kFlagReportedAgain));
            }
        }
        if (!(c->m_flags & C::kFlagAlive) || (c->m_flags & C::kFlagEndReported))
            dead[numDead++] = c;
    }
    for (int i = 0; i < numDead; ++i)
        DeleteContact(dead[i]);
}

// Sweeps a sphere of the shape's m_minAxis from the last position to the present one and gives the
// part of the step at which it hits. The result 1 means no hit or nothing to sweep; then the
// content of hit must not be used.
float eSimulatedController::ComputeContinuousHitTime(eSimulatedState* state, eRayHit* hit)
{
    eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
    if (!body || !body->m_pShape || !body->m_pModel)
        return 1.0f;
    const int surface = FirstSurface(body);
    const eCollisionMask* mask =
        surface >= 0 ? eCollisionMask::Resolve(body->m_pModel->GetCollisionMask(surface)) : nullptr;
    if (!mask)
        return 1.0f;

    const mVec3& start = body->GetLastPosition();
    mVec3 path;
    path.Sub(body->GetPosition(), start);
    const float length = path.Length();
    const float radius = body->m_pShape->m_minAxis;
    // A body that moved less than its inner radius, less what its contacts
    // already sink in, is not swept.
    if (!(length > 0.0f) || !(length > radius - state->m_penetrationDepth))
        return 1.0f;
    path.Scale(1.0f / length);
    const mRay ray(start, path, length);

    const mBox& box = body->m_box;
    // The body's own pairs can stand in for a search by masks only if the body is in the
    // broadphase and its sphere passes the box test at both ends of the path. Otherwise the sweep
    // could miss things that were never paired with it.
    const bool withinPairs = !box.IsEmpty() && (body->m_flags & B::kFlagInBroadphase) &&
                             box.Contains(mSphere(start, radius)) != 0 &&
                             box.Contains(mSphere(body->GetPosition(), radius)) != 0;
    bool found;
    if (withinPairs)
    {
        eSphereCollisionIterator it(body, eCollisionIteratorFlags::kPairsIgnoreMask | eCollisionIteratorFlags::kIgnoreSoft,
                                    ray, radius, hit);
        // The body starts inside or next to its own model's colliders, which would otherwise be
        // hit first.
        it.AddIgnoreGeom(m_pModel, false, -1);
        it.Traverse();
        found = it.Hit();
    }
    else
    {
        eSphereCollisionIterator it(body->m_collisionMask, body->m_ignoreMask, mask->GetBits(),
                                    eCollisionIteratorFlags::kStaticIgnoresIgnoreMask |
                                        eCollisionIteratorFlags::kApplyBodyMask | eCollisionIteratorFlags::kIgnoreSoft,
                                    ray, radius, hit);
        it.AddIgnoreGeom(m_pModel, false, -1);
        it.Traverse();
        found = it.Hit();
    }
    if (!found)
        return 1.0f;
    // With path length 4, hit distance 1 and radius 0.5 the time is (1 + 0.5 * kContinuousBackOff)
    // / 4, a quarter of the step shifted by the back-off. The cap keeps a hit near the end from
    // placing the body beyond its path.
    return mMin(1.0f, (hit->m_distance + kContinuousBackOff * radius) / length);
}

// Expects bodies already moved to the end of the step, with their last frames still held. It puts
// fast bodies back to where they hit and keeps those hits for GenerateContinuousContacts. Hits of
// the step before are dropped first.
void eSimulatedController::CheckContinuousCollision(float)
{
    RemoveContinuousHits(nullptr);
    const int n = mMin(m_nStates, kMaxBodies);
    float times[kMaxBodies];
    eRayHit hits[kMaxBodies];
    bool any = false;
    // All times are found before any body is moved, so no sweep of this loop sees a body of this
    // controller that was already put back.
    for (int i = 0; i < n; ++i)
    {
        times[i] = 1.0f;
        eSimulatedState* state = m_states[i];
        eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
        if (!body || (body->m_flags & B::kFlagAsleep) || !body->GetsPhysicsIntegration() || !body->m_pModel ||
            !body->m_pModel->GetPrimaryRoom())
            continue;
        times[i] = ComputeContinuousHitTime(state, &hits[i]);
        any = any || times[i] < 1.0f;
    }
    if (!any)
        return;

    for (int i = 0; i < n; ++i)
    {
        // A time below 1 is given only to an entry with a state, a body, a shape and a model, so
        // the pointers below need no test.
        if (!(times[i] < 1.0f))
            continue;
        eRigidBodyState* body = m_states[i]->m_pRigidBody;
        const float t = times[i];
        // Back to the body's own time of impact.
        const mOCS end = body->GetLocalToWorld();
        mOCS back;
        // Position and orientation are taken at the same time t: a body going from x = 0 to x = 4
        // with t = 0.25 is put at x = 1 with a quarter of its turn.
        back.position.Lerp(body->GetLastPosition(), end.position, t);
        mQuat from, to, q;
        body->GetLastOrientation().GetQuat(&from);
        end.basis.GetQuat(&to);
        q.Slerp(from, to, t);
        back.basis.SetQuat(q);
        // Done before the normal is looked for, because CollideForNormal uses the frame the body
        // has at that moment.
        body->SetLocalToWorld(back, true);

        eRayHit& hit = hits[i];
        mVec3 normal, point;
        if (hit.m_normal.LengthSquared() > 1e-10f)
        {
            // The hit's normal points from the other side towards the body; the local one points
            // from the body into the other side.
            normal.Scale(hit.m_normal, -1.0f);
            point = hit.m_point;
        }
        else if (CollideForNormal(body, hit, &normal, &point))
        {
            // The hit is completed in its own direction convention, since
            // GenerateContinuousContacts later reads the normal and point from it.
            hit.m_normal.Scale(normal, -1.0f);
            hit.m_point = point;
        }
        else
        {
            // Nothing to hold the body against: it keeps its end frame.
            body->SetLocalToWorld(end, true);
            continue;
        }

        // Moving into the contact: kept for the next step's solver.
        if (body->m_linearVelocity.Dot(normal) >= 0.0f)
        {
            // With a full list, or when the allocation fails, the body stays at its time of impact
            // and no contact is made for it.
            if (m_numContinuousHits >= kMaxContinuousHits)
                continue;
            eContinuousContactInfo* info = new (ePhysics::GetPool()) eContinuousContactInfo;
            if (!info)
                continue;
            const int surface = FirstSurface(body);
            // The hit is copied because the hits array ends with this call, while the info lives
            // on until the next check or removal.
            info->m_hit = hit;
            info->m_pBody = body;
            info->m_pOtherBody = HitBody(hit);
            info->m_ownSurface = surface >= 0 ? body->m_pModel->GetSurfaceProperty(surface) : eSurfacePropertyRef();
            info->m_ownMask = surface >= 0 ? body->m_pModel->GetCollisionMask(surface) : cHandleT<eCollisionMask>();
            info->m_otherSurface = hit.m_surface;
            info->m_otherMask = hit.m_collisionMask;
            info->m_pNext = m_pContinuousHits;
            m_pContinuousHits = info;
            ++m_numContinuousHits;
        }
        else
            body->SetLocalToWorld(end, true);
    }
}

// Turns the hits kept by CheckContinuousCollision into solver rows and contact reports. It must
// run before the solver works on its rows, and the hits stay in the list afterwards.
void eSimulatedController::GenerateContinuousContacts(eConstraintSolver* solver, float dt)
{
    for (eContinuousContactInfo* info = m_pContinuousHits; info; info = info->m_pNext)
    {
        eRigidBodyState* body = info->m_pBody;
        eRigidBodyState* other = info->m_pOtherBody;
        const eRayHit& hit = info->m_hit;
        if (!body)
            continue;
        const unsigned sub = hit.m_subShapeIndex > 0 ? static_cast<unsigned>(hit.m_subShapeIndex) : 0u;
        // A pair that may not collide adds nothing; the next hit is looked at.
        if (other)
        {
            eCollisionPair pair(body, other, 0u, sub);
            if (!pair.CanCollide())
                continue;
        }
        else
        {
            const eStaticModel* geom = HitStaticModel(hit);
            const eShape* mesh = geom ? static_cast<const eShape*>(geom->GetCollisionMeshShape()) : nullptr;
            if (!mesh)
                continue;
            eCollisionPair pair(body, 0u, geom, mesh, sub);
            if (!pair.CanCollide())
                continue;
        }

        mVec3 relative;
        relative.Sub(BodyVelocity(body, hit.m_point), BodyVelocity(other, hit.m_point));
        mVec3 into;
        into.Scale(hit.m_normal, -1.0f);
        const float vn = relative.Dot(into);
        const float speed = relative.Length();
        // The share of the speed that goes straight in: with relative velocity (3, 0, 4) and the
        // normal along z it is 4 / 5 = 0.8. Sides almost at rest to each other count as 1, which
        // also avoids dividing by zero.
        const float directness = speed <= 1e-5f ? 1.0f : mAbs(vn / speed);

        const eSurfacePropertyPair* properties =
            eSurfacePropertyTable::GetPairProperties(info->m_ownSurface, info->m_otherSurface, nullptr, nullptr);
        if (!properties)
            continue;
        const float bounce = ((body->m_flags & B::kFlagSimpleContacts) || (other && (other->m_flags & B::kFlagSimpleContacts)))
                                 ? 0.0f
                                 : 0.8f * properties->m_bounce;
        // A row that two destructible sides share gets the smaller of their limits; without such a
        // side it is unlimited.
        float limit = FLT_MAX;
        if (IsDestructible(body))
            limit = mMin(limit, MaxContactImpulse(body));
        if (IsDestructible(other))
            limit = mMin(limit, MaxContactImpulse(other));

        uint8_t sides = 0;
        // Bit 0x1 means that the body ignores the other side's mask, bit 0x2 that the other side
        // ignores the body's. With one bit the contact still goes to the solver, which is told the
        // bits; with both it is dropped. Static geometry has no body here and never sets 0x2.
        if (body->m_ignoreMask & MaskBits(info->m_otherMask))
            sides |= 0x1;
        if (other && (other->m_ignoreMask & MaskBits(info->m_ownMask)))
            sides |= 0x2;
        if (sides == 0x3)
            continue;

        const eSurfaceProperty* own = info->m_ownSurface.GetSubObject(0);
        const eSurfaceProperty* theirs = info->m_otherSurface.GetSubObject(0);
        const bool soft = (own && own->GetSurfaceFlag(eSurfaceProperty::kFlagSoft)) ||
                          (theirs && theirs->GetSurfaceFlag(eSurfaceProperty::kFlagSoft));
        eSolverRow* row = nullptr;
        // A soft side gets no row, so it does not stop the body, but the touch is still reported
        // below. The hit's normal is passed, pointing towards the body.
        if (!soft)
            row = solver->AddNonPenetrationConstraint(body, other, bounce, hit.m_normal, hit.m_point, hit.m_point, dt,
                                                      nullptr, sides, limit, true);

        if ((body->m_flags & B::kFlagReportContinuous))
            if (eSimulatedController* controller = Of(body))
            {
                // The row count is 1 even for a soft contact with a null row; ComputeImpulse tests
                // the pointer and the soft flag before it reads rows.
                ContactReport report{hit.m_point,
                                     into,
                                     vn,
                                     0.0f,
                                     directness,
                                     hit.m_pGeom,
                                     info->m_ownSurface,
                                     info->m_otherSurface,
                                     eCollisionMask::Resolve(info->m_ownMask),
                                     eCollisionMask::Resolve(info->m_otherMask),
                                     body,
                                     other,
                                     row,
                                     1,
                                     soft,
                                     sides};
                controller->AddContact(report);
            }
        if (other && (other->m_flags & B::kFlagReportContinuous))
            if (eSimulatedController* controller = Of(other))
            {
                // The same contact seen from the other body: normal, surfaces, masks and bodies
                // change places, and the two side bits are swapped, so 0x1 becomes 0x2. The
                // closing speed stays the same, because relative velocity and normal both change
                // sign.
                ContactReport report{hit.m_point,
                                     hit.m_normal,
                                     vn,
                                     0.0f,
                                     directness,
                                     body->m_pModel,
                                     info->m_otherSurface,
                                     info->m_ownSurface,
                                     eCollisionMask::Resolve(info->m_otherMask),
                                     eCollisionMask::Resolve(info->m_ownMask),
                                     other,
                                     body,
                                     row,
                                     1,
                                     soft,
                                     static_cast<uint8_t>(((sides & 0x1) << 1) | ((sides & 0x2) >> 1))};
                controller->AddContact(report);
            }
    }
}
