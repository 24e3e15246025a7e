/*
 * Reads the state of game controllers, their buttons and the players who hold them. Evaluate
 * answers the player id by itself; for other states ResolveController turns the source into one
 * number. A number of 0 or more names one controller and goes to EvaluateController, while a
 * negative one stands for a group and goes to EvaluateAll, which calls EvaluateController for each
 * member and combines the results. The data comes from the shared joystick records, and one state,
 * the rumble pulse, writes to them.
 */
#include "game/value/gcValControllerState.h"

#include "core/cTimeValue.h"
#include "engine/config/eConfigBase.h"
#include "core/cSaturate.h"
#include "engine/input/eInput.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/ui/gcUIDialogInstance.h"

#include <algorithm>

C_REFLECTED_TYPE(gcValControllerState, "Controller State", 0x89, &gcValControllerState::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValControllerState::s_members[] = {
    gcNodeField<&gcValControllerState::m_nSource>(3),
    gcNodeField<&gcValControllerState::m_nState>(2),
    gcNodeField<&gcValControllerState::m_nButton>(2),
    gcNodeField<&gcValControllerState::m_entity>(2),
    gcNodeField<&gcValControllerState::m_index>(3),
};
// A version 2 block holds state, button and entity; version 3 puts the source ahead of them and
// the index after them. The list order is the stored order.
constinit const gcNodeDescription gcValControllerState::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 3), gcValControllerState::s_members);
GC_NODE_FRAME_DEFINE(gcValControllerState, gcValue)

namespace
{
// A rumble pulse lasts a third of a second.
constexpr int kRumblePulseTicks = cTimeValue::TICKS_PER_SECOND / 3;

float ControllerFlag(bool on)
{
    return on ? 1.0f : 0.0f;
}

float Seconds(cTimeValue t)
{
    // Both sides become float before the division, so fractions of a second are kept.
    return static_cast<float>(static_cast<int>(t)) / static_cast<float>(cTimeValue::TICKS_PER_SECOND);
}

// The low-battery warning starts in the update that loads the countdown
// with the configured period.
bool BatteryWarningStarts(const eInputJoystick::eInputState& s)
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    // A period of 0 has to leave here: it would make 0 ticks, and a countdown resting at 0 would
    // match it on every call.
    if (!config || config->m_fLowBatteryWarningTime == 0.0f)
        return false;
    const uint32_t ticks =
        cFloatToUInt(config->m_fLowBatteryWarningTime * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
    // This is an exact match in whole ticks, so a countdown even one tick below the full period
    // gives false.
    return static_cast<uint32_t>(static_cast<int>(s.lowBatteryWarningTime)) == ticks;
}
} // namespace

int gcValControllerState::IndexOperand() const
{
    return cFloatToInt(m_index.Evaluate());
}

// No entity at all means the first local controller, whereas an entity without a player gives -1.
int gcValControllerState::GetEntityControllerId(const gcEntity* entity)
{
    if (!entity)
        return gcPlayer::s_nLocalControllerId[0];
    const gcPlayer* player = entity->GetPlayer();
    return player ? player->GetController() : -1;
}

// Returns false when the source leads to no player with a local controller; *controller is then
// left as it was and Evaluate gives 0.0. True does not promise a single controller, as the number
// may be negative and stand for a group.
bool gcValControllerState::ResolveController(int* controller) const
{
    switch (m_nSource)
    {
    case kSourceFirstLocal:
        *controller = gcPlayer::s_nLocalControllerId[0];
        return true;
    case kSourceEntity:
    {
        // While a cinematic plays full-screen the entity is not looked up at all, and the first
        // local controller answers in its place.
        if (m_entity.GetHelper().m_primary == gcDesiredEntityHelper::kNone || gcStreamedCinematic::IsFullscreenPlaying())
        {
            *controller = gcPlayer::s_nLocalControllerId[0];
            return true;
        }
        const gcEntity* entity = m_entity.Get(false);
        const gcPlayer* player = entity ? entity->GetPlayer() : nullptr;
        if (!player || !player->HasLocalController())
            return false;
        *controller = player->GetController();
        return true;
    }
    // The index is passed on unchecked. One past the controllers reads 0.0 in EvaluateController
    // for button states, and a negative one is taken by EvaluateAll as a group number.
    case kSourceIndex:
        *controller = IndexOperand();
        return true;
    case kSourcePlayer:
    {
        const gcPlayer* player = gcPlayer::Get(IndexOperand());
        if (!player || !player->HasLocalController())
            return false;
        *controller = player->GetController();
        return true;
    }
    case kSourceDialog:
        *controller = gcUIDialogInstance::s_pCurrent ? gcUIDialogInstance::s_pCurrent->GetControllerId()
                                                     : gcPlayer::s_nLocalControllerId[0];
        return true;
    default:
        *controller = kAllControllers;
        return true;
    }
}

