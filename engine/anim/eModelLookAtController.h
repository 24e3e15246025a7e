#pragma once
// The run-time state of one look-at of a model: the target, the current
// angles and angular speeds, and the blend between the animation and the
// look-at. The game sets the target and the flags; LookAt moves the angles
// toward the target under the template's speed profile and limits and
// writes the node's frame.
#include "core/cTimeValue.h"
#include "math/mVec3.h"

#include <cstdint>

class eDynamicMesh;
class eDynamicModelLookAtTemplate;
struct eAnimationClipKey;
struct mOCS;

class eModelLookAtController
{
public:
    enum : uint16_t
    {
        kEnabled = 0x1,
        // It still influences the pose.
        kActive = 0x2,
        // The target is a point; without it, the wanted angles.
        kLookAtPoint = 0x4,
        // The wanted angles are world angles (only without kLookAtPoint).
        kWorldAngles = 0x10,
    };
    // Ticks from pure animation to pure look-at: a quarter of a second.
    static int FullBlendTicks() { return cTimeValue::FromSeconds(0.25f); }

    // Zero vectors, flags and blend.
    eModelLookAtController() = default;

    // Clears the target, the angles, the speeds and the flags; the blend
    // stays.
    void Reset();
    bool IsEnabled() const { return (m_flags & kEnabled) != 0; }
    bool IsLookAtPoint() const { return (m_flags & kLookAtPoint) != 0; }
    bool IsWorldLAEnabled() const { return (m_flags & kWorldAngles) != 0; }
    bool IsActive() const { return (m_flags & kActive) != 0; }
    void Activate(bool on)
    {
        if (on)
            m_flags |= kActive;
        else
            m_flags &= static_cast<uint16_t>(~kActive);
    }

    // Advances look-at index of the mesh by dt and writes its node's frame
    // into frames (the pose being composed: the node's parent is final,
    // keys hold the blended animation of every node). The working frame W
    // is the node's animated position with the look-at record's basis,
    // under the parent's frame. The angles move toward the target (a point
    // taken in W's space, or the given angles) on each axis that has a
    // speed, then are limited; the node turns by them between the record's
    // second basis and its basis, blended with the animated rotation while
    // the look-at switches on or off. Once it has blended out completely the
    // active flag is cleared. Nothing happens for a look-at or node the mesh
    // does not have.
    void LookAt(mOCS* frames, const eAnimationClipKey* keys, cTimeValue dt, const eDynamicModelLookAtTemplate* t,
                int index, const eDynamicMesh* mesh);

    // With kLookAtPoint: the point to look at, in the space of the node
    // frames; without it: heading, pitch and roll in degrees.
    mVec3 m_target = mVec3::Zero();
    // Current heading, pitch and roll in degrees.
    mVec3 m_angles = mVec3::Zero();
    // Degrees a second per axis.
    mVec3 m_angularSpeeds = mVec3::Zero();
    uint16_t m_flags = 0;
    // 0 (pure animation) to FullBlendTicks() (pure look-at).
    int16_t m_blendTicks = 0;
};
