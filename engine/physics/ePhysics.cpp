#include "engine/physics/ePhysics.h"

#include "core/cRing.h"
#include "engine/config/eConfigBase.h"
#include "engine/controller/eSimBipedContact.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConstraintIsland.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "engine/platform/wii/eEngine.h"

#include <cstdint>

cDynamicMemPool ePhysics::s_physicsPool("Physics", 0, cMemAllocator::kLocking);
ePhysics* ePhysics::s_pPhysics = nullptr;
uint16_t ePhysics::s_nPhysicsFrame = 0;

namespace
{
using ControllerRing = cRing<eSimulatedController, &eSimulatedController::m_pNext, &eSimulatedController::m_pPrev>;

eEngine::eInitializer s_physicsInitializer(&ePhysics::Initialize, &ePhysics::Uninitialize, nullptr);

struct Capacities
{
    int64_t base, rows, bodies, islands;
};

Capacities GetCapacities(const eConfigBase* config)
{
    if (!config)
        return {ePhysics::kDefaultPoolBaseSize, ePhysics::kDefaultMaxRows, ePhysics::kDefaultMaxBodies,
                ePhysics::kDefaultMaxIslands};
    return {config->m_nPhysicsMemPoolBaseSize, config->m_nMaxSolverRows, config->m_nMaxSolverBodies,
            config->m_nMaxSolverIslands};
}

void* PoolMalloc(int64_t size)
{
    return size > 0 && size <= INT32_MAX ? ePhysics::s_physicsPool.GetAllocator()->Malloc(
                                               static_cast<unsigned>(size), 16, nullptr, 0)
                                         : nullptr;
}

// The solver with its three arrays, or null when the pool cannot hold them.
eConstraintSolver* MakeSolver(const Capacities& c)
{
    if (c.rows <= 0 || c.bodies <= 0 || c.islands <= 0)
        return nullptr;
    void* rows = PoolMalloc(c.rows * static_cast<int64_t>(sizeof(eSolverRow)));
    void* records = PoolMalloc(c.bodies * static_cast<int64_t>(sizeof(eRigidBodySolverData)));
    void* islands = PoolMalloc(c.islands * static_cast<int64_t>(sizeof(eConstraintIsland)));
    void* solver = PoolMalloc(sizeof(eConstraintSolver));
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

int64_t ePhysics::GetPoolRequest(const eConfigBase* config)
{
    const Capacities c = GetCapacities(config);
    if (c.base < 0 || c.rows < 0 || c.bodies < 0 || c.islands < 0)
        return -1;
    return c.base + c.rows * static_cast<int64_t>(sizeof(eSolverRow)) +
           c.bodies * static_cast<int64_t>(sizeof(eRigidBodySolverData)) +
           c.islands * static_cast<int64_t>(sizeof(eConstraintIsland));
}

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
    if (s_pPhysics == this)
        s_pPhysics = nullptr;
}

bool ePhysics::Initialize()
{
    const int64_t request = GetPoolRequest(eConfigBase::s_pInstance);
    if (request <= 0 || request > UINT32_MAX)
        return false;
    cMemAllocator* allocator = s_physicsPool.GetAllocator();
    allocator->AllocPoolMemory(static_cast<unsigned>(request), nullptr);
    void* memory = allocator->GetStart() ? PoolMalloc(sizeof(ePhysics)) : nullptr;
    ePhysics* world = memory ? new (memory) ePhysics : nullptr;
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
    if (s_pPhysics)
        DestroyWorld(s_pPhysics);
    s_pPhysics = nullptr;
    s_physicsPool.GetAllocator()->FreePoolMemory();
}

void ePhysics::AddToUpdateList(eSimulatedController* controller)
{
    if (!m_enabled)
        return;
    const bool sleeping = controller->IsSleeping();
    ControllerRing::Append(sleeping ? m_pSleepingRing : m_pAwakeRing, controller);
    controller->SetInUpdateList(true);
    controller->SetInSleepList(sleeping);
}

void ePhysics::RemoveFromUpdateList(eSimulatedController* controller)
{
    if (!m_enabled)
        return;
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
        if (!next || next == m_pAwakeRing || !m_pAwakeRing)
            break;
        c = next;
    }
}

void ePhysics::Update(cTimeValue frameTime)
{
    if (!m_enabled || !m_pSolver || (!m_pAwakeRing && !m_pBroadphase->GetActivePairs()) || m_nSubSteps <= 0)
        return;
    const float dt = kSecondsPerTick * static_cast<float>(static_cast<int>(frameTime)) /
                     static_cast<float>(m_nSubSteps);
    for (int i = 0; i < m_nSubSteps; ++i)
    {
        if (++s_nPhysicsFrame == 0)
            s_nPhysicsFrame = 1;
        Step(dt);
    }
    ReduceSleepingCullVolumes();
}

void ePhysics::Step(float dt)
{
    eConstraintSolver* solver = m_pSolver;
    solver->Clear();
    ForEachAwake([&](eSimulatedController* c) { c->PrePhysicsStep(dt); });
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
        c->IntegrateLocalToWorld(dt);
    });
    ForEachAwake([&](eSimulatedController* c) { c->CheckContinuousCollision(dt); });
    CheckForSleeping(dt);
}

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
        for (int i = kMaxContactEvents - 1; i >= 0 && slot < 0; --i)
            if (!isStartOrEnd(m_contactEvents[i].m_type))
                slot = i;
    }
    if (slot < 0)
        return false;
    if (type == eContactEvent::kTypeStarted || type == eContactEvent::kTypeTouched)
        contact.m_flags |= eSimulatedContact::kFlagStartReported;
    if (type == eContactEvent::kTypeEnded || type == eContactEvent::kTypeTouched)
        contact.m_flags |= eSimulatedContact::kFlagEndReported;
    m_contactEvents[slot].Set(type, geom, contact);
    return true;
}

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
    e.m_magnitude = e.m_impulse = e.m_relativeImpulse = e.m_cosine = 0.0f;
    e.m_flags = contact.CheckFlags(eSimBipedContact::kFlagReported) ? eContactEvent::kFlagCharacter : 0;
    return index;
}

void ePhysics::FilterContactEvents()
{
    if (!m_enabled)
        return;
    for (int i = 0; i < m_nContactEvents; ++i)
    {
        eContactEvent& e = m_contactEvents[i];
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
        if (e.m_pGeom == geom)
            e.m_flags |= eContactEvent::kFlagGeomRemoved;
        if (e.m_pOtherGeom == geom)
            e.m_flags |= eContactEvent::kFlagOtherGeomRemoved;
    }
    m_pBroadphase->RemoveGeomPairs(geom);
}

// Wake boxes and sleeping come with the broadphase's pairs; until bodies
// are filed there, nothing is queued, woken or put to sleep.
void ePhysics::AddWakeBox(const mBox&, bool) {}

void ePhysics::HandleWakeBoxes() {}

void ePhysics::CheckForSleeping(float) {}

void ePhysics::ReduceSleepingCullVolumes() {}
