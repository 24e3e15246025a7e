// The paused free look: while the pause mode is enabled the first
// viewport's camera can be flown about on the player's controller (left
// stick moves, right stick turns, the left trigger speeds both up, A turns
// the forward move into a climb), frames can be stepped one at a time, and
// the player's entity can be put where the camera is. The amounts are per
// frame, whatever the frame's length.
#include "engine/audio/eSound.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"
#include "game/ui/gcViewport.h"
#include "game/value/gcValControllerState.h"
#include "game/value/gcValKeyboardState.h"
#include "math/mMath.h"

#include <cmath>

namespace
{
using eButton = eInputJoystick::eButton;
using gcControllerState = gcValControllerState;

constexpr eButton kMoveRight = eInputJoystick::kLeftStickX;
constexpr eButton kTurn = eInputJoystick::kRightStickX;
constexpr eButton kMoveForward = eInputJoystick::kLeftStickY;
constexpr eButton kPitch = eInputJoystick::kRightStickY;
constexpr eButton kTeleport = eInputJoystick::kPadLeft;
constexpr eButton kToggleStep = eInputJoystick::kLeftTrigger;
constexpr eButton kFast = eInputJoystick::kLeftTriggerDigital;
constexpr eButton kRunFrames = eInputJoystick::kRightTrigger;
constexpr eButton kStepFrame = eInputJoystick::kRightTriggerDigital;
constexpr eButton kClimb = eInputJoystick::kA;
constexpr eButton kToggle = eInputJoystick::kMinus;
constexpr eInputKeyboard::eKey kRunFramesKey = static_cast<eInputKeyboard::eKey>(2);
constexpr eInputKeyboard::eKey kStepFrameKey = static_cast<eInputKeyboard::eKey>(3);

// Each step is multiplied by the control's value. At a value of 1 a frame moves the eye 0.1 and
// turns it 2 degrees; with kFast held that becomes 0.1 * 10 = 1 and 2 * 2 = 4 degrees.
constexpr float kMoveStep = 0.1f;
constexpr float kTurnStep = 2.0f;
constexpr float kPitchStep = 1.0f;
constexpr float kFastMove = 10.0f;
constexpr float kFastTurn = 2.0f;
constexpr float kDegreesPerRadian = 57.2957802f;
// Attachment chains are short; a longer walk means a broken chain.
constexpr int kMaxAttachDepth = 256;

// Being queued is enough by itself, while the full-screen flag counts only together with the
// playing flag. Without a map the answer is false.
bool StreamedCinematicShowing()
{
    const gcMap* map = gcMap::s_pMap;
    if (!map)
        return false;
    return (map->GetFlag(gcMap::kFlagFullscreenCinematic) && map->GetFlag(gcMap::kFlagCinematicPlaying)) ||
           map->GetFlag(gcMap::kFlagQueuedFullscreen);
}

// Climbs the parent links to the entity that has no parent, because moving an attached child would
// leave its carrier behind. The entity must not be null, and the depth limit ends the walk even if
// the links form a loop.
gcEntity* AttachmentRoot(gcEntity* entity)
{
    for (int depth = 0; depth < kMaxAttachDepth && entity->GetParent(); ++depth)
        entity = entity->GetParent();
    return entity;
}
} // namespace

// A frame is held unless one of four inputs asks for it: a run control lets frames through for as
// long as its value is above zero, a step control only when it reads as pressed. Controllers are
// all polled here, unlike in HandlePausedState, which listens to one.
bool gcCamera::IsFrameHeld()
{
    const bool run = gcControllerState::Evaluate(gcControllerState::kValue, kRunFrames,
                                                 gcControllerState::kAllControllers) > 0.0f ||
                     gcControllerState::Evaluate(gcControllerState::kPressed, kStepFrame,
                                                 gcControllerState::kAllControllers) != 0.0f ||
                     gcValKeyboardState::Evaluate(gcValKeyboardState::kValue, kRunFramesKey) > 0.0f ||
                     gcValKeyboardState::Evaluate(gcValKeyboardState::kPressed, kStepFrameKey) != 0.0f;
    return !run;
}

