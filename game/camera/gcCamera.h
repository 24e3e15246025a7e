#pragma once
// The game camera of one viewport: a stack of blend states, each driven by
// one of ten camera modes, that places the viewport's engine cameras every
// frame. So far the state stack's modes and the entities they are about, the
// entity bound by a camera operation, the current camera and the two engine
// cameras (the one updated on the main thread and the copy the render thread
// draws); modes, motions, blending and the update come with the game camera.
#include "core/cHandle.h"
#include "engine/render/eCamera.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>

class gcEntity;

class gcCamera
{
public:
    enum gcMode : int32_t
    {
        kModeNone = 0,
        kModeLookFromPoint = 1,
        kModeLookFromPointAtEntity = 2,
        kModeLookFromEntityNode = 3,
        kModeFollowFixedDirection = 4,
        kModeFollow = 5,
        kModeFollowWithAvoidance = 6,
        kModeLookFromPath = 7,
        kModeLookFromPathAtEntity = 8,
        kModeTrackEntityOnPath = 9,
        kModeTrackAndLookAtEntityOnPath = 10,
    };
    static constexpr int kMaxStates = 6;

    // What a state's mode follows or looks at.
    class gcEntityFollowState
    {
    public:
        cHandleT<gcEntity> m_hEntity;
        int32_t m_nEntityNode = -1;
    };

    // One blend state of the stack.
    class gcState
    {
    public:
        gcMode m_eMode = kModeNone;
        gcEntityFollowState m_followState;
    };

    // The top state of the stack: the one in use now.
    gcState* GetCurrentState() { return &m_states[m_nStates - 1]; }
    const gcState* GetCurrentState() const { return &m_states[m_nStates - 1]; }

    // The entity a camera operation bound to the camera: its entity
    // messages go there instead of to the state's entity.
    const cHandleT<gcEntity>& GetMessageEntity() const { return m_hMessageEntity; }
    void SetMessageEntity(cHandleT<gcEntity> entity) { m_hMessageEntity = entity; }

    // The engine-camera part of a reset: the update camera takes its
    // defaults (eCamera::Reset) and the draw camera becomes equal to it.
    void Reset();
    // The hand-over: the draw camera takes the update camera whole.
    void CopyUpdateToDrawState();
    // The engine camera the main thread updates: it carries the viewport's
    // rectangle.
    eCamera& GetCamera() { return m_updateCamera; }
    const eCamera& GetCamera() const { return m_updateCamera; }
    // The engine camera the render thread draws the viewport with.
    eCamera& GetDrawCamera() { return m_drawCamera; }
    const eCamera& GetDrawCamera() const { return m_drawCamera; }

    // The debug pause state (the frame-step hold of the map's frame).
    bool IsDebugPaused() const { return m_bDebugPaused; }
    void SetDebugPaused(bool paused) { m_bDebugPaused = paused; }
    // Where the camera is and how fast it moves: the viewport's listener.
    const mOCS& GetOCS() const { return m_ocs; }
    void SetOCS(const mOCS& ocs) { m_ocs = ocs; }
    const mVec3& GetVelocity() const { return m_velocity; }
    void SetVelocity(const mVec3& velocity) { m_velocity = velocity; }

    // The camera whose update or transition is running, for script
    // references to the current camera; null when none.
    static gcCamera* s_pCurCamera;
    // The camera's pause mode (set by scripts).
    static bool s_bPauseModeEnabled;

private:
    int32_t m_nStates = 1;
    gcState m_states[kMaxStates];
    eCamera m_updateCamera;
    eCamera m_drawCamera;
    cHandleT<gcEntity> m_hMessageEntity;
    mOCS m_ocs = mOCS::Identity();
    mVec3 m_velocity{0.0f, 0.0f, 0.0f};
    bool m_bDebugPaused = false;
};
