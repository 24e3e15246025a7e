// The contact side of a collision pair: the accumulators that carry
// impulses between steps, and the solver rows and reports made of a pair
// test's contacts.
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/geom/eStaticModel.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConsolidatedContact.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eContactAccumulator.h"
#include "engine/physics/eFrictionAccumulator.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eSurfaceProperty.h"

#include <cfloat>

namespace
{
using B = eRigidBodyState;

// At most nine groups are filled; the tenth slot is never used.
constexpr int kGroups = 10;
// Groups fill from slot 0 without gaps, so while fewer than nine are used the search in
// HandleContacts meets an empty slot.
constexpr int kMaxUsedGroups = 9;

template <class T>
void FreeList(T*& head)
{
    while (head)
    {
        // The link is read before the delete, since it lies in the freed object. The head ends up
        // null.
        T* next = head->m_pNext;
        delete head;
        head = next;
    }
}

// Unlinks and frees the members still marked stale, keeping the order of
// the others; returns how many remain.
template <class T>
uint16_t FreeStale(T*& head)
{
    uint16_t kept = 0;
    // Walking the address of each link removes the head and later members the same way. A list of
    // stale, used, stale ends as the single used member, and the result is 1.
    for (T** link = &head; *link;)
    {
        T* a = *link;
        if (a->m_flags & T::kFlagStale)
        {
            *link = a->m_pNext;
            delete a;
        }
        else
        {
            ++kept;
            link = &a->m_pNext;
        }
    }
    return kept;
}

template <class T>
void MarkStale(T* head)
{
    // Assigning the whole word also clears the used bit, so FindContactAccumulator and
    // FindFrictionAccumulator can return the member again in this step.
    for (T* a = head; a; a = a->m_pNext)
        a->m_flags = T::kFlagStale;
}

template <class T>
void MarkUsed(T* a)
{
    // Dropping the stale bit saves the member from the cleanup; setting the used bit keeps a
    // second contact from taking it.
    a->m_flags = static_cast<uint16_t>((a->m_flags & ~T::kFlagStale) | T::kFlagUsed);
}

// The controller's state record of a simulated body, or null.
eSimulatedState* StateOf(const eRigidBodyState* body)
{
    eSimulatedController* controller =
        body && (body->m_flags & B::kFlagSimulated) ? eSimulatedController::Of(body) : nullptr;
    return controller ? controller->GetState(body->m_stateIndex) : nullptr;
}

float MaxContactImpulse(const eRigidBodyState* body)
{
    const eDynamicModel* model = body->m_pModel;
    const auto* t = model ? static_cast<const eDynamicModelTemplate*>(model->GetTemplate()) : nullptr;
    // FLT_MAX, for a body without model or template, means no limit.
    return t ? t->m_maxContactImpulse : FLT_MAX;
}

mVec3 BodyVelocity(const eRigidBodyState* body, const mVec3& point)
{
    // A missing body or controller counts as standing still, which covers the static side.
    mVec3 v = mVec3::Zero();
    if (body && body->m_pController)
        body->m_pController->GetVelocity(body->m_stateIndex, point, &v);
    return v;
}
} // namespace

// Skipping used members lets several contacts share one feature: the first takes the first match,
// the second the next match or a new accumulator.
eContactAccumulator* eCollisionPair::FindContactAccumulator(const eContactFeature& feature) const
{
    for (eContactAccumulator* a = m_pContactAccumulators; a; a = a->m_pNext)
        if (a->m_feature == feature && !(a->m_flags & eContactAccumulator::kFlagUsed))
            return a;
    return nullptr;
}

eFrictionAccumulator* eCollisionPair::FindFrictionAccumulator(int key) const
{
    for (eFrictionAccumulator* a = m_pFrictionAccumulators; a; a = a->m_pNext)
        if (a->m_key == key && !(a->m_flags & eFrictionAccumulator::kFlagUsed))
            return a;
    return nullptr;
}

// On false the accumulator is not linked and still belongs to the caller, who must delete it. With
// 126 held one more fits; with 127 it is refused.
bool eCollisionPair::AddContactAccumulator(eContactAccumulator* accumulator)
{
    if (m_nContactAccumulators >= kMaxContactAccumulators)
        return false;
    accumulator->m_pNext = m_pContactAccumulators;
    m_pContactAccumulators = accumulator;
    ++m_nContactAccumulators;
    return true;
}

