#pragma once
// The physics world: one instance while physics runs (Get). It owns the
// broadphase and the constraint solver, keeps the awake and sleeping rings
// of simulated controllers, and advances the simulation once per frame in a
// fixed number of equal sub-steps. Around the step it keeps the contact
// events the entity layer reads after the step and the queue of wake boxes.
// All of its memory comes from the pool "Physics".
#include "core/cMemPool.h"
#include "core/cTimeValue.h"
#include "engine/physics/eContactEvent.h"
#include "math/mBox.h"

#include <cstdint>

class eBroadphase;
class eConfigBase;
class eConstraintSolver;
class eGeom;
class eSimBipedContact;
class eSimulatedContact;
class eSimulatedController;

class ePhysics
{
public:
    static constexpr int kMaxContactEvents = 1024;
    static constexpr int kMaxWakeBoxes = 32;
    static constexpr int kDefaultSubSteps = 2;
    static constexpr int kDefaultPasses = 10;
    static constexpr float kDefaultGravity = 9.8f;
    // Seconds per tick of frame time.
    static constexpr float kSecondsPerTick = 0.0016666667f;
    // Solver capacities without a configuration.
    static constexpr int kDefaultPoolBaseSize = 0x80000;
    static constexpr int kDefaultMaxRows = 5000;
    static constexpr int kDefaultMaxBodies = 2000;
    static constexpr int kDefaultMaxIslands = 1000;

    // Allocates from the physics pool; frees a block to the pool that owns
    // it (null ignored).
    struct eAllocator
    {
        static void* Malloc(unsigned size, int alignment);
        static void Free(void* p);
    };

    // A queued region whose sleepers wake at the next step. A forced box
    // also wakes bodies that only forced boxes wake.
    struct eWakeBox
    {
        static constexpr uint8_t kFlagInUse = 0x1;
        static constexpr uint8_t kFlagForced = 0x2;
        mBox box;
        uint8_t flags;
    };
    // The most controllers the sleep pass considers in one step, and the
    // largest island it puts to sleep.
    static constexpr int kMaxSleepControllers = 1024;

    // Initial settings; the broadphase and the solver (with the configured
    // capacities) from the physics pool. Becomes the instance. A solver the
    // pool cannot hold stays null.
    ePhysics();
    ~ePhysics();
    ePhysics(const ePhysics&) = delete;
    ePhysics& operator=(const ePhysics&) = delete;

    // Gives the pool its memory and makes the world in it. False, with no
    // world and no pool memory, when either cannot be had; the engine's
    // start-up then stops.
    static bool Initialize();
    // Destroys the world and lets the pool's memory go.
    static void Uninitialize();
    // Joins Initialize and Uninitialize to the engine's initializer ring,
    // once, after the engine unit's own (it runs that unit's start-up
    // first). Runs from a static initialiser; later units call it before
    // registering theirs. True once done.
    static bool RegisterInitializer();
    // The bytes the world asks of the pool under a configuration (the
    // defaults without one): the base plus the solver's three arrays at this
    // host's sizes. Negative when the configuration asks for a negative
    // capacity.
    static int64_t GetPoolRequest(const eConfigBase* config);

    // The instance, null while physics does not run.
    static ePhysics* Get() { return s_pPhysics; }
    static cDynamicMemPool* GetPool() { return &s_physicsPool; }

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    eBroadphase* GetBroadphase() const { return m_pBroadphase; }
    eConstraintSolver* GetSolver() const { return m_pSolver; }
    float GetGravity() const { return m_gravity; }
    void SetGravity(float gravity) { m_gravity = gravity; }
    int GetTicksPerFrame() const { return m_nSubSteps; }

    // Ring upkeep: a controller joins the sleeping or awake ring by its
    // sleep state (at the tail), and leaves the ring it is in.
    void AddToUpdateList(eSimulatedController* controller);
    void RemoveFromUpdateList(eSimulatedController* controller);
    eSimulatedController* GetAwakeRing() const { return m_pAwakeRing; }
    eSimulatedController* GetSleepingRing() const { return m_pSleepingRing; }

    // One frame: the sub-steps, each a Step of an equal share of the frame
    // time; nothing without an awake controller or an active pair.
    void Update(cTimeValue frameTime);
    void Step(float dt);

    // Contact events. A full buffer takes only start and end events, each in
    // place of the last event of another type.
    bool AddContactEvent(eContactEvent::eContactEventType type, const eGeom* geom, eSimulatedContact& contact);
    // The index of the character's event, -1 when the buffer is full.
    int AddBipedContactEvent(const eGeom* geom, const eSimBipedContact& contact);
    // Of a run of equal continuing, character, impact or soft events only
    // the last stays; the others become void.
    void FilterContactEvents();
    void ClearContactEvents() { m_nContactEvents = 0; }
    int GetNumContactEvents() const { return m_nContactEvents; }
    const eContactEvent& GetContactEvent(int i) const { return m_contactEvents[i]; }

    // A geom leaves the world: controllers forget it, events mark it and its
    // static pairs go.
    void InvalidateCacheEntries(eGeom* geom);

    // Wake boxes and the sleep pass. A box is merged into a queued one when
    // the union wastes less than a fifth of the larger box (or, with every
    // slot used, less than kFullQueueWaste); a forced box never merges into
    // an unforced one.
    static constexpr float kWakeBoxMergeRatio = 0.2f;
    static constexpr float kFullQueueWaste = 10.0f;
    void AddWakeBox(const mBox& box, bool forced);
    void HandleWakeBoxes();
    void ClearWakeBoxes() { m_nWakeBoxes = 0; }
    void CheckForSleeping(float dt);
    // Depth first over touching pairs from one controller: marks and
    // appends each member; canSleep turns false for a member that is not
    // ready, or when the island outgrows kMaxSleepControllers.
    void BuildIslandForSleep(eSimulatedController* controller, int* count, eSimulatedController** island,
                             bool* canSleep);
    // Whether the controller alone keeps its island awake: a body of it that
    // takes part in islands is awake and has not been still long enough (or
    // may not sleep when still), and its model is not ready to sleep.
    static bool KeepsIslandAwake(const eSimulatedController* controller);
    // Tightens the boxes of sleeping bodies, at most two of one controller
    // per frame.
    void ReduceSleepingCullVolumes();

    static cDynamicMemPool s_physicsPool;
    static ePhysics* s_pPhysics;
    // The step stamp: 1 to 65535, then 1 again; never 0.
    static uint16_t s_nPhysicsFrame;

    int32_t m_nSubSteps = kDefaultSubSteps;
    int32_t m_nVelocityPasses = kDefaultPasses;
    int32_t m_nCorrectionPasses = kDefaultPasses;
    // The wake-box queue: while the suppression count is positive no box is
    // queued; the index is that of the box being handled, -1 otherwise.
    int32_t m_nWakeBoxSuppression = 0;
    int32_t m_nWakeBoxBeingHandled = -1;
    int32_t m_nWakeBoxes = 0;
    eWakeBox m_wakeBoxes[kMaxWakeBoxes];

private:
    template <class F>
    void ForEachAwake(F f);

    eSimulatedController* m_pAwakeRing = nullptr;
    eSimulatedController* m_pSleepingRing = nullptr;
    float m_gravity = kDefaultGravity;
    eBroadphase* m_pBroadphase = nullptr;
    bool m_enabled = true;
    eConstraintSolver* m_pSolver = nullptr;
    int32_t m_nContactEvents = 0;
    eContactEvent m_contactEvents[kMaxContactEvents];
};
