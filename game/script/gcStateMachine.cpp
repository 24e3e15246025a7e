#include "game/script/gcStateMachine.h"

C_REFLECTED_TYPE(gcStateMachine, "State Machine", 0xB6, &gcStateMachine::New, "StateMachines", "sm", 5)