bool eCollisionPair::AddFrictionAccumulator(eFrictionAccumulator* accumulator)
{
    if (m_nFrictionAccumulators >= kMaxFrictionAccumulators)
        return false;
    accumulator->m_pNext = m_pFrictionAccumulators;
    m_pFrictionAccumulators = accumulator;
    ++m_nFrictionAccumulators;
    return true;
}

void eCollisionPair::RemoveContacts()
{
    FreeList(m_pContactAccumulators);
    FreeList(m_pFrictionAccumulators);
    m_nContactAccumulators = 0;
    m_nFrictionAccumulators = 0;
}

void eCollisionPair::MarkContactsStale()
{
    MarkStale(m_pContactAccumulators);
    MarkStale(m_pFrictionAccumulators);
}

// Has to run after HandleContacts: directly after MarkContactsStale it would free everything. The
// counts are set from what remains, so they match the lists again.
void eCollisionPair::CleanupContactAccumulators()
{
    m_nContactAccumulators = FreeStale(m_pContactAccumulators);
    m_nFrictionAccumulators = FreeStale(m_pFrictionAccumulators);
}

void eCollisionPair::GetSurfaceVelocities(const mVec3& normal, const eSurfaceProperty* a, const eSurfaceProperty* b,
                                          mVec3* va, mVec3* vb) const
{
    *va = mVec3::Zero();
    *vb = mVec3::Zero();
    if (a)
        a->GetSurfaceVelocity(normal, m_pBodyA->GetOrientation(), va);
    if (b)
    {
        // Each surface gets the normal as seen from its own side, hence the reversal for B. A
        // static geom is given the identity orientation.
        mVec3 reversed;
        reversed.Scale(normal, -1.0f);
        b->GetSurfaceVelocity(reversed, m_pBodyB ? m_pBodyB->GetOrientation() : mBasis::Identity(), vb);
    }
}

