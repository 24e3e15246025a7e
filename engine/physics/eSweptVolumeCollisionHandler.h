#pragma once
// The base of the handlers that move a volume (a sphere, or a row of
// spheres) along a straight move through the geometry a cull put in its
// bins; shapes that can be swept give one out from GetCollisionHandler.
//
// Every pass walks the bins, collecting the contacts of the volume's move in
// the collector. Without sliding the volume then advances once, to its first
// blocking contact. With sliding it advances to the first contact, turns the
// rest of the move into a slide along the blocking contacts and tries again:
// at most 9 passes, ending after 4 passes in a row that could not advance or
// when less than 0.00001 of the move is left.
//
// Handlers are value objects with no virtual destructor: built on the stack
// for one sweep, or kept in a function-local static that is refilled on each
// request and used on the main thread only.
#include "engine/physics/eCollisionHandler.h"
#include "engine/physics/eContactCollector.h"
#include "math/mCollideInfo.h"

class eSweptVolumeCollisionHandler : public eCollisionHandler
{
public:
    static constexpr uint32_t kFlagSliding = 0x100;
    static constexpr int kMaxPasses = 9;
    static constexpr int kMaxBlockedPasses = 4;
    // A move blocked within this is blocked at its start.
    static constexpr float kBlockedDistance = 0.001f;
    static constexpr float kMinLength = 0.00001f;

    // Performs the sweep; returns the hit flag.
    bool Run() override;
    // One advance (true) or, when the volume is blocked at its start and
    // slide is set, one turn of the move into its slide (false).
    bool ResolveCollision(bool slide);

    // The position reached: the move's start after a run.
    const mVec3& GetCollisionResult() const { return m_move.start; }
    bool Hit() const { return m_bHit; }
    eContactCollector& GetCollector() { return m_collector; }
    const eContactCollector& GetCollector() const { return m_collector; }

    // The world move; its start is the volume's position during a run.
    mCollideInfo m_move;
    // The move in the frame of the geometry being tested.
    mCollideInfo m_localMove;
    // The move's direction at construction.
    mVec3 m_startDirection;
    eContactCollector m_collector;
    bool m_bHit = false;

protected:
    eSweptVolumeCollisionHandler() : eSweptVolumeCollisionHandler(0, nullptr, mCollideInfo(mVec3::Zero(), mVec3::Zero()), nullptr, nullptr) {}
    eSweptVolumeCollisionHandler(uint32_t flags, eCollisionCullBins* bins, const mCollideInfo& move,
                                 eContactCollector::ContactCallback callback, void* user);
    ~eSweptVolumeCollisionHandler() = default;

    // The move and the collector carried into the frame.
    void SetLocalMove(const mOCS& frame);

private:
    // How far the volume can go: what is left of the move, or less when
    // the first blocking contact is nearer.
    float GetAdvance() const;
    // Collects the contacts of the current move.
    void CollectContacts();
};
