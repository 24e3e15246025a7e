#pragma once
// The movement state that all primary controllers of one entity share, so
// that it survives a change of the selected controller. The entity has one
// exactly while its template lists a controller template; it lives in the
// entity's pool. So far what the entity's lifetime, attachment and aiming
// use; the rest of the movement state comes with the controllers.
#include "core/cPoolObject.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePathController.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>

class gcEntity;
class gcEvent;

class gcEntityControllerCommonState : public cPoolObject
{
public:
    ~gcEntityControllerCommonState() { m_navPath.Clear(); }

    // Movement flags (m_flags): a lerp runs while any of these is set.
    static constexpr uint32_t kLerpMask = 0x3C0;

    static constexpr uint32_t kFollowingPath = 0x001;
    static constexpr uint32_t kPathSnapHeight = 0x002;
    static constexpr uint32_t kPathLoops = 0x004;
    static constexpr uint32_t kPathNeverEnds = 0x008;
    static constexpr uint32_t kSteerToPath = 0x010;
    static constexpr uint32_t kDesiredHPRLocal = 0x020;
    static constexpr uint32_t kLerpToNode = 0x040;
    static constexpr uint32_t kLerpPositionOnly = 0x080;
    static constexpr uint32_t kLerpSmooth = 0x100;
    static constexpr uint32_t kLerpToPose = 0x200;

    bool IsLerping() const { return (m_flags & kLerpMask) != 0; }
    bool IsUsingDesiredLocalHPR() const { return (m_flags & kDesiredHPRLocal) != 0; }
    // Advances a running lerp on pose by step: a timed lerp meets its
    // target one move before its time runs out, a smooth one follows the
    // speed limits; a lerp to an entity that is gone ends where the pose
    // stands. Returns true when the lerp ended.
    bool HandleLerpTo(cTimeValue step, mOCS& pose);
    // The attractor: entity (none: a null handle) and its node by name
    // (-1, the entity itself, for an empty name or one the model lacks) or
    // by index.
    void SetAttractor(gcEntity* entity, const char* nodeName);
    void SetAttractor(gcEntity* entity, int node);
    // The attractor entity, null when none is set or it is gone; and its
    // node as stored (read it only while the entity resolves).
    gcEntity* GetAttractor() const;
    int GetAttractorSubIndex() const { return m_attractorNode; }
    // Ends a running lerp and forgets its target, time and limits.
    void ResetLerpTo()
    {
        m_flags &= ~kLerpMask;
        m_lerpNode = -1;
        m_lerpEntity = cHandle();
        m_lerpTimeLeft = 0;
        m_lerpSpeed = m_lerpAcceleration = m_lerpDeceleration = 0.0f;
        m_lerpVelocity = mVec3(0.0f, 0.0f, 0.0f);
    }

    // World velocity in units per second.
    mVec3 m_velocity{0.0f, 0.0f, 0.0f};
    // Network corrections still to be worked off: position, and rotation
    // as axis times angle in radians.
    mVec3 m_positionCorrection{0.0f, 0.0f, 0.0f};
    mVec3 m_rotationCorrection{0.0f, 0.0f, 0.0f};
    // Desired heading, pitch and roll in degrees, world space, and the
    // local offsets on top of them.
    mVec3 m_desiredWorldHPR{0.0f, 0.0f, 0.0f};
    mVec3 m_desiredLocalHPR{0.0f, 0.0f, 0.0f};
    // Per axis, the share of the remaining turn kept back each move.
    mVec3 m_turnDamping{0.0f, 0.0f, 0.0f};
    // The desired direction of movement (degrees), world and local.
    float m_desiredMoveHeading = 0.0f;
    float m_desiredMovePitch = 0.0f;
    float m_desiredLocalMoveHeading = 0.0f;
    float m_desiredLocalMovePitch = 0.0f;
    // Share of the present facing kept in the direction of travel.
    float m_moveHeadingHold = 0.0f;
    float m_movePitchHold = 0.0f;
    // The root motion's scales and the targets they approach, per move, by
    // the blend (0: at once).
    float m_speedScale = 1.0f;
    float m_verticalSpeedScale = 1.0f;
    float m_speedScaleTarget = 1.0f;
    float m_verticalSpeedScaleTarget = 1.0f;
    float m_speedScaleBlend = 0.0f;
    // A limit on the distance of the next move only; negative: none.
    float m_frameDistanceLimit = -1.0f;
    int32_t m_correctionSteps = 0;
    // The running lerp: to a node of an entity (node -1: its frame) or to a
    // pose, within a time or under speed limits.
    cHandle m_lerpEntity;
    int16_t m_lerpNode = -1;
    cTimeValue m_lerpTimeLeft;
    float m_lerpSpeed = 0.0f;
    float m_lerpAcceleration = 0.0f;
    float m_lerpDeceleration = 0.0f;
    mVec3 m_lerpVelocity{0.0f, 0.0f, 0.0f};
    mOCS m_lerpTarget = mOCS::Identity();
    uint32_t m_flags = 0;
    // The path the entity follows, if any.
    ePathController m_pathController;
    // The actions run when the followed path ends (not owned).
    const gcEvent* m_pathEndEvent = nullptr;
    // The navigation-mesh path kept while following it.
    eNavMeshPath m_navPath;
    // What the entity is drawn to: an entity and its node (-1: the entity).
    cHandle m_attractorEntity;
    int32_t m_attractorNode = 0;
    float m_pathLookAheadTime = 1.0f;
};