// Looks up both surfaces, gathers the contacts into groups of like normals, adds solver rows
// unless the pair is soft, and reports each group. The index selects side B's tri-list and also
// keys the friction accumulator, so each tri-list of a whole mesh has its own. Returning false
// makes the test count as no contact, with no rows or reports made.
bool eCollisionPair::HandleContacts(const eCollisionContactInfo& contacts, eConstraintSolver* solver, float dt,
                                    int index)
{
    const int n = contacts.GetNumContacts();
    if (n == 0)
        return false;
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    const eSurfacePropertyRef surfaceA = GetBodyASurface();
    const eSurfacePropertyRef surfaceB = GetBodyBSurface(index);
    const eCollisionMask* maskA = GetBodyAMask();
    const eCollisionMask* maskB = GetBodyBMask(index);
    if (!maskA || !maskB)
        return false;
    // Bit 0x1 means A ignores B's surface, bit 0x2 the reverse. An ignore mask of 0x4 on A against
    // B's bits 0x6 sets 0x1. When both are set neither body would respond, so the contact is
    // refused; with one set the bits travel with the rows and reports.
    uint8_t ignoreSides = 0;
    if (a->m_ignoreMask & maskB->GetBits())
        ignoreSides |= 0x1;
    if (b && (b->m_ignoreMask & maskA->GetBits()))
        ignoreSides |= 0x2;
    if (ignoreSides == 0x3)
        return false;
    const eSurfacePropertyPair* properties = eSurfacePropertyTable::GetPairProperties(surfaceA, surfaceB, nullptr,
                                                                                      nullptr);
    if (!properties)
        return false;

    // Group by normal; a contact that would need a tenth group is dropped.
    eConsolidatedContact groups[kGroups];
    for (eConsolidatedContact& g : groups)
        g.Clear();
    int used = 0;
    int current = 0;
    float maxDepth = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const eCollisionContact& c = contacts.GetContact(i);
        // Taken before grouping, so a contact that finds no group still counts towards the depth.
        maxDepth = mMax(maxDepth, c.depth);
        // The group of the previous contact is tried first, so a run of equal normals needs no
        // search.
        if (!groups[current].CheckNormal(c.normal))
        {
            if (used >= kMaxUsedGroups)
                continue;
            int g = 0;
            // Stops at a matching group or at the first empty slot, which then becomes a new
            // group.
            while (groups[g].m_nMembers != 0 && !groups[g].CheckNormal(c.normal))
                ++g;
            if (groups[g].m_nMembers == 0)
                ++used;
            groups[g].m_ignoreSides = ignoreSides;
            current = g;
        }
        // The contact's index is stored with the group, because the rows below go back to the
        // single contacts for their features and points.
        groups[current].AddContact(c.normal, c.pointA, c.pointB, c.depth, i);
    }
    for (int g = 0; g < used; ++g)
        groups[g].Finalize();

    // A soft pair gets no rows and refreshes no accumulators, so any it held are freed by the
    // cleanup in Collide.
    if (!(m_flags & kFlagSoft))
    {
        for (const eRigidBodyState* body : {static_cast<const eRigidBodyState*>(a), static_cast<const eRigidBodyState*>(b)})
            if (eSimulatedState* state = StateOf(body))
                state->m_penetrationDepth = maxDepth;

        float limit = FLT_MAX;
        if (a->m_flags & B::kFlagLimitContactImpulse)
            limit = mMin(limit, MaxContactImpulse(a));
        if (b && (b->m_flags & B::kFlagLimitContactImpulse))
            limit = mMin(limit, MaxContactImpulse(b));
        // The lower limit of the two bodies is shared among the contacts: limits of 100 and 60
        // with 4 contacts give 15 for each row. The early return above guarantees that n is not
        // zero.
        limit /= static_cast<float>(n);

        // One flagged body is enough. Such a pair gets one row per group without bounce, stored
        // impulse or friction.
        const bool simplified = (a->m_flags & B::kFlagSimpleContacts) || (b && (b->m_flags & B::kFlagSimpleContacts));
        cMemPool* pool = ePhysics::GetPool();
        mVec3 normal;
        if (!simplified)
        {
            for (int g = 0; g < used; ++g)
            {
                eConsolidatedContact& group = groups[g];
                for (int m = 0; m < group.m_nMembers; ++m)
                {
                    const eCollisionContact& c = contacts.GetContact(group.m_members[m]);
                    eContactAccumulator* acc = FindContactAccumulator(c.feature);
                    // Without an accumulator, because allocation failed or the list is full, the
                    // contact still gets its row but no stored impulse.
                    if (acc)
                        MarkUsed(acc);
                    else if ((acc = new (pool) eContactAccumulator(c.feature)))
                    {
                        acc->m_flags = eContactAccumulator::kFlagUsed;
                        if (!AddContactAccumulator(acc))
                        {
                            // The refused accumulator is in no list, so nothing else would free
                            // it.
                            delete acc;
                            acc = nullptr;
                        }
                    }
                    normal.Scale(c.normal, -1.0f);
                    // The row receives the address of the accumulator's impulse. The used mark set
                    // above keeps the cleanup from freeing it while a row may still refer to it.
                    eSolverRow* row = solver->AddNonPenetrationConstraint(
                        a, b, properties->m_bounce, normal, c.pointA, c.pointB, dt, acc ? &acc->m_impulse : nullptr,
                        group.m_ignoreSides, limit, false);
                    // Rows the solver has no room for are left out, so the
                    // group's rows stay one run from its first.
                    if (!row)
                        continue;
                    // Friction rows and reports reach the group's rows through this first one; a
                    // group that never gets one has no friction.
                    if (!group.m_pFirstRow)
                        group.m_pFirstRow = row;
                    ++group.m_nRows;
                }
            }
        }
        for (int g = 0; g < used; ++g)
        {
            eConsolidatedContact& group = groups[g];
            normal.Scale(group.m_normal, -1.0f);
            if (simplified)
            {
                group.m_pFirstRow = solver->AddNonPenetrationConstraint(a, b, 0.0f, normal, group.m_pointA,
                                                                        group.m_pointB, dt, nullptr,
                                                                        group.m_ignoreSides, limit, false);
                group.m_nRows = group.m_pFirstRow ? 1 : 0;
            }
            // Added for every group, also for those without a normal row, and driven by the
            // group's depth.
            solver->AddUnembedConstraint(a, b, normal, group.m_pointA, group.m_pointB, dt, group.m_depth,
                                         group.m_ignoreSides, false, true, -1.0f);
        }
        if (properties->m_friction > 0.0f && !simplified)
            AddFrictionRows(contacts, groups, used, properties, surfaceA, surfaceB, solver, index);
    }
    ReportContacts(groups, used, surfaceA, surfaceB, maskA, maskB, nullptr, 0);
    return true;
}

