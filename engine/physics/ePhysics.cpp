/*
 * Owns the physics pool and the single world in it, and advances that world in equal sub-steps.
 * Controllers sit in an awake or a sleeping ring; each step walks the awake one several times,
 * gathers rows in one solver, solves them and then moves the bodies. Contact events and wake boxes
 * wait in bounded arrays, the boxes being used up early in each step. A step ends by putting whole
 * groups of touching controllers to sleep. Initialize has to come first, since the world, its
 * broadphase and its solver all live in the pool.
 */
#include "engine/physics/ePhysics.h"

#include "core/cRing.h"
#include "engine/config/eConfigBase.h"
#include "engine/controller/eSimBipedContact.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionCullBins.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConstraintIsland.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/render/eEngineInit.h"

#include <cstdint>

cDynamicMemPool ePhysics::s_physicsPool("Physics", 0, cMemAllocator::kLocking);
ePhysics* ePhysics::s_pPhysics = nullptr;
uint16_t ePhysics::s_nPhysicsFrame = 0;

namespace
{
using ControllerRing = cRing<eSimulatedController, &eSimulatedController::m_pNext, &eSimulatedController::m_pPrev>;

// The values are 64 bits wide so that multiplying a count by an element size, and adding up the
// products, does not wrap before the range checks see the result.
struct Capacities
{
    int64_t base, rows, bodies, islands;
};

Capacities GetCapacities(const eConfigBase* config)
{
    // Without a configuration the built-in defaults apply. GetPoolRequest and the constructor both
    // come through here, so the pool is sized from the same numbers the solver's arrays are.
    if (!config)
        return {ePhysics::kDefaultPoolBaseSize, ePhysics::kDefaultMaxRows, ePhysics::kDefaultMaxBodies,
                ePhysics::kDefaultMaxIslands};
    return {config->m_nPhysicsMemPoolBaseSize, config->m_nMaxSolverRows, config->m_nMaxSolverBodies,
            config->m_nMaxSolverIslands};
}

void* PoolMalloc(int64_t size)
{
    // A size of 0 or less, or one above INT32_MAX, gives null before the narrowing cast can change
    // it. Blocks are aligned to 16 bytes.
    return size > 0 && size <= INT32_MAX ? ePhysics::s_physicsPool.GetAllocator()->Malloc(
                                               static_cast<unsigned>(size), 16, nullptr, 0)
                                         : nullptr;
}

// The solver with its three arrays, or null when the pool cannot hold them.
eConstraintSolver* MakeSolver(const Capacities& c)
{
    // A capacity of 0 is refused here although GetPoolRequest accepts it, so such a configuration
    // gets its pool but no solver, and Initialize then fails.
    if (c.rows <= 0 || c.bodies <= 0 || c.islands <= 0)
        return nullptr;
    void* rows = PoolMalloc(c.rows * static_cast<int64_t>(sizeof(eSolverRow)));
    void* records = PoolMalloc(c.bodies * static_cast<int64_t>(sizeof(eRigidBodySolverData)));
    void* islands = PoolMalloc(c.islands * static_cast<int64_t>(sizeof(eConstraintIsland)));
    void* solver = PoolMalloc(sizeof(eConstraintSolver));
    // All four blocks are requested before the check, so one failure is handled in one place:
    // those that were obtained go back to the pool, and Free passes over the null ones.
    if (!rows || !records || !islands || !solver)
    {
        for (void* p : {rows, records, islands, solver})
            ePhysics::eAllocator::Free(p);
        return nullptr;
    }
    return new (solver) eConstraintSolver(static_cast<eSolverRow*>(rows), static_cast<int>(c.rows),
                                          static_cast<eRigidBodySolverData*>(records), static_cast<int>(c.bodies),
                                          static_cast<eConstraintIsland*>(islands), static_cast<int>(c.islands));
}

// The world allocated in the pool and torn down into it.
void DestroyWorld(ePhysics* world)
{
    // The world was built with placement new, so its destructor is called by hand before its block
    // is returned.
    world->~ePhysics();
    cMemPool::FreePtr(world);
}
} // namespace