// Reads the toggle first, then builds the new pose in locals, and writes it to m_updateCamera only
// if stepping is off. The teleport comes last because it uses the pose just written.
void gcCamera::HandlePausedState()
{
    if (!s_bPauseModeEnabled)
        return;
    // Only the first viewport's camera goes on, so one press cannot toggle several cameras.
    // Without a viewport array this test is passed over.
    if (gcViewport::s_viewports && &gcViewport::s_viewports[0].GetCamera() != this)
        return;

    gcPlayer* player = gcPlayer::GetPlayerForCamera(this);
    // Controller 0 stands in when the camera has no player or the player's controller index is
    // negative.
    const int controller = player && player->GetController() >= 0 ? player->GetController() : 0;
    const auto value = [controller](eButton button) {
        return gcControllerState::Evaluate(gcControllerState::kValue, button, controller);
    };
    const auto pressed = [controller](eButton button) {
        return gcControllerState::Evaluate(gcControllerState::kPressed, button, controller) != 0.0f;
    };

    if (pressed(kToggle))
    {
        // A full-screen streamed cinematic showing or queued: start with
        // the frames stepping, so the cinematic is not left frozen.
        if (!m_bPauseLook && StreamedCinematicShowing())
            m_bPauseLookStep = true;
        // Flipped only after the test above, which needs the old value to tell opening from
        // closing.
        m_bPauseLook = !m_bPauseLook;
        m_bPauseLookMuted = m_bPauseLook;
        // The mute is a shared count, not a flag, so each +1 on opening needs exactly one -1 on
        // closing, either here or in the teleport below.
        eSound::s_nMuteAll3D += m_bPauseLook ? 1 : -1;
    }
    if (!m_bPauseLook)
        return;

    mOCS frame = m_updateCamera.GetCameraToWorld();
    mVec3 hpr;
    frame.basis.GetHPR(&hpr);

    float right = kMoveStep * value(kMoveRight);
    float forward = kMoveStep * value(kMoveForward);
    float up = 0.0f;
    // The climb takes over the whole forward amount before the speed-up is applied, so it is
    // scaled like any other move. It follows the camera's own up axis, which is tilted when the
    // view is pitched.
    if (value(kClimb) != 0.0f)
    {
        up = forward;
        forward = 0.0f;
    }
    float turn = -kTurnStep * value(kTurn);
    float pitch = -kPitchStep * value(kPitch);
    if (value(kFast) != 0.0f)
    {
        right *= kFastMove;
        forward *= kFastMove;
        up *= kFastMove;
        turn *= kFastTurn;
        pitch *= kFastTurn;
    }
    mVec3 position = frame.position;
    position.AddScaled(position, frame.basis.right, right);
    position.AddScaled(position, frame.basis.forward, forward);
    position.AddScaled(position, frame.basis.up, up);
    hpr.x += turn;
    // Stopping short of 90 degrees keeps a horizontal part in the forward vector, which the
    // teleport's atan2 needs to find a heading.
    hpr.y = mClamp(hpr.y + pitch, -89.9f, 89.9f);

    if (pressed(kToggleStep))
        m_bPauseLookStep = !m_bPauseLookStep;
    // While stepping is on, the pose worked out above is dropped and the teleport cannot be
    // reached.
    if (m_bPauseLookStep)
        return;

    frame.position = position;
    frame.basis.SetHPR(hpr);
    m_updateCamera.SetCameraToWorld(frame, false, true);
    if (!pressed(kTeleport) || !player)
        return;
    gcEntity* entity = player->GetEntityObject();
    if (!entity)
        return;
    gcEntity* root = AttachmentRoot(entity);
    // Heading 0 faces +y and grows toward -x, so a forward of (-1, 0, 0) gives 90. The result is
    // kept above -180 and up to 180.
    float heading = std::atan2(-frame.basis.forward.x, frame.basis.forward.y) * kDegreesPerRadian;
    if (heading <= -180.0f)
        heading += 360.0f;
    // The entity takes only the heading, so it does not inherit the camera's pitch.
    frame.basis.SetH(heading);
    // Teleporting also closes the free look, so the flags and the mute count are undone here just
    // as the toggle would do it.
    m_bPauseLook = false;
    m_bPauseLookMuted = false;
    --eSound::s_nMuteAll3D;
    root->SnapTo(frame, true, true);
    if (eDynamicModel* model = root->GetModel(); model && (model->GetGeomFlags() & eGeom::kFlagTransformDirty))
        model->UpdateLocalToWorld();
    // The message is given the address of a local frame, which is valid only until this method
    // returns.
    root->Send(gcStateMessages::kPausedLookTeleport, gcEventParams(root, nullptr, &frame), gcEventStackData());
}