void eCollisionPair::AddFrictionRows(const eCollisionContactInfo& contacts, eConsolidatedContact* groups, int used,
                                     const eSurfacePropertyPair* properties, const eSurfacePropertyRef& surfaceA,
                                     const eSurfacePropertyRef& surfaceB, eConstraintSolver* solver, int index)
{
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    const float minRadius = properties->m_frictionFloor;
    const eSurfaceProperty* propertyA = surfaceA.GetSubObject(0);
    const eSurfaceProperty* propertyB = surfaceB.GetSubObject(0);
    float rollA = 0.0f;
    float rollB = 0.0f;
    const bool rolling = a->m_pShape->NeedsRollingFriction(&rollA) || (b && b->m_pShape->NeedsRollingFriction(&rollB));
    // At most one group takes a stored accumulator and at most one gets a new one. With one stored
    // and three groups, the first takes it, the second gets a new one and the third passes null
    // impulses.
    bool lookUp = true;
    bool created = false;
    for (int g = 0; g < used; ++g)
    {
        eConsolidatedContact& group = groups[g];
        // The friction rows refer to the group's first normal row, so a group without one is
        // skipped.
        if (!group.m_pFirstRow)
            continue;
        eFrictionAccumulator* acc = nullptr;
        if (lookUp && (acc = FindFrictionAccumulator(index)))
        {
            lookUp = false;
            MarkUsed(acc);
        }
        if (!acc && !created)
        {
            created = true;
            if ((acc = new (ePhysics::GetPool()) eFrictionAccumulator(index)))
            {
                acc->m_flags = eFrictionAccumulator::kFlagUsed;
                if (!AddFrictionAccumulator(acc))
                {
                    delete acc;
                    acc = nullptr;
                }
            }
        }

        float spread = 0.0f;
        for (int m = 0; m < group.m_nMembers; ++m)
        {
            mVec3 d;
            d.Sub(contacts.GetContact(group.m_members[m]).pointA, group.m_pointA);
            spread += d.Length();
        }
        // Mean distance of the members from the group's point, with a floor. Distances of 0.2 and
        // 0.4 give 0.3; a floor of 0.5 would raise that to 0.5. A used group has at least one
        // member, so the division holds.
        const float radius = mMax(spread / static_cast<float>(group.m_nMembers), minRadius);

        mVec3 va, vb;
        GetSurfaceVelocities(group.m_normal, propertyA, propertyB, &va, &vb);
        const uint16_t flags = group.m_ignoreSides;
        if (rolling)
        {
            mVec3 com, arm;
            a->GetCenterOfMass(&com);
            arm.Sub(group.m_pointA, com);
            // Distance from the centre of mass to the contact along the normal, summed over both
            // bodies. A ball of radius 0.5 resting on static ground gives 0.5.
            float lever = mAbs(arm.Dot(group.m_normal));
            if (b)
            {
                b->GetCenterOfMass(&com);
                arm.Sub(group.m_pointB, com);
                lever += mAbs(arm.Dot(group.m_normal));
            }
            mVec3 axis;
            // Two members roll about the line through their own points.
            if (group.m_nMembers == 2)
                axis.Sub(contacts.GetContact(group.m_members[0]).pointA,
                         contacts.GetContact(group.m_members[1]).pointA);
            else
            {
                // Otherwise the axis is that of the relative spin; against a static geom that is
                // A's own spin.
                axis = a->m_angularVelocity;
                if (b)
                    axis.Sub(b->m_angularVelocity);
            }
            // Without relative spin, or with two members at one point, there is no axis to roll
            // about, so no rolling row is added.
            if (axis.Normalize() != 0.0f)
            {
                mVec3 direction;
                direction.Cross(axis, group.m_normal);
                solver->AddRollingFrictionConstraint(
                    a, b, va, vb, properties, direction, group.m_pointA, group.m_pointB,
                    acc ? &acc->m_impulses[eFrictionAccumulator::kRollingImpulse] : nullptr, flags,
                    mMax(lever, minRadius), group.m_pFirstRow, static_cast<uint16_t>(group.m_nMembers));
            }
        }
        mVec3 normal;
        normal.Scale(group.m_normal, -1.0f);
        if (acc)
        {
            mVec3 tangent, binormal;
            eConstraintSolver::GetFrictionDirections(a, b, va, vb, normal, group.m_pointA, group.m_pointB, &tangent,
                                                     &binormal);
            // Hands the accumulator this step's friction directions before its impulses go to the
            // friction rows, since the directions can change from step to step.
            acc->Reorient(tangent, binormal);
        }
        solver->AddFrictionConstraint(a, b, va, vb, properties, normal, group.m_pointA, group.m_pointB,
                                      acc ? acc->m_impulses : nullptr, flags, radius, group.m_pFirstRow,
                                      static_cast<uint16_t>(group.m_nMembers));
    }
}

