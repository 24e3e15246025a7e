#pragma once
// The script value of a controller's button states ("Controller State"),
// and with it the input query of the whole game framework: the static
// Evaluate answers one state of one button for a controller (0-3), or
// summed over several; the node chooses the controller from its source and
// asks the same table.
//
// Controller sources: 0 the first local controller (player 0's; -1 reads
// all four), 1 the controller of the entity's player, 2 the controller the
// index names, 4 the controller of the player the index names, 5 the
// current dialog's (as 0 without one), any other value all four.
//
// Stored form: a class block of version 2 or 3 holding the value part,
// then (3) the source, the state, the button, the entity reference's own
// blocks and (3) the index operand. A version-2 node keeps source 1 and an
// empty index.
#include "engine/input/eInputJoystick.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcEntity;

class gcValControllerState : public gcValue
{
    C_REFLECTED_CLASS(gcValControllerState, gcValue)
    GC_NODE_FRAME(gcValControllerState)
public:
    // What is read of a controller and one of its buttons; flags answer 1.0
    // or 0.0.
    enum gcState : int32_t
    {
        kPressed = 0,        // went down (or repeated) in this input update
        kValue = 1,          // the button's value
        kReleased = 2,       // came up in this input update
        kDoublePressed = 3,  // pressed within the double-press time
        kLastPressed = 4,    // the button is the last one pressed
        kValueAlso = 5,      // as kValue
        kHeldTime = 6,       // seconds held
        kIdleTime = 7,       // seconds since any input changed
        kPresent = 8,        // connected
        kPresenceChanged = 9, // connected or disconnected in this update
        kControllerId = 10,  // the controller number itself
        kRumblePulse = 11,   // a third of a second of rumble; answers 0
        kBinding = 12,       // the button it is bound to
        kBatteryLow = 13,    // the last battery probe found it low
        kBatteryWarning = 14, // a low-battery warning period starts now
        kExtension = 15,     // what is plugged into the remote
        kCalibrating = 16,   // a Motion Plus calibration runs
        kPlayerId = 17,      // the node's own: the player id; 0 per controller
        kPointerActive = 18, // connected with its pointer on
    };

    // Controller selectors of Evaluate and EvaluateAll: controllers 0-3, or
    // the local controller of each player that has one.
    static constexpr int kAllControllers = -1;
    static constexpr int kPlayerControllers = -2;

    // How the node chooses its controller.
    enum gcSource : int32_t
    {
        kSourceFirstLocal = 0,
        kSourceEntity = 1,
        kSourceIndex = 2,
        kSourceAll = 3,
        kSourcePlayer = 4,
        kSourceDialog = 5,
    };

    explicit gcValControllerState(cBase* owner = nullptr) : gcValue(owner), m_entity(this), m_index(this) {}

    // The configured state of the chosen controller's button. State 17 is
    // the player id of the entity's player (source 1, -1 unless a peer owns
    // the player) or of the indexed player (source 4); -1 for other sources.
    // An entity with no player, a player not driven here or a player number
    // outside 0-7 answer 0.0.
    float Evaluate() const override;

    // The local controller of an entity's player (whether or not the player
    // is driven here); -1 for an entity without a player; with no entity the
    // first local controller.
    static int GetEntityControllerId(const gcEntity* entity);

    int GetSource() const { return m_nSource; }
    gcState GetState() const { return static_cast<gcState>(m_nState); }
    eInputJoystick::eButton GetButton() const { return static_cast<eInputJoystick::eButton>(m_nButton); }
    const gcDesiredEntity& GetEntity() const { return m_entity; }
    gcDesiredEntity& GetEntity() { return m_entity; }
    const gcDesiredValue& GetIndex() const { return m_index; }
    void SetSource(int source) { m_nSource = source; }
    void SetState(gcState state) { m_nState = state; }
    void SetButton(int button) { m_nButton = button; }

    // One controller for a number of 0 or more, else several (EvaluateAll).
    static float Evaluate(gcState state, eInputJoystick::eButton button, int controller);
    // One state of one controller. A controller or button outside the
    // records answers 0 and touches nothing.
    static float EvaluateController(int controller, gcState state, eInputJoystick::eButton button);
    // The sum over the controllers the selector names (-1 or -2; any other
    // reads none); the idle time is instead the smallest one read, 0 when
    // none was.
    static float EvaluateAll(gcState state, eInputJoystick::eButton button, int selector);

private:
    // The controller the source names; false when the node answers 0.0
    // without reading input.
    bool ResolveController(int* controller) const;
    int IndexOperand() const;

    int32_t m_nSource = kSourceEntity;
    int32_t m_nState = kPressed;
    int32_t m_nButton = eInputJoystick::kA;
    gcDesiredEntity m_entity;
    gcDesiredValue m_index;
};
