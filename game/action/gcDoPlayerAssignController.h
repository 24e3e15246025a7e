#pragma once
// Ties local controllers to player slots: binds the controller that asks to
// play to a free slot, resets the slots' controllers, sets a slot's join
// parameter or gives a slot a controller.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoPlayerAssignController : public gcAction
{
    C_REFLECTED_CLASS(gcDoPlayerAssignController, gcAction)
    GC_NODE_FRAME(gcDoPlayerAssignController)
public:
    enum eOperation : int32_t
    {
        kNone = 0,
        kAssignNew = 1,
        kResetAll = 2,
        kSetJoinParam = 3,
        kResetKeepFirst = 4,
        kSetController = 5,
    };

    explicit gcDoPlayerAssignController(cBase* owner = nullptr) : gcAction(owner), m_player(this), m_argument(this)
    {
    }

    // Op 0: 0.0; op 1: the slot bound, or -1.0 when none; any other: 1.0.
    // Ops 3 and 5 evaluate the argument before the player; a player outside
    // 0-7 changes nothing.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    gcDesiredValue& GetPlayer() { return m_player; }
    gcDesiredValue& GetArgument() { return m_argument; }

private:
    int32_t m_nOperation = kAssignNew;
    gcDesiredValue m_player;
    gcDesiredValue m_argument;
};
