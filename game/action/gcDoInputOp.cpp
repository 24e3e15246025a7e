/*
 * Applies one input setting, chosen by the operation number, to the static state of the input
 * classes. Evaluate handles the two switches that need no controller itself; for the rest,
 * GetControllerId works out a number and Apply uses it. Apply deals with the mouse switch first,
 * then drops invalid controllers before touching a remote. Convert rewrites the fields of older
 * blocks into the current numbering, so the other methods need to know just one layout.
 */
#include "game/action/gcDoInputOp.h"

#include "core/cSaturate.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "engine/sprite/eSprite.h"
#include "game/entity/gcPlayer.h"
#include "game/value/gcValControllerState.h"

C_REFLECTED_TYPE(gcDoInputOp, "Input Op", 0x211, &gcDoInputOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoInputOp::s_members[] = {
    gcNodeField<&gcDoInputOp::m_entity>(),
    gcNodeField<&gcDoInputOp::m_nControllerSource>(5),
    gcNodeField<&gcDoInputOp::m_nOperation>(),
    gcNodeField<&gcDoInputOp::m_nAnalog>(),
    gcNodeField<&gcDoInputOp::m_nAxis>(),
    gcNodeField<&gcDoInputOp::m_nAxisElement>(),
    gcNodeField<&gcDoInputOp::m_nButton>(),
    gcNodeField<&gcDoInputOp::m_controller>(5),
    gcNodeField<&gcDoInputOp::m_operand1>(3),
    gcNodeField<&gcDoInputOp::m_operand2>(3),
    gcNodeField<&gcDoInputOp::m_operand3>(6),
    gcNodeField<&gcDoInputOp::m_pointerSprite>(4),
};
constinit const gcNodeDescription gcDoInputOp::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 6), s_members, nullptr, nullptr, &gcDoInputOp::Convert);
GC_NODE_FRAME_DEFINE(gcDoInputOp, gcAction)

namespace
{
bool Switch(const gcDesiredValue& value)
{
    // Both 0.0 and -0.0 are off; other numbers, such as 0.5 or -1.0, are on.
    return !(value.Evaluate() == 0.0f); // NaN counts as on
}
} // namespace

void gcDoInputOp::Convert(cBase& node, uint32_t version)
{
    // The version test is essential: in newer blocks 11 and 13 mean kZeroMpls and kEnableMpls, and
    // converting those would turn them into pointer operations.
    if (version > 4)
        return;
    auto& action = static_cast<gcDoInputOp&>(node);
    if (action.m_nOperation != kZeroMpls && action.m_nOperation != kEnableMpls)
        return;
    // Old op 11 enabled the pointer and old op 13 set the pointer sprite,
    // both for the controller numbered by their first operand.
    const bool wasPointer = action.m_nOperation == kZeroMpls;
    // An old 11 becomes 9 and an old 13 becomes 12. wasPointer must be worked out before this
    // line, which overwrites the number it is taken from.
    action.m_nOperation = wasPointer ? kEnablePointer : kPointerSprite;
    action.m_nControllerSource = kSourceNumber;
    // The controller number has to be copied out before operand 1 is replaced or cleared below.
    action.m_controller = action.m_operand1;
    if (wasPointer)
    {
        // The switch moves to operand 1, where kEnablePointer looks for it. Old operands 2 and
        // 1.0, for example, become controller 2 with operand 1 at 1.0.
        action.m_operand1 = action.m_operand2;
        action.m_operand2.SetValue(nullptr);
    }
    else
    {
        action.m_operand1.SetValue(nullptr);
    }
}

int32_t gcDoInputOp::GetControllerId() const
{
    switch (m_nControllerSource)
    {
    case kSourceEntity:
        return gcValControllerState::GetEntityControllerId(m_entity.Get(true));
    case kSourceNumber:
        return cFloatToInt(m_controller.Evaluate());
    case kSourcePlayer:
    {
        const gcPlayer* player = gcPlayer::Get(cFloatToInt(m_controller.Evaluate()));
        // An empty player slot gives -1, which Apply then rejects as an invalid controller.
        return player ? player->GetController() : -1;
    }
    default:
        // Source numbers outside the enumeration end up here too and use the default controller.
        return gcPlayer::GetDefaultController();
    }
}