void* ePhysics::eAllocator::Malloc(unsigned size, int alignment)
{
    return s_physicsPool.GetAllocator()->Malloc(size, alignment, nullptr, 0);
}

void ePhysics::eAllocator::Free(void* p)
{
    if (p)
        cMemPool::FreePtr(p);
}

// The bytes to reserve: the base size plus the solver's three arrays, or -1 for a negative
// capacity. The world, the broadphase and the solver object are not counted separately and so have
// to fit in the base part.
int64_t ePhysics::GetPoolRequest(const eConfigBase* config)
{
    const Capacities c = GetCapacities(config);
    if (c.base < 0 || c.rows < 0 || c.bodies < 0 || c.islands < 0)
        return -1;
    return c.base + c.rows * static_cast<int64_t>(sizeof(eSolverRow)) +
           c.bodies * static_cast<int64_t>(sizeof(eRigidBodySolverData)) +
           c.islands * static_cast<int64_t>(sizeof(eConstraintIsland));
}

// Either member may end up null when the pool is short. The constructor does not report that;
// Initialize checks both members and tears the world down.
ePhysics::ePhysics()
{
    m_pBroadphase = cPoolNew<eBroadphase>(&s_physicsPool);
    m_pSolver = MakeSolver(GetCapacities(eConfigBase::s_pInstance));
    s_pPhysics = this;
}

ePhysics::~ePhysics()
{
    if (m_pBroadphase)
    {
        m_pBroadphase->~eBroadphase();
        cMemPool::FreePtr(m_pBroadphase);
    }
    if (m_pSolver)
    {
        m_pSolver->~eConstraintSolver();
        cMemPool::FreePtr(m_pSolver);
    }
    // Only the current world clears the global pointer, so destroying another instance leaves it
    // alone.
    if (s_pPhysics == this)
        s_pPhysics = nullptr;
}

bool ePhysics::Initialize()
{
    const int64_t request = GetPoolRequest(eConfigBase::s_pInstance);
    // The allocator takes an unsigned size, so a request past UINT32_MAX is refused instead of
    // being cut to its low bits. The same test catches the -1 of a negative capacity.
    if (request <= 0 || request > UINT32_MAX)
        return false;
    cMemAllocator* allocator = s_physicsPool.GetAllocator();
    allocator->AllocPoolMemory(static_cast<unsigned>(request), nullptr);
    // A null start means the pool got no memory, and then nothing is allocated from it.
    void* memory = allocator->GetStart() ? PoolMalloc(sizeof(ePhysics)) : nullptr;
    ePhysics* world = memory ? new (memory) ePhysics : nullptr;
    // Success needs the world and both its parts. Otherwise whatever was built is destroyed first
    // and the pool memory released after it, because the objects lie inside that memory.
    if (!world || !world->m_pBroadphase || !world->m_pSolver)
    {
        if (world)
            DestroyWorld(world);
        s_pPhysics = nullptr;
        allocator->FreePoolMemory();
        return false;
    }
    return true;
}

void ePhysics::Uninitialize()
{
    // The world goes before the pool memory, since its destructor still frees blocks into the
    // pool.
    if (s_pPhysics)
        DestroyWorld(s_pPhysics);
    s_pPhysics = nullptr;
    s_physicsPool.GetAllocator()->FreePoolMemory();
}

void ePhysics::AddToUpdateList(eSimulatedController* controller)
{
    if (!m_enabled)
        return;
    // The sleep state is read once, and the choice of ring is recorded in the controller with
    // SetInSleepList. RemoveFromUpdateList relies on that record.
    const bool sleeping = controller->IsSleeping();
    ControllerRing::Append(sleeping ? m_pSleepingRing : m_pAwakeRing, controller);
    controller->SetInUpdateList(true);
    controller->SetInSleepList(sleeping);
}