float gcValControllerState::Evaluate() const
{
    // This comes before ResolveController, which would refuse a player without a local controller,
    // while here such a player's id is a proper answer.
    if (m_nState == kPlayerId)
    {
        const gcPlayer* player = nullptr;
        if (m_nSource == kSourceEntity)
        {
            const gcEntity* entity = m_entity.Get(false);
            player = entity ? entity->GetPlayer() : nullptr;
            // Through an entity, a player with a local controller counts as no player and gives
            // -1.0; the player source below makes no such test.
            if (player && player->HasLocalController())
                player = nullptr;
        }
        else if (m_nSource == kSourcePlayer)
        {
            player = gcPlayer::Get(IndexOperand());
        }
        return player ? static_cast<float>(player->GetPlayerId()) : -1.0f;
    }
    int controller = kAllControllers;
    if (!ResolveController(&controller))
        return 0.0f;
    const gcState state = GetState();
    // Answered before the split, so a negative group number is returned as it is; EvaluateAll
    // would add up the numbers of its controllers instead.
    if (state == kControllerId)
        return static_cast<float>(controller);
    return controller >= 0 ? EvaluateController(controller, state, GetButton())
                           : EvaluateAll(state, GetButton(), controller);
}

// Takes the caller's number in place of a resolved source. The player id reads 0.0 for a single
// controller here, because no player is known on this path.
float gcValControllerState::Evaluate(gcState state, eInputJoystick::eButton button, int controller)
{
    return controller >= 0 ? EvaluateController(controller, state, button) : EvaluateAll(state, button, controller);
}

float gcValControllerState::EvaluateController(int controller, gcState state, eInputJoystick::eButton button)
{
    if (state == kControllerId)
        return static_cast<float>(controller);
    // Numbers outside the records read nothing.
    if (!eInputJoystick::ValidController(controller) || button < 0 || button >= eInputJoystick::kNumButtons)
        return 0.0f;
    // The range tests above must come before this indexing. They cover the button even for states
    // that ignore it, so kPresent with a button out of range reads 0.0.
    eInputJoystick::eInputState& s = eInputJoystick::s_state[controller];
    const eInput::eButtonState& b = *eInputJoystick::GetButtonState(controller, button);
    switch (state)
    {
    case kPressed:
        return ControllerFlag(b.pressed);
    case kValue:
    case kValueAlso:
        return b.value;
    case kReleased:
        return ControllerFlag(b.released);
    case kDoublePressed:
        return ControllerFlag(b.doublePressed);
    case kLastPressed:
        return ControllerFlag(s.lastPressedButton == button);
    case kHeldTime:
        return Seconds(b.heldTime);
    case kIdleTime:
        return Seconds(eInputJoystick::GetIdleTime(controller));
    case kPresent:
        return ControllerFlag(s.present);
    case kPresenceChanged:
        return ControllerFlag(s.presenceChanged);
    case kControllerId:
        return static_cast<float>(controller);
    // Evaluating this state has an effect: it sets the rumble time to a full pulse and returns
    // 0.0. Evaluating it again before the pulse ends sets the full length once more, and through
    // EvaluateAll it reaches every controller of the group.
    case kRumblePulse:
        s.rumbleTime = cTimeValue(kRumblePulseTicks);
        return 0.0f;
    case kBinding:
        return static_cast<float>(eInputJoystick::GetButtonBinding(controller, button));
    case kBatteryLow:
        return ControllerFlag(s.batteryLow);
    case kBatteryWarning:
        return ControllerFlag(BatteryWarningStarts(s));
    case kExtension:
        return static_cast<float>(eInputJoystick::GetControllerExtension(controller));
    case kCalibrating:
        return ControllerFlag(eInputJoystick::IsControllerCalibrating(controller));
    case kPointerActive:
        return ControllerFlag(s.present && s.pointerEnabled.Load());
    case kPlayerId:
    default:
        return 0.0f;
    }
}

// Adds up the results of a group, so a flag becomes a count: a button held on two controllers can
// read 2.0. Idle time takes the smallest instead, since the group is only as idle as its most
// recently used member: 5, 2 and 9 seconds give 2. An empty group or an unknown selector gives
// 0.0.
float gcValControllerState::EvaluateAll(gcState state, eInputJoystick::eButton button, int selector)
{
    float sum = 0.0f;
    float least = 0.0f;
    int read = 0;
    auto readOne = [&](int controller) {
        const float v = EvaluateController(controller, state, button);
        sum += v;
        // The first reading replaces the starting 0.0, which would otherwise win as the minimum
        // over any positive time.
        least = read == 0 ? v : std::min(least, v);
        ++read;
    };
    if (selector == kAllControllers)
    {
        for (int c = 0; c < eInputJoystick::kMaxControllers; ++c)
            readOne(c);
    }
    else if (selector == kPlayerControllers)
    {
        // Players whose controller number is negative are passed over, so they cannot pull the
        // least value down to 0.0.
        for (int player = 0; player < gcPlayer::kNumPlayers; ++player)
            if (gcPlayer::s_nLocalControllerId[player] >= 0)
                readOne(gcPlayer::s_nLocalControllerId[player]);
    }
    return state == kIdleTime ? least : sum;
}
