#pragma once
// A hierarchical state machine, stored in a file of its own ("StateMachines",
// "sm"). So far only its type record: states, handlers and the base machine
// come with the state-machine definitions.
#include "core/cObject.h"

class gcStateMachine : public cObject
{
    C_REFLECTED_CLASS(gcStateMachine, cObject)
public:
    explicit gcStateMachine(cBase* owner = nullptr) : cObject(owner) {}
};
