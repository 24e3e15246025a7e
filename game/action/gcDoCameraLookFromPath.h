#pragma once
// Moves the camera along a path. Path mode 0 travels a row of the given
// path from the start to the end distance (or from the row's point closest
// to the camera); path mode 1 tracks an entity along the path it follows.
// With look-at set the camera looks at an entity (in mode 1 the tracked
// one itself while look-at-tracked is set) instead of along the path.
//
// Stored form (class block version 1): the camera-mode block, the tracked
// entity's, the look-at entity's and the path's reference blocks, the path
// mode (s32), the start distance's, end distance's and row's value
// holders, the start-at-closest-point byte, the look-at byte. The
// look-at-tracked flag is not stored.
#include "game/action/gcDoCameraMode.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPath.h"

#include <cstdint>

class gcDoCameraLookFromPath : public gcDoCameraMode
{
    C_REFLECTED_CLASS(gcDoCameraLookFromPath, gcDoCameraMode)
    GC_NODE_FRAME(gcDoCameraLookFromPath)
public:
    enum : int32_t
    {
        kAlongPath = 0,
        kTrackEntity = 1,
    };

    explicit gcDoCameraLookFromPath(cBase* owner = nullptr)
        : gcDoCameraMode(owner), m_tracked(this), m_lookAt(this), m_path(this), m_start(this), m_end(this),
          m_row(this)
    {
    }

    // 0.0 without a camera, on an override mismatch, without the path (or
    // the tracked entity's path), without an entity it needs, for a row
    // outside the path's rows, a NaN start (when read) or end distance, or
    // another path mode; else 1.0. Operands are
    // evaluated row, start (unless the closest point is used), end, time.
    float Evaluate() const override;

    gcDesiredEntity m_tracked;
    gcDesiredEntity m_lookAt;
    gcDesiredPath m_path;
    gcDesiredValue m_start;
    gcDesiredValue m_end;
    gcDesiredValue m_row;
    bool m_bStartAtClosestPoint = true;
    bool m_bLookAtEntity = false;
    bool m_bLookAtTracked = true;
    int32_t m_nPathMode = kAlongPath;

private:
    static void CopyUnstored(cBase& node, const cBase& source);
};
