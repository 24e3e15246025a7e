#pragma once
// Reconfigures input while the game runs: one remote's pointer,
// accelerometer and Motion Plus settings, its pointer sprite and bindings,
// or one of the global input switches (the simulated pointer, keyboard and
// mouse input). The remote is chosen at run time: the default local
// controller, the controller of the player that owns an entity, a number,
// or the controller of a player slot. Acts on the local input services
// only, whatever the network role.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredSprite.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoInputOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoInputOp, gcAction)
    GC_NODE_FRAME(gcDoInputOp)
public:
    // Where the controller number comes from.
    enum eControllerSource : int32_t
    {
        kSourceDefault = 0,  // the default local controller
        kSourceEntity = 1,   // the controller of the player that owns the entity
        kSourceNumber = 2,   // the controller operand as a number
        kSourcePlayer = 3,   // the controller of the player slot the operand names
    };

    enum eOperation : int32_t
    {
        kCapture = 0,
        kBindAnalog = 1,
        kBindButton = 2,
        kBindButtonFlagged = 3,
        kBindReset = 4,
        kAccelParam = 5,
        kPointerParam = 6,
        kZeroRemoteMotion = 7,
        kZeroExtensionMotion = 8,
        kEnablePointer = 9,
        kAimingMode = 10,
        kZeroMpls = 11,
        kPointerSprite = 12,
        kEnableMpls = 13,
        kSimulatedPointer = 14,
        kKeyboardInput = 15,
        kCalibrate = 16,
        kStopCalibration = 17,
        kMplsZeroPlay = 18,
        kMplsAttitudeCorrection = 19,
        kMplsAccelCorrection = 20,
        kMplsPointerCorrection = 21,
        kMouseInput = 22,
    };

    explicit gcDoInputOp(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_controller(this), m_operand1(this), m_operand2(this),
          m_operand3(this), m_pointerSprite(this)
    {
    }

    // 0.0 always. A controller number outside 0-3 (-1 when the source
    // finds none) leaves every remote as it was.
    float Evaluate() const override;
    // The controller number the source names now (-1: none).
    int32_t GetControllerId() const;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    void SetControllerSource(int32_t source) { m_nControllerSource = source; }
    int32_t GetControllerSource() const { return m_nControllerSource; }
    void SetAnalog(int32_t analog, int32_t axis, int32_t element)
    {
        m_nAnalog = analog;
        m_nAxis = axis;
        m_nAxisElement = element;
    }
    void SetButton(int32_t button) { m_nButton = button; }
    int32_t GetButton() const { return m_nButton; }
    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredValue& GetController() { return m_controller; }
    gcDesiredValue& GetOperand1() { return m_operand1; }
    gcDesiredValue& GetOperand2() { return m_operand2; }
    gcDesiredValue& GetOperand3() { return m_operand3; }
    gcDesiredSprite& GetPointerSprite() { return m_pointerSprite; }

private:
    // Blocks before version 5 numbered two ops differently and took their
    // controller from the first operand.
    static void Convert(cBase& node, uint32_t version);
    void Apply(int32_t controller) const;

    gcDesiredEntity m_entity;
    int32_t m_nControllerSource = kSourceEntity;
    int32_t m_nOperation = kCapture;
    int32_t m_nAnalog = 0;
    int32_t m_nAxis = 0;
    int32_t m_nAxisElement = 0;
    int32_t m_nButton = 14; // the A button
    gcDesiredValue m_controller;
    gcDesiredValue m_operand1;
    gcDesiredValue m_operand2;
    gcDesiredValue m_operand3;
    gcDesiredSprite m_pointerSprite;
};
