#pragma once
// The game camera of one viewport: a stack of up to six blend states, each
// driven by one of ten camera modes, blended every frame from the oldest to
// the newest and placed on the viewport's engine camera. Beside the pose it
// moves the projection, the environment (fog, ambient colours, sun) and the
// renderer-variable overrides through limited motions, holds the audio
// listener's frame and velocity, and keeps the copy of the engine camera
// that the render thread draws.
//
// Angles are degrees, heading, pitch, roll in an mVec3 (heading about +Z,
// heading 0 and pitch 0 looking along +Y); times are ticks, 600 a second.
// Everything runs on the main thread.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/material/eEnvironment.h"
#include "engine/render/eCamera.h"
#include "game/ui/gcUI.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>

class cInStream;
class cName;
class cOutStream;
class ePath;
class gcEntity;
class gcCameraModes;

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
    static constexpr int kNumModes = 11;
    static constexpr int kMaxStates = 6;
    static constexpr int kNumRendererVars = 16;

    // A float moving toward a target under an accelerate time, a decelerate
    // time and a speed limit (units per second). A motion whose speed limit
    // is 0 or less rests.
    class gcScalarMotion
    {
    public:
        // Time 0 jumps to the value and rests; otherwise the speed limit
        // becomes the distance over the time, so the value arrives after
        // about that time.
        void Set(float target, cTimeValue time);
        // One step of stepSeconds; clamp first cuts the velocity to the
        // speed limit. The second argument is not used.
        void Update(float stepSeconds, float, bool clamp);

        float m_fCurrent = 0.0f;
        float m_fTarget = 0.0f;
        float m_fVelocity = 0.0f;
        float m_fAccelTime = 0.0f;
        float m_fDecelTime = 0.0f;
        float m_fMaxSpeed = 100000.0f;
    };

    // A 3-vector moving toward a target: the step runs along the direction
    // to the target and two axes across it.
    class gcXYZMotion
    {
    public:
        void Set(const mVec3& target, cTimeValue time);
        void Update(float stepSeconds, float, bool clamp);
        // Times and limit of a motion in one call.
        void SetLimits(float accelTime, float decelTime, float maxSpeed)
        {
            m_fAccelTime = accelTime;
            m_fDecelTime = decelTime;
            m_fMaxSpeed = maxSpeed;
        }

        mVec3 m_vCurrent{0.0f, 0.0f, 0.0f};
        mVec3 m_vTarget{0.0f, 0.0f, 0.0f};
        mVec3 m_vVelocity{0.0f, 0.0f, 0.0f};
        float m_fAccelTime = 0.0f;
        float m_fDecelTime = 0.0f;
        float m_fMaxSpeed = 100000.0f;
    };

    // Heading, pitch, roll moving toward a target: each angle takes the
    // short way round and stays wrapped; the pitch stays within the limit.
    class gcHPRMotion : public gcXYZMotion
    {
    public:
        void Update(float stepSeconds, float, bool clamp);
    };

    // What a state's mode follows or looks at, with the moving values of
    // the follow modes.
    class gcEntityFollowState
    {
    public:
        // The anchor for this step: the node's world position raised by the
        // height offset, its height smoothed, held or followed. True when a
        // held height was lifted onto something the entity stands on.
        bool UpdateZ(const gcCamera& camera, float stepSeconds, float, mVec3* anchor);
        // Places the eye behind the anchor along the follow rotation, at the
        // follow distance, swung about the anchor by the look offset (the
        // view keeps the follow rotation). The listener sits at the listener
        // fraction of the way. An entity that does not resolve leaves every
        // output as it was.
        void Calculate(mVec3* eye, mVec3* listenerPosition, mVec3* rotation, mVec3* listenerRotation, mVec3* anchor,
                       const mVec3& lookOffset) const;
        // The state's record in a bit stream. The listener entity and node,
        // the minimum distance and the listener fraction are not in it.
        void Write(cOutStream& stream) const;
        // True when the stream held the whole record and it is sound; false
        // (the state left as it was) when the stream ran out, a float is not
        // finite or the entity's key names an object that is not an entity.
        bool Read(cInStream& stream);

        cHandleT<gcEntity> m_hEntity;
        int32_t m_nEntityNode = -1;
        cHandleT<gcEntity> m_hListenerEntity;
        int32_t m_nListenerNode = 0;
        bool m_bUseTargetHeading = false;
        bool m_bHoldRotation = false;
        bool m_bHoldHeight = false;
        bool m_bHeightReturning = false;
        gcScalarMotion m_heightOffset;
        gcScalarMotion m_followHeight;
        float m_fDefaultDistance = 5.0f;
        float m_fMinDistance = 0.0f;
        float m_fMinColliderRadius = 0.0f;
        float m_fListenerFraction = 1.0f;
        gcScalarMotion m_followDistance;
        gcHPRMotion m_followRotation;
        gcHPRMotion m_lookRotation;
        gcHPRMotion m_orbitRate;
        gcHPRMotion m_lookOffset;
        mVec3 m_vAnchor{0.0f, 0.0f, 0.0f};
    };

    // One blend state of the stack.
    class gcState
    {
    public:
        // The blend of everything below (from) into the upper state (to) at
        // to's progress; to keeps the angle accumulators of the blend.
        static gcState Blend(const gcState& from, gcState& to, float nearDistance);
        // Heading and roll turn the way the accumulator chose, so a blend
        // whose ends cross the +-180 seam keeps its direction; the pitch is
        // blended plainly and limited.
        static void BlendHPR(float t, const mVec3& from, const mVec3& to, mVec3* accumulator, mVec3* out);

        gcMode m_eMode = kModeNone;
        bool m_bFollowBlend = false;
        bool m_bPullBackAtNear = false;
        mVec3 m_vPosition{0.0f, 0.0f, 0.0f};
        mVec3 m_vRotation{0.0f, 0.0f, 0.0f};
        mVec3 m_vFinalPosition{0.0f, 0.0f, 0.0f};
        mVec3 m_vFinalRotation{0.0f, 0.0f, 0.0f};
        mVec3 m_vListenerPosition{0.0f, 0.0f, 0.0f};
        mVec3 m_vListenerRotation{0.0f, 0.0f, 0.0f};
        cTimeValue m_elapsed;
        cTimeValue m_blendTime;
        gcHPRMotion m_rotationOffset;
        gcEntityFollowState m_followState;
        gcScalarMotion m_pathPosition;
        gcScalarMotion m_pathShift;
        cHandleT<gcEntity> m_hPathEntity;
        cHandleT<ePath> m_hPath;
        int32_t m_nPathIndex = 1;
        bool m_bPathFlag = true;
        mVec3 m_vBlendAccumFinal{0.0f, 0.0f, 0.0f};
        mVec3 m_vBlendAccumFollow{0.0f, 0.0f, 0.0f};
        mVec3 m_vBlendAccumOffset{0.0f, 0.0f, 0.0f};
    };

    using tUpdateFn = void (*)(gcCamera&, gcState&, cTimeValue);
    using tHandlerFn = void (*)(gcCamera&, gcState&);

    // Six default states, then Reset. The message entity starts null.
    gcCamera();
    // A copy hands its own renderer variables to its engine cameras.
    gcCamera(const gcCamera& other);
    gcCamera& operator=(const gcCamera& other);
    ~gcCamera() = default;

    // Every default: projection and environment motions jumped to their
    // start values, masks, shake, flags (a cut next), one fixed state at the
    // origin, the listener at rest, the engine cameras reset, the renderer
    // configuration's default renderer variables. The message entity stays.
    void Reset();
    // The per-frame update: pose and environment (not while the map is
    // paused), renderer variables, camera effects and projection. A step of
    // 0 or less does nothing.
    void Update(cTimeValue step);
    // Runs and blends the state stack, shakes and places the update camera
    // and the listener.
    void UpdateMotion(cTimeValue step);
    // Starts a transition and returns the state the mode setter fills. A
    // blend time of 0 or less is a cut to that state alone.
    gcState* NewState(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> entity);
    // *state = a default mode-1 state at that pose.
    static void InitializeFixedState(gcState* state, const mVec3& position, const mVec3& rotation);

    // The mode setters. A request equal to the top state with a blend time
    // not shorter than its own changes nothing.
    void LookFromPoint(cTimeValue blendTime, const mVec3& position, const mVec3& rotation);
    // The entity must resolve.
    void LookFromPointAtEntity(cTimeValue blendTime, const mVec3& position, cHandleT<gcEntity> entity);
    void LookFromEntityNode(cTimeValue blendTime, cHandleT<gcEntity> entity, const cName& node, bool pullBack);
    void LookFromEntityNode(cTimeValue blendTime, cHandleT<gcEntity> entity, int node, bool pullBack);
    // Follows the entity from the default distance behind its anchor,
    // looking the way the camera looks now. Every call starts a transition.
    void Follow(cTimeValue blendTime, cHandleT<gcEntity> entity);
    // Follows the entity steering around obstacles. With a blend time the
    // new view turns toward the entity from where the camera is; a blend
    // over follow states of the same entity and node runs in follow space.
    void FollowWithAvoidance(cTimeValue blendTime, cHandleT<gcEntity> entity);
    // The eye travels row of the path from the start to the end distance
    // (with startAtClosest: from the row's point closest to the camera),
    // looking along the path or at the entity. A repeat with a blend time,
    // the same path (and entity) and a start where the eye is (or
    // startAtClosest) updates the top state in place.
    void LookFromPath(cTimeValue blendTime, cHandleT<ePath> path, int row, float start, float end,
                      bool startAtClosest);
    void LookFromPathAtEntity(cTimeValue blendTime, cHandleT<ePath> path, cHandleT<gcEntity> entity, int row,
                              float start, float end, bool startAtClosest);
    // The eye runs on row of the path the tracked entity follows, at the
    // entity's place along it, looking along the path or at lookAt. A
    // repeat with a blend time on the same path updates the top state in
    // place (its look-at entity stays).
    void TrackEntityOnPath(cTimeValue blendTime, cHandleT<gcEntity> tracked, int row, bool startAtClosest);
    void TrackAndLookAtEntityOnPath(cTimeValue blendTime, cHandleT<gcEntity> tracked, cHandleT<gcEntity> lookAt,
                                    int row, bool startAtClosest);
    // The entity a state is about was moved to a new place: the blends are
    // dropped (the top state alone remains) and its mode is told.
    void OnEntitySnapped();
    // The path of the entity a state is about changed: the oldest state's
    // mode is told.
    void OnEntityPathChanged();

    // Sweeps a sphere from start toward *end with the two mask words,
    // through everything but the entity and the entities it hangs from. On
    // a hit *end becomes the hit point, *normal (when given) its normal,
    // and true is returned; on a miss neither is touched. A first mask word
    // of 0 casts nothing.
    bool CollideSphere(gcEntity* ignore, unsigned int mask, const mVec3& start, mVec3* end, float radius,
                       int mask2, mVec3* normal) const;
    // The largest of the near distance, the distance from the near plane's
    // centre to its farthest corner, and minimum.
    float GetColliderRadius(float minimum) const;
    // Shakes the rotation by the frame's shake amount, then clears it.
    void UpdateShake(mVec3* rotation);
    void EnableOrthoProjection(bool on);
    // Moves the environment values toward those of environment over time
    // (0: at once). A handle that does not resolve changes nothing.
    void SetEnvironment(cHandleT<eEnvironment> environment, cTimeValue time);
    // Steps the environment values and hands them to the update camera.
    void UpdateEnvironment(cTimeValue step);

    // The top state of the stack: the one in use now.
    gcState* GetCurrentState() { return &m_states[m_nStates - 1]; }
    const gcState* GetCurrentState() const { return &m_states[m_nStates - 1]; }
    int GetNumStates() const { return m_nStates; }
    gcState& GetState(int index) { return m_states[index]; }
    const gcState& GetState(int index) const { return m_states[index]; }

    // The final pose, shake included.
    mVec3 GetPosition() const { return m_vPosition; }
    mVec3 GetRotation() const { return m_vRotation; }

    // The entity a camera operation bound to the camera: its entity
    // messages go there instead of to the state's entity.
    const cHandleT<gcEntity>& GetMessageEntity() const { return m_hMessageEntity; }
    void SetMessageEntity(cHandleT<gcEntity> entity) { m_hMessageEntity = entity; }

    // The hand-over: the draw camera takes the update camera whole, then
    // the viewport's interface hands its state over. Only while the render
    // thread is idle: it reads nothing else of the camera.
    void CopyUpdateToDrawState();

    // The camera's record in save data. The states' path fields, listener
    // poses and blend accumulators, the listener, the renderer-variable
    // values, the free look and the draw camera are not in it.
    void Write(cOutStream& out) const;
    // Reads the record into this camera, then makes the next placement a cut
    // and places the engine camera there. A record that does not hold
    // together (the stream runs out, a stack of no states or more than six,
    // an interface record the interface refuses) leaves one fixed state at
    // the present pose, fails the stream (what follows cannot be found) and
    // answers false. A float that is not finite leaves its member as it was.
    bool Read(cInStream& in);
    // The paused free look of the first viewport's camera: a fly-through on
    // the player's controller while the pause mode is enabled, with
    // single-frame stepping and a teleport of the player's entity to the
    // camera. Called at the start of every Update that runs.
    void HandlePausedState();
    // The viewport's interface, drawn over its view; its owner is the
    // viewport.
    gcUI& GetUI() { return m_ui; }
    const gcUI& GetUI() const { return m_ui; }
    // The engine camera the main thread updates: it carries the viewport's
    // rectangle.
    eCamera& GetCamera() { return m_updateCamera; }
    const eCamera& GetCamera() const { return m_updateCamera; }
    // The engine camera the render thread draws the viewport with.
    eCamera& GetDrawCamera() { return m_drawCamera; }
    const eCamera& GetDrawCamera() const { return m_drawCamera; }

    // The paused free look is on.
    bool IsDebugPaused() const { return m_bPauseLook; }
    void SetDebugPaused(bool paused) { m_bPauseLook = paused; }
    // The audio listener's frame and its velocity in units per second.
    const mOCS& GetOCS() const { return m_listenerFrame; }
    void SetOCS(const mOCS& ocs) { m_listenerFrame = ocs; }
    const mVec3& GetVelocity() const { return m_vListenerVelocity; }
    void SetVelocity(const mVec3& velocity) { m_vListenerVelocity = velocity; }

    // The one-frame shake amount.
    float GetShake() const { return m_fShake; }
    void SetShake(float shake) { m_fShake = shake; }
    bool IsSnap() const { return m_bSnap; }
    bool IsOrtho() const { return m_bOrtho; }
    bool IsScriptLock() const { return m_bScriptLock; }
    void SetScriptLock(bool on) { m_bScriptLock = on; }
    unsigned GetFollowCollisionMask() const { return m_nFollowCollisionMask; }
    void SetFollowCollisionMask(unsigned mask) { m_nFollowCollisionMask = mask; }
    unsigned GetAvoidanceCollisionMask() const { return m_nAvoidanceCollisionMask; }
    void SetAvoidanceCollisionMask(unsigned mask) { m_nAvoidanceCollisionMask = mask; }

    // The projection's motions (degrees; orthographic half-height).
    gcScalarMotion& GetFOVMotion() { return m_fov; }
    gcScalarMotion& GetOrthoSizeMotion() { return m_orthoSize; }
    // The environment's motions.
    gcScalarMotion& GetFogNear() { return m_fogNear; }
    gcScalarMotion& GetFogFar() { return m_fogFar; }
    gcXYZMotion& GetFogColor() { return m_fogColor; }
    gcScalarMotion& GetFogAlpha() { return m_fogAlpha; }
    gcXYZMotion& GetAmbientColor(int i) { return i == 0 ? m_ambientColor0 : (i == 1 ? m_ambientColor1 : m_ambientColor2); }
    gcScalarMotion& GetSunHeading() { return m_sunHeading; }
    gcScalarMotion& GetSunPitch() { return m_sunPitch; }
    gcScalarMotion& GetSunIntensity() { return m_sunIntensity; }
    gcXYZMotion& GetSunColor() { return m_sunColor; }
    eEnvironment::eSunType GetSunType() const { return m_nSunType; }
    // The renderer-variable overrides and the motions that move them.
    gcScalarMotion& GetRendererVarMotion(int i) { return m_rendererVarMotions[i]; }
    const float* GetRendererVars() const { return m_fRendererVars; }

    // The camera whose update or transition is running, for script
    // references to the current camera; null when none.
    static gcCamera* s_pCurCamera;
    // The camera's pause mode (set by scripts).
    static bool s_bPauseModeEnabled;
    // The limit of every camera pitch.
    static float s_fMaxPitch;
    // The modes' functions, by mode; null where a mode has none.
    static tUpdateFn s_Update[kNumModes];
    static tHandlerFn s_EntitySnapped[kNumModes];
    static tHandlerFn s_EntityPathChanged[kNumModes];