void ePhysics::RemoveFromUpdateList(eSimulatedController* controller)
{
    if (!m_enabled)
        return;
    // The ring is picked by the recorded list flag and not by IsSleeping, because the controller
    // has to be unlinked from the ring it was appended to, even if its sleep state differs by now.
    ControllerRing::Unlink(controller->IsInSleepList() ? m_pSleepingRing : m_pAwakeRing, controller);
    controller->SetInUpdateList(false);
}

// One walk of the awake ring: the head, then along the previous-links (the
// newest member first) until the walk comes back to the current head. The
// next member is taken before the call, so a controller that leaves the
// ring in its hook does not lead the walk astray.
template <class F>
void ePhysics::ForEachAwake(F f)
{
    eSimulatedController* c = m_pAwakeRing;
    while (c)
    {
        eSimulatedController* next = c->m_pPrev;
        f(c);
        // The head is read again after each call because a hook may change it. An emptied ring
        // ends the walk, as does a next member that has become the head.
        if (!next || next == m_pAwakeRing || !m_pAwakeRing)
            break;
        c = next;
    }
}

void ePhysics::Update(cTimeValue frameTime)
{
    // With no awake controller the step still runs while the broadphase has active pairs. The
    // check on m_nSubSteps also keeps the division below from dividing by 0.
    if (!m_enabled || !m_pSolver || (!m_pAwakeRing && !m_pBroadphase->GetActivePairs()) || m_nSubSteps <= 0)
        return;
    // Ticks become seconds and are shared equally among the sub-steps: a frame of 1/30 s with 2
    // sub-steps gives a dt of 1/60 s.
    const float dt = kSecondsPerTick * static_cast<float>(static_cast<int>(frameTime)) /
                     static_cast<float>(m_nSubSteps);
    for (int i = 0; i < m_nSubSteps; ++i)
    {
        // The counter has 16 bits: after 65535 the increment yields 0, which is replaced by 1, so
        // no step ever carries the number 0.
        if (++s_nPhysicsFrame == 0)
            s_nPhysicsFrame = 1;
        Step(dt);
    }
    ReduceSleepingCullVolumes();
}

// One sub-step. The order matters: contacts are gathered first, velocities then take up the
// forces, constraints are added from those velocities, and positions move only after the solve.
// Each stage finishes for the whole awake ring before the next begins, so no controller works with
// a neighbour that is a stage ahead.
void ePhysics::Step(float dt)
{
    eConstraintSolver* solver = m_pSolver;
    // Rows left from the previous sub-step must go before the contact stages below add new ones.
    solver->Clear();
    ForEachAwake([&](eSimulatedController* c) { c->PrePhysicsStep(dt); });
    // Waking comes before contact generation, so a controller that joins the awake ring here takes
    // part in the remaining stages of this same step.
    HandleWakeBoxes();
    ForEachAwake([&](eSimulatedController* c) {
        c->GenerateContinuousContacts(solver, dt);
        c->RemoveContinuousHits(nullptr);
    });
    if (eCollisionPair* head = m_pBroadphase->GetActivePairs())
    {
        eCollisionPair* pair = head;
        do
        {
            // The next pair is taken before Collide, and the loop compares with the head as it is
            // now, not with the one it started from.
            eCollisionPair* next = pair->m_pRingNext;
            if (!pair->IsDisjoint())
                pair->Collide(s_nPhysicsFrame, solver, dt);
            pair = next;
        } while (pair && pair != m_pBroadphase->GetActivePairs());
    }
    ForEachAwake([&](eSimulatedController* c) {
        if (c->NeedsExtraContacts())
            c->GenerateExtraContacts(dt);
    });
    ForEachAwake([&](eSimulatedController* c) {
        // Forces and gravity go into the velocities before AddConstraints, so the solver can
        // counter what they add in this step.
        c->AddExternalForces(dt, m_gravity);
        c->IntegrateVelocity(dt);
    });
    ForEachAwake([&](eSimulatedController* c) {
        if (c->NeedsPreSolvePostSolve())
            c->UpdatePreSolve(dt);
    });
    ForEachAwake([&](eSimulatedController* c) { c->AddConstraints(solver, dt); });
    solver->Solve(m_nVelocityPasses, m_nCorrectionPasses);
    ForEachAwake([&](eSimulatedController* c) {
        if (c->NeedsPreSolvePostSolve())
            c->UpdatePostSolve(dt);
    });
    ForEachAwake([&](eSimulatedController* c) { c->AnalyzeReportedContacts(dt); });
    ForEachAwake([&](eSimulatedController* c) {
        c->ClearExternalForces();
        // The transforms are integrated from the solved velocities, and the continuous collision
        // check that follows therefore sees the new placement.
        c->IntegrateLocalToWorld(dt);
    });
    ForEachAwake([&](eSimulatedController* c) { c->CheckContinuousCollision(dt); });
    CheckForSleeping(dt);
}

