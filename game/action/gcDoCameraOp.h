#pragma once
// Changes one setting of a game camera other than its mode: the field of
// view or orthographic size over a time, near and far distances, the
// collision masks of its obstacle tests, its override flag, a full-screen
// camera effect, the entity that receives its messages, bit 0x10 of its
// engine camera's flags, or one of its renderer variables over a time.
//
// The action acts only when its override-match flag equals the camera's
// override flag: the operation that sets the flag is issued with the match
// clear, the one that clears it with the match set, so a script can take
// the camera over and hand it back. Each operation evaluates only the
// operands it uses, the time before the value.
//
// A near or far distance that would leave the near plane at or beyond the
// far plane is refused and the frustum kept.
#include "core/cHandle.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class eCameraEffect;
class gcCamera;

class gcDoCameraOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoCameraOp, gcAction)
    GC_NODE_FRAME(gcDoCameraOp)
public:
    enum eOp : int32_t
    {
        kNothing = 0,
        kFieldOfView = 1,      // perspective, the field of view over the time
        kOrthoSize = 2,        // orthographic, the size over the time
        kFarDistance = 3,      // the far distance (configured far when empty)
        kUnused = 4,
        kFollowMask = 5,       // the obstacle mask of the follow modes
        kSetOverride = 6,
        kClearOverride = 7,
        kEnableEffect = 8,     // slot = the value, faded in over the time
        kDisableEffect = 9,    // the slot fades out over the time
        kAvoidanceMask = 10,   // the mask of follow with avoidance
        kMessageEntity = 11,
        kClearCameraFlag = 12, // bit 0x10 of the engine camera's flags
        kSetCameraFlag = 13,
        kRendererVariable = 14,
        kNearDistance = 15,    // the near distance (configured near when empty)
        kAlternateFar = 16,    // the far distance (configured alternate far when empty)
    };
    // The engine camera's flag that operations 12 and 13 clear and set.
    static constexpr uint32_t kCameraFlag = 0x10;
    // The depth range used without an engine configuration.
    static constexpr float kDefaultNear = 0.05f;
    static constexpr float kDefaultFar = 600.0f;
    static constexpr float kDefaultAlternateFar = 2048.0f;

    explicit gcDoCameraOp(cBase* owner = nullptr)
        : gcAction(owner), m_camera(this), m_value(this), m_time(this), m_messageEntity(this),
          m_rendererVariable(this)
    {
    }

    // 1.0 when the camera resolved and the override test passed, whatever
    // the operation; else 0.0 with nothing changed.
    float Evaluate() const override;

    int32_t GetOp() const { return m_nOp; }
    void SetOp(int32_t op) { m_nOp = op; }
    bool GetOverrideMatch() const { return m_bOverrideMatch; }
    void SetOverrideMatch(bool on) { m_bOverrideMatch = on; }
    uint32_t GetMask() const { return static_cast<uint32_t>(m_nMask); }
    void SetMask(uint32_t mask) { m_nMask = static_cast<int32_t>(mask); }
    const cHandleT<eCameraEffect>& GetCameraEffect() const { return m_hCameraEffect; }
    void SetCameraEffect(cHandleT<eCameraEffect> effect) { m_hCameraEffect = effect; }
    gcDesiredCamera& GetCamera() { return m_camera; }
    const gcDesiredCamera& GetCamera() const { return m_camera; }
    gcDesiredValue& GetValue() { return m_value; }
    const gcDesiredValue& GetValue() const { return m_value; }
    gcDesiredValue& GetTime() { return m_time; }
    const gcDesiredValue& GetTime() const { return m_time; }
    gcDesiredEntity& GetMessageEntity() { return m_messageEntity; }
    const gcDesiredEntity& GetMessageEntity() const { return m_messageEntity; }
    gcDesiredEnumerationEntry& GetRendererVariable() { return m_rendererVariable; }
    const gcDesiredEnumerationEntry& GetRendererVariable() const { return m_rendererVariable; }

private:
    // The number of the renderer variable the entry selects; -1 when it
    // selects no valid entry.
    int RendererVariableNumber() const;
    // Sets the near or the far distance of the camera's frustum, unless the
    // near plane would then lie at or beyond the far plane.
    static void SetDepth(gcCamera& camera, bool nearPlane, float distance);

    gcDesiredCamera m_camera;
    int32_t m_nOp = kFieldOfView;
    bool m_bOverrideMatch = false;
    gcDesiredValue m_value;
    gcDesiredValue m_time;
    int32_t m_nMask = -1;
    cHandleT<eCameraEffect> m_hCameraEffect;
    gcDesiredEntity m_messageEntity;
    gcDesiredEnumerationEntry m_rendererVariable;
};
