#pragma once
// The groups of the stored script types (one class each, from gcGroupT):
// constants, external variables, functions, state machines and planner
// tasks (subsystem 9), string tables and table templates (subsystem 10),
// and the game's variables, timers and triggers. Each is registered with no
// display name and the group flags of its managed type.
#include "game/ref/gcStringTable.h"
#include "game/ref/gcTableTemplate.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"
#include "game/runtime/gcVariable.h"
#include "game/script/gcConstant.h"
#include "game/script/gcExternalVariable.h"
#include "game/script/gcFunction.h"
#include "game/script/gcGroupT.h"
#include "game/script/gcPlannerTask.h"
#include "game/script/gcStateMachine.h"

class gcConstantGroup : public gcGroupT<gcConstant>
{
    C_REFLECTED_CLASS(gcConstantGroup, gcGroupT<gcConstant>)
public:
    using gcGroupT::gcGroupT;
};

// Made by the game itself when it sets up its groups.
class gcExternalVariableGroup : public gcGroupT<gcExternalVariable>
{
    C_REFLECTED_CLASS(gcExternalVariableGroup, gcGroupT<gcExternalVariable>)
public:
    using gcGroupT::gcGroupT;
};

class gcFunctionGroup : public gcGroupT<gcFunction>
{
    C_REFLECTED_CLASS(gcFunctionGroup, gcGroupT<gcFunction>)
public:
    using gcGroupT::gcGroupT;
};

class gcVariableGroup : public gcGroupT<gcVariable>
{
    C_REFLECTED_CLASS(gcVariableGroup, gcGroupT<gcVariable>)
public:
    using gcGroupT::gcGroupT;
};

class gcTimerGroup : public gcGroupT<gcTimer>
{
    C_REFLECTED_CLASS(gcTimerGroup, gcGroupT<gcTimer>)
public:
    using gcGroupT::gcGroupT;
};

class gcTriggerGroup : public gcGroupT<gcTrigger>
{
    C_REFLECTED_CLASS(gcTriggerGroup, gcGroupT<gcTrigger>)
public:
    using gcGroupT::gcGroupT;
};

class gcStateMachineGroup : public gcGroupT<gcStateMachine>
{
    C_REFLECTED_CLASS(gcStateMachineGroup, gcGroupT<gcStateMachine>)
public:
    using gcGroupT::gcGroupT;
};

class gcPlannerTaskGroup : public gcGroupT<gcPlannerTask>
{
    C_REFLECTED_CLASS(gcPlannerTaskGroup, gcGroupT<gcPlannerTask>)
public:
    using gcGroupT::gcGroupT;
};

class gcStringTableGroup : public gcGroupT<gcStringTable>
{
    C_REFLECTED_CLASS(gcStringTableGroup, gcGroupT<gcStringTable>)
public:
    using gcGroupT::gcGroupT;
};

class gcTableTemplateGroup : public gcGroupT<gcTableTemplate>
{
    C_REFLECTED_CLASS(gcTableTemplateGroup, gcGroupT<gcTableTemplate>)
public:
    using gcGroupT::gcGroupT;
};