// Queues an event and returns whether it found a slot. When the array is full, a start or end
// event may replace one of another type, since losing it would leave a listener with an unmatched
// start or end; any other event is dropped.
bool ePhysics::AddContactEvent(eContactEvent::eContactEventType type, const eGeom* geom, eSimulatedContact& contact)
{
    if (!m_enabled)
        return false;
    const auto isStartOrEnd = [](int t) { return t == eContactEvent::kTypeStarted || t == eContactEvent::kTypeEnded; };
    int slot = -1;
    if (m_nContactEvents < kMaxContactEvents)
        slot = m_nContactEvents++;
    else if (isStartOrEnd(type))
    {
        // The search runs from the back, so the latest replaceable event is given up. An array
        // full of starts and ends leaves slot at -1.
        for (int i = kMaxContactEvents - 1; i >= 0 && slot < 0; --i)
            if (!isStartOrEnd(m_contactEvents[i].m_type))
                slot = i;
    }
    if (slot < 0)
        return false;
    // The contact is marked only once a slot is certain, so a dropped event does not count as
    // reported. A touch stands for both a start and an end and sets both flags.
    if (type == eContactEvent::kTypeStarted || type == eContactEvent::kTypeTouched)
        contact.m_flags |= eSimulatedContact::kFlagStartReported;
    if (type == eContactEvent::kTypeEnded || type == eContactEvent::kTypeTouched)
        contact.m_flags |= eSimulatedContact::kFlagEndReported;
    m_contactEvents[slot].Set(type, geom, contact);
    return true;
}

// Returns the index of the new event, or -1 when physics is disabled or the array is full. Unlike
// AddContactEvent, it never replaces an event.
int ePhysics::AddBipedContactEvent(const eGeom* geom, const eSimBipedContact& contact)
{
    if (!m_enabled || m_nContactEvents >= kMaxContactEvents)
        return -1;
    const int index = m_nContactEvents++;
    eContactEvent& e = m_contactEvents[index];
    e.m_type = eContactEvent::kTypeCharacter;
    e.m_kind = eContactEvent::kKindResting;
    e.m_ownSurface = contact.m_ownSurface;
    e.m_otherSurface = contact.m_otherSurface;
    e.m_pGeom = geom;
    e.m_pOtherGeom = contact.m_pOtherGeom;
    e.m_position = contact.m_point;
    e.m_normal = contact.m_normal;
    // A character event carries no impulse data; the fields are zeroed because the slot may still
    // hold an earlier event's values.
    e.m_magnitude = e.m_impulse = e.m_relativeImpulse = e.m_cosine = 0.0f;
    e.m_flags = contact.CheckFlags(eSimBipedContact::kFlagGround) ? eContactEvent::kFlagCharacter : 0;
    return index;
}