float gcDoInputOp::Evaluate() const
{
    switch (m_nOperation)
    {
    case kSimulatedPointer:
        // Handled before any controller lookup, so the controller's expression does not run for
        // this switch or the keyboard one.
        eInputJoystick::s_bSimulatedPointerEnabled = Switch(m_operand1);
        break;
    case kKeyboardInput:
        eInputKeyboard::s_state.supported = Switch(m_operand1);
        break;
    default:
        // The lookup also runs for kMouseInput, so a controller expression is evaluated there even
        // though Apply ignores its number.
        Apply(GetControllerId());
        break;
    }
    return 0.0f;
}

void gcDoInputOp::Apply(int32_t controller) const
{
    using J = eInputJoystick;
    // Only the mouse switch works without a remote.
    if (m_nOperation == kMouseInput)
    {
        eInputMouse::s_state.supported = Switch(m_operand1);
        return;
    }
    // Besides skipping remotes that do not exist, this guards the direct index into s_state
    // further down.
    if (!J::ValidController(controller))
        return;
    switch (m_nOperation)
    {
    case kCapture:
        J::PlatformCapture(controller);
        break;
    case kBindAnalog:
        J::BindAnalog(controller, static_cast<J::eAnalog>(m_nAnalog), static_cast<J::eAxis>(m_nAxis),
                      static_cast<J::eAxisElement>(m_nAxisElement));
        break;
    case kBindButton:
    case kBindButtonFlagged:
        // The two bind operations differ only in the last argument: 2 passes false and 3 passes
        // true.
        J::BindButton(controller, static_cast<J::eButton>(m_nButton), m_nOperation == kBindButtonFlagged);
        break;
    case kBindReset:
        J::BindReset(controller);
        break;
    case kAccelParam:
    case kPointerParam:
    {
        // Operand 2 is evaluated before operand 1, although it is passed after it. Swapping the
        // lines would change the outcome when the expressions have side effects.
        const float sensitivity = m_operand2.Evaluate();
        const float playRadius = m_operand1.Evaluate();
        if (m_nOperation == kAccelParam)
            J::SetAccelParam(controller, playRadius, sensitivity);
        else
            J::SetPointerParam(controller, playRadius, sensitivity);
        break;
    }
    case kZeroRemoteMotion:
        J::ZeroMainAccelPosVel(controller);
        break;
    case kZeroExtensionMotion:
        J::ZeroExtAccelPosVel(controller);
        break;
    case kEnablePointer:
        J::EnablePointer(controller, Switch(m_operand1));
        break;
    case kAimingMode:
        J::EnableAimingMode(controller, Switch(m_operand1));
        break;
    case kZeroMpls:
        J::ZeroMpls(controller);
        break;
    case kPointerSprite:
        // The cursor is written straight into the controller's state, with no call into the
        // joystick class, so the index must already have been checked.
        J::s_state[controller].cursor = cHandleT<eSprite>(m_pointerSprite.Get(false));
        break;
    case kEnableMpls:
        J::EnableMpls(controller, Switch(m_operand1));
        break;
    case kCalibrate:
        J::Calibrate(controller);
        break;
    case kStopCalibration:
        J::StopCalibration(controller);
        break;
    case kMplsZeroPlay:
    case kMplsAttitudeCorrection:
    case kMplsPointerCorrection:
    {
        // Evaluated from the last operand to the first, as for the parameter operations above; the
        // three corrections share this order.
        const float parameter = m_operand2.Evaluate();
        const bool on = Switch(m_operand1);
        if (m_nOperation == kMplsZeroPlay)
            J::EnableMplsZeroPlay(controller, on, parameter);
        else if (m_nOperation == kMplsAttitudeCorrection)
            J::EnableMplsAttitudeCorrection(controller, on, parameter);
        else
            J::EnableMplsPointerCorrection(controller, on, parameter);
        break;
    }
    case kMplsAccelCorrection:
    {
        // Operand 3 runs first, then 2, then 1, while the call takes them as switch, strength,
        // range.
        const float range = m_operand3.Evaluate();
        const float strength = m_operand2.Evaluate();
        const bool on = Switch(m_operand1);
        J::EnableMplsAccelCorrection(controller, on, strength, range);
        break;
    }
    default:
        break;
    }
}