// Reports go out for soft pairs too, then with a null first row and a row count that no solver
// call has raised. The record is filled from A's side and turned round for B.
void eCollisionPair::ReportContacts(const eConsolidatedContact* groups, int count, const eSurfacePropertyRef& surfaceA,
                                    const eSurfacePropertyRef& surfaceB, const eCollisionMask* maskA,
                                    const eCollisionMask* maskB, eSolverRow*, int) const
{
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    const bool soft = (m_flags & kFlagSoft) != 0;
    const eGeom* geomB = b ? static_cast<const eGeom*>(b->m_pModel) : m_pStaticGeom;
    for (int g = 0; g < count; ++g)
    {
        const eConsolidatedContact& group = groups[g];
        mVec3 point;
        point.Add(group.m_pointA, group.m_pointB);
        point.Scale(0.5f);
        mVec3 relative;
        relative.Sub(BodyVelocity(a, point), BodyVelocity(b, point));
        const float speed = relative.Length();
        const float closing = relative.Dot(group.m_normal);
        // How directly the bodies meet: 1 is head-on, 0 is sliding past. A relative velocity of
        // (3, 4, 0) and normal (0, 1, 0) give speed 5, closing 4 and cosine 0.8. Almost no motion
        // counts as 1, which also avoids dividing by zero.
        const float cosine = speed <= 1e-5f ? 1.0f : mAbs(closing / speed);
        eSimulatedController::ContactReport report{point,    group.m_normal, closing, group.m_depth,
                                                   cosine,   geomB,          surfaceA, surfaceB,
                                                   maskA,    maskB,          a,        b,
                                                   group.m_pFirstRow, group.m_nRows, soft, group.m_ignoreSides};
        if (eSimulatedController* ca = (a->m_flags & B::kFlagSimulated) ? eSimulatedController::Of(a) : nullptr)
            ca->AddContact(report);
        eSimulatedController* cb = b && (b->m_flags & B::kFlagSimulated) ? eSimulatedController::Of(b) : nullptr;
        if (cb)
        {
            // Closing speed needs no change: swapping the bodies negates both the relative
            // velocity and the normal, so their product stays the same. Point, depth and cosine do
            // not depend on the side either.
            report.normal.Scale(group.m_normal, -1.0f);
            report.otherGeom = a->m_pModel;
            report.ownSurface = surfaceB;
            report.otherSurface = surfaceA;
            report.ownMask = maskB;
            report.otherMask = maskA;
            report.ownBody = b;
            report.otherBody = a;
            // Exchanges the two bits so that 0x1 again means the receiving body ignores the other:
            // 0x1 becomes 0x2, and 0x2 becomes 0x1.
            report.ignoreSides = static_cast<uint8_t>(((group.m_ignoreSides & 0x1) << 1) | ((group.m_ignoreSides & 0x2) >> 1));
            cb->AddContact(report);
        }
    }
}