// Voids repeated events and keeps the last of each group. Events at 0, 3 and 5 with the same type,
// kind, geoms and surfaces leave only 5: 0 is voided on meeting 3, and 3 on meeting 5. Voided
// events stay in the array, so indices already handed out remain valid.
void ePhysics::FilterContactEvents()
{
    if (!m_enabled)
        return;
    for (int i = 0; i < m_nContactEvents; ++i)
    {
        eContactEvent& e = m_contactEvents[i];
        // Start and end events take part only when their kind is impact or soft; otherwise each
        // one is kept, even if another looks the same.
        const bool filtered = e.m_type == eContactEvent::kTypeContinuing ||
                              e.m_type == eContactEvent::kTypeCharacter || e.m_kind == eContactEvent::kKindImpact ||
                              e.m_kind == eContactEvent::kKindSoft;
        if (!filtered)
            continue;
        for (int j = i + 1; j < m_nContactEvents; ++j)
        {
            const eContactEvent& o = m_contactEvents[j];
            if (o.m_type == e.m_type && o.m_kind == e.m_kind && o.m_pGeom == e.m_pGeom &&
                o.m_pOtherGeom == e.m_pOtherGeom && o.m_ownSurface == e.m_ownSurface &&
                o.m_otherSurface == e.m_otherSurface)
            {
                e.m_type = eContactEvent::kTypeVoid;
                break;
            }
        }
    }
}

// Has to run while the geom still exists, as its address is what everything is matched by.
// Controllers in both rings are told, queued events are flagged, and the broadphase drops the
// geom's pairs.
void ePhysics::InvalidateCacheEntries(eGeom* geom)
{
    if (!m_enabled || !geom)
        return;
    for (eSimulatedController* head : {m_pAwakeRing, m_pSleepingRing})
    {
        eSimulatedController* c = head;
        while (c)
        {
            c->InvalidateCacheEntries(geom);
            c = c->m_pPrev == head ? nullptr : c->m_pPrev;
        }
    }
    for (int i = 0; i < m_nContactEvents; ++i)
    {
        eContactEvent& e = m_contactEvents[i];
        // The event stays queued with its pointer unchanged; the flag tells readers that the
        // pointer must no longer be followed. Both sides are tested separately, as either may be
        // the geom.
        if (e.m_pGeom == geom)
            e.m_flags |= eContactEvent::kFlagGeomRemoved;
        if (e.m_pOtherGeom == geom)
            e.m_flags |= eContactEvent::kFlagOtherGeomRemoved;
    }
    m_pBroadphase->RemoveGeomPairs(geom);
}