private:
    friend class gcCameraModes;

    // The entity the camera's messages go to: the message entity when it
    // resolves, else the given one; null when neither resolves.
    gcEntity* MessageTarget(cHandleT<gcEntity> entity) const;
    // The setters of the two tracking modes; entity is the state's entity.
    void TrackOnPath(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> tracked, cHandleT<gcEntity> entity,
                     int row, bool startAtClosest);
    // A refused record: one fixed state, the stream failed; false.
    bool RefuseRecord(cInStream& in);
    // While the free look holds the frame: no frame-step input this frame.
    static bool IsFrameHeld();
    void CopyFrom(const gcCamera& other);

    mVec3 m_vPosition{0.0f, 0.0f, 0.0f};
    mVec3 m_vRotation{0.0f, 0.0f, 0.0f};
    mOCS m_listenerFrame = mOCS::Identity();
    mVec3 m_vListenerVelocity{0.0f, 0.0f, 0.0f};
    int32_t m_nStates = 1;
    gcState m_states[kMaxStates];
    uint32_t m_nFollowCollisionMask = 0xFFFFFFFFu;
    uint32_t m_nAvoidanceCollisionMask = 0xFFFFFFFFu;
    float m_fShake = 0.0f;
    gcScalarMotion m_fov;
    gcScalarMotion m_orthoSize;
    gcScalarMotion m_fogNear;
    gcScalarMotion m_fogFar;
    gcXYZMotion m_fogColor;
    gcScalarMotion m_fogAlpha;
    gcXYZMotion m_ambientColor0;
    gcXYZMotion m_ambientColor1;
    gcXYZMotion m_ambientColor2;
    gcScalarMotion m_sunHeading;
    gcScalarMotion m_sunPitch;
    gcScalarMotion m_sunIntensity;
    gcXYZMotion m_sunColor;
    eEnvironment::eSunType m_nSunType = eEnvironment::kSunNone;
    gcScalarMotion m_rendererVarMotions[kNumRendererVars];
    float m_fRendererVars[kNumRendererVars] = {};
    // The overrides as the draw camera reads them: taken at the hand-over.
    float m_fDrawRendererVars[kNumRendererVars] = {};
    bool m_bPauseLook = false;
    bool m_bPauseLookStep = false;
    // The free look's toggle raised the 3-D mute count and has not lowered
    // it yet (a copy of the camera did not raise it).
    bool m_bPauseLookMuted = false;
    bool m_bUpdating = false;
    bool m_bScriptLock = false;
    bool m_bOrtho = false;
    bool m_bSnap = true;
    eCamera m_updateCamera;
    eCamera m_drawCamera;
    cHandleT<gcEntity> m_hMessageEntity;
    gcUI m_ui;
};

// Makes a camera the current one for a scope; the previous one comes back
// when the scope ends.
class gcCameraSetCurrent
{
public:
    explicit gcCameraSetCurrent(gcCamera* camera) : m_pPrevious(gcCamera::s_pCurCamera)
    {
        gcCamera::s_pCurCamera = camera;
    }
    ~gcCameraSetCurrent() { gcCamera::s_pCurCamera = m_pPrevious; }
    gcCameraSetCurrent(const gcCameraSetCurrent&) = delete;
    gcCameraSetCurrent& operator=(const gcCameraSetCurrent&) = delete;

private:
    gcCamera* m_pPrevious;
};