namespace
{
float Volume(const mBox& b)
{
    return (b.max.x - b.min.x) * (b.max.y - b.min.y) * (b.max.z - b.min.z);
}

mBox Union(const mBox& a, const mBox& b)
{
    mBox u = a;
    u.Extend(b);
    return u;
}

// Inside or on all six faces.
bool Inside(const mBox& inner, const mBox& outer)
{
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

float IntersectionVolume(const mBox& a, const mBox& b)
{
    const float x = mMin(a.max.x, b.max.x) - mMax(a.min.x, b.min.x);
    const float y = mMin(a.max.y, b.max.y) - mMax(a.min.y, b.min.y);
    const float z = mMin(a.max.z, b.max.z) - mMax(a.min.z, b.min.z);
    // Boxes apart on one axis give a negative extent there, and two negative extents would
    // multiply to a positive volume, so all three must be above 0. Boxes that merely share a face
    // give 0.
    return x > 0.0f && y > 0.0f && z > 0.0f ? x * y * z : 0.0f;
}

// The body of a collider result of a cull, null past the model's colliders.
eRigidBodyState* ColliderBody(const eCollisionInfo& info)
{
    // The cast requires the geom of the result to be a dynamic model, so callers pass only results
    // from the dynamic bin.
    const eDynamicModel* model = static_cast<const eDynamicModel*>(info.geom);
    if (!model || info.colliderIndex >= model->GetNumColliderStates())
        return nullptr;
    return &model->GetColliderState()[info.colliderIndex];
}

// Ring walks that tolerate nothing leaving the ring during the walk.
template <class F>
void ForEachInRing(eSimulatedController* head, F f)
{
    for (eSimulatedController* c = head; c;)
    {
        eSimulatedController* next = c->m_pPrev;
        f(c);
        c = next == head ? nullptr : next;
    }
}
} // namespace

// Queues a region whose sleeping bodies are to be woken. To keep the queue short, the box is
// dropped if a queued one covers it, merged into a queued one if little space is wasted, and
// otherwise given a slot of its own.
void ePhysics::AddWakeBox(const mBox& box, bool forced)
{
    if (!m_enabled || m_nWakeBoxSuppression > 0 || box.IsEmpty())
        return;
    const float v = Volume(box);
    int freeSlot = -1;
    int bestRatio = -1;
    int bestExtra = -1;
    float minRatio = 0.0f;
    float minExtra = 0.0f;
    // Boxes up to the one being handled are passed over: their cull has already been set up, so
    // growing them now would wake nothing more. Outside HandleWakeBoxes the index is -1 and the
    // scan starts at 0.
    for (int j = m_nWakeBoxBeingHandled + 1; j < m_nWakeBoxes; ++j)
    {
        const eWakeBox& queued = m_wakeBoxes[j];
        if (!(queued.flags & eWakeBox::kFlagInUse))
        {
            freeSlot = j;
            continue;
        }
        // A forced box may not join an unforced one, as it would lose its power to wake
        // kFlagForcedWakeOnly bodies. An unforced box may join a forced one.
        if (forced && !(queued.flags & eWakeBox::kFlagForced))
            continue;
        if (Inside(box, queued.box))
            return;
        const float vj = Volume(queued.box);
        // The part of the joint box that neither box covers. Two unit cubes with a gap of 1 along
        // x have a joint box of 3, so 0 + (3 - 1) - 1 = 1 is wasted; shifted by only 0.5 they give
        // 0.5 + (1.5 - 1) - 1 = 0.
        const float extra = IntersectionVolume(box, queued.box) + (Volume(Union(box, queued.box)) - v) - vj;
        const float larger = mMax(v, vj);
        // When both boxes are practically flat the ratio would divide by about 0. The largest
        // float stands in, so such a pair is not merged on account of its ratio.
        const float ratio = mAbs(larger) <= 1e-5f ? 3.4028235e38f : extra / larger;
        if (bestRatio < 0 || ratio < minRatio)
        {
            bestRatio = j;
            minRatio = ratio;
        }
        if (bestExtra < 0 || extra < minExtra)
        {
            bestExtra = j;
            minExtra = extra;
        }
    }
    int chosen = -1;
    // A cheap merge by ratio wins even when slots are free. The absolute waste matters only once
    // the queue is full, and a box that would waste kFullQueueWaste or more everywhere is then
    // dropped.
    if (bestRatio >= 0 && minRatio < kWakeBoxMergeRatio)
        chosen = bestRatio;
    else if (freeSlot < 0 && m_nWakeBoxes >= kMaxWakeBoxes)
    {
        if (bestExtra < 0 || minExtra >= kFullQueueWaste)
            return;
        chosen = bestExtra;
    }
    if (chosen >= 0)
        m_wakeBoxes[chosen].box.Extend(box);
    else
    {
        chosen = freeSlot >= 0 ? freeSlot : m_nWakeBoxes++;
        m_wakeBoxes[chosen].box = box;
        m_wakeBoxes[chosen].flags =
            static_cast<uint8_t>(eWakeBox::kFlagInUse | (forced ? eWakeBox::kFlagForced : 0));
    }
    const mBox& grown = m_wakeBoxes[chosen].box;
    // The new or grown box may now cover others, whose slots are released for reuse. The chosen
    // box is left out because Inside also holds for a box and itself.
    for (int j = 0; j < m_nWakeBoxes; ++j)
        if (j != chosen && (m_wakeBoxes[j].flags & eWakeBox::kFlagInUse) && Inside(m_wakeBoxes[j].box, grown))
            m_wakeBoxes[j].flags &= static_cast<uint8_t>(~eWakeBox::kFlagInUse);
}

void ePhysics::HandleWakeBoxes()
{
    if (!m_enabled)
        return;
    eCollisionCullBins bins;
    // The count is read anew on each pass, so a box appended while bodies are being woken is
    // handled in this same loop, and one waking can spread to the next.
    for (int i = 0; i < m_nWakeBoxes; ++i)
    {
        m_nWakeBoxBeingHandled = i;
        const eWakeBox& wake = m_wakeBoxes[i];
        if (!(wake.flags & eWakeBox::kFlagInUse))
            continue;
        const bool forced = (wake.flags & eWakeBox::kFlagForced) != 0;
        // The bins are shared by all boxes and must be emptied, or the bodies found by an earlier
        // box would be treated again under this box's forced flag.
        bins.Clear();
        eBoxCullCollisionIterator cull(0xffff, 0, 0xffff, 0x100, &bins, wake.box);
        cull.Traverse();
        for (int k = 0; k < bins.GetNumDynamic(); ++k)
        {
            eRigidBodyState* body = ColliderBody(bins.GetDynamic(k));
            if (body && body->CheckFlags(eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep) &&
                (forced || !(body->GetFlags() & eRigidBodyState::kFlagForcedWakeOnly)) && body->m_pController)
                body->m_pController->ForceSleepState(false, true);
        }
    }
    m_nWakeBoxes = 0;
    // Back to -1, so that the next AddWakeBox scans the queue from its first slot.
    m_nWakeBoxBeingHandled = -1;
}

// Updates the sleep timing of awake controllers, then puts to sleep each island in which no member
// objects. The candidates are copied out first, so the ring is not being walked while
// ForceSleepState changes its members.
void ePhysics::CheckForSleeping(float dt)
{
    eSimulatedController* candidates[kMaxSleepControllers];
    eSimulatedController* island[kMaxSleepControllers];
    int count = 0;
    for (eSimulatedController* c = m_pAwakeRing; c;)
    {
        eSimulatedController* next = c->m_pPrev;
        c->UpdateSleeping(dt);
        if (count == kMaxSleepControllers)
            break;
        candidates[count++] = c;
        c = next == m_pAwakeRing ? nullptr : next;
    }
    for (int i = 0; i < count; ++i)
    {
        // An earlier walk reached this controller and has already decided for its whole island.
        if (candidates[i]->m_nPhysicsFlags & eSimulatedController::kFlagVisited)
            continue;
        // A controller that keeps its island awake needs no walk of its own:
        // it stays unmarked, so a walk from any other member of its island
        // meets it and keeps the island awake, and without such a walk no
        // member sleeps either. An island is thus still walked only from its
        // first member in ring order when it can sleep.
        if (KeepsIslandAwake(candidates[i]))
            continue;
        int size = 0;
        bool canSleep = true;
        BuildIslandForSleep(candidates[i], &size, island, &canSleep);
        if (canSleep)
            for (int k = 0; k < size; ++k)
                island[k]->ForceSleepState(true, true);
    }
    const auto clearVisited = [](eSimulatedController* c) {
        c->m_nPhysicsFlags &= static_cast<uint16_t>(~eSimulatedController::kFlagVisited);
    };
    ForEachInRing(m_pAwakeRing, clearVisited);
    // A walk can cross from an awake controller to a touching one that sleeps, so marks may be
    // left in either ring. One that remained would make the next step pass over that controller.
    ForEachInRing(m_pSleepingRing, clearVisited);
}

namespace
{
// The state's body when it takes part in sleep islands: simulated,
// colliding, integrated by physics and not controlled from outside.
eRigidBodyState* IslandBody(const eSimulatedState* state)
{
    eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
    constexpr uint32_t kMask = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagNoCollision |
                               eRigidBodyState::kFlagNoIntegration | eRigidBodyState::kFlagExternallyControlled;
    return body && (body->GetFlags() & kMask) == eRigidBodyState::kFlagSimulated ? body : nullptr;
}
} // namespace

// True when a body of the controller forbids sleep: it takes part in islands, is not asleep yet,
// and either is barred from sleeping by stillness or is still moving. A controller ready for model
// sleep never objects, whatever its bodies do.
bool ePhysics::KeepsIslandAwake(const eSimulatedController* controller)
{
    if (controller->IsReadyForModelSleep())
        return false;
    for (int i = 0; i < controller->GetNumSubObjects(); ++i)
    {
        const eSimulatedState* state = controller->GetState(i);
        const eRigidBodyState* body = IslandBody(state);
        if (body && !(body->GetFlags() & eRigidBodyState::kFlagAsleep) &&
            ((body->GetFlags() & eRigidBodyState::kFlagNoStillSleep) ||
             !state->IsStill()))
            return true;
    }
    return false;
}

// Collects, depth first, the controllers connected by touching pairs. The caller passes a count of
// 0 and canSleep true; the recursion only ever turns canSleep to false, so one objection anywhere
// holds for the whole island.
void ePhysics::BuildIslandForSleep(eSimulatedController* controller, int* count, eSimulatedController** island,
                                   bool* canSleep)
{
    // The mark is set before any neighbour is visited. Two controllers that touch each other would
    // otherwise call each other without end.
    controller->m_nPhysicsFlags |= eSimulatedController::kFlagVisited;
    // An island too large for the list stays awake this step; the walk
    // still marks all of it, so no part of it sleeps on its own.
    if (*count < kMaxSleepControllers)
        island[(*count)++] = controller;
    else
        *canSleep = false;
    if (KeepsIslandAwake(controller))
        *canSleep = false;
    for (int i = 0; i < controller->GetNumSubObjects(); ++i)
    {
        eRigidBodyState* body = IslandBody(controller->GetState(i));
        if (!body)
            continue;
        for (eCollisionPair* pair = body->m_pPairs; pair;)
        {
            // The body may be either side of the pair, so the other side is whichever is not this
            // body. Pairs that are not touching, and partners that are not simulated, do not
            // connect islands.
            eRigidBodyState* other = pair->m_pBodyA == body ? pair->m_pBodyB : pair->m_pBodyA;
            eSimulatedController* neighbour =
                pair->IsTouching() && other && (other->GetFlags() & eRigidBodyState::kFlagSimulated)
                    ? eSimulatedController::Of(other)
                    : nullptr;
            if (neighbour && !(neighbour->m_nPhysicsFlags & eSimulatedController::kFlagVisited))
                BuildIslandForSleep(neighbour, count, island, canSleep);
            eCollisionPair* next = body->NextPair(pair);
            pair = next == body->m_pPairs ? nullptr : next;
        }
    }
}

void ePhysics::ReduceSleepingCullVolumes()
{
    for (eSimulatedController* c = m_pSleepingRing; c;)
    {
        eSimulatedController* next = c->m_pPrev;
        int counted = 0;
        for (int i = 0; i < c->GetNumSubObjects(); ++i)
        {
            const eSimulatedState* state = c->GetState(i);
            eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
            // Only a body that is asleep and does not have its tight box yet is worked on;
            // comparing both bits at once rules out awake and already tight bodies together.
            if (!body || (body->GetFlags() & (eRigidBodyState::kFlagAsleep | eRigidBodyState::kFlagTightBox)) !=
                             eRigidBodyState::kFlagAsleep)
                continue;
            body->ReduceVolume();
            // The count starts anew for each controller, so the walk ends at the first controller
            // with two such bodies, while controllers with one apiece are all served.
            if (++counted == 2)
                return;
        }
        c = next == m_pSleepingRing ? nullptr : next;
    }
}

bool ePhysics::RegisterInitializer()
{
    // The static local makes the body run once however often this is called. The engine's own
    // initialization runs first, and the initializer object is static because it has to outlive
    // the call.
    static const bool s_registered = [] {
        const bool ready = eEngineInit::Run();
        static eEngine::eInitializer s_physicsInitializer(&ePhysics::Initialize, &ePhysics::Uninitialize, nullptr);
        return ready;
    }();
    return s_registered;
}

// Initializing this constant performs the registration at program start, without any explicit
// call; the value itself is not read here.
[[maybe_unused]] static const bool s_physicsRegistered = ePhysics::RegisterInitializer();
