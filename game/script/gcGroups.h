#pragma once
// The groups of the stored script types, one class each from gcGroupT:
// constants, external variables, functions, state machines, planner tasks,
// string tables, table templates, UI templates and their instances, UI animations, and the
// game's variables, timers and triggers. Each is registered with no display name and the group flags of
// its managed type.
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
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"

GC_GROUP_CLASS(gcConstantGroup, gcConstant)
// Made by the game itself when it sets up its groups.
GC_GROUP_CLASS(gcExternalVariableGroup, gcExternalVariable)
GC_GROUP_CLASS(gcFunctionGroup, gcFunction)
GC_GROUP_CLASS(gcVariableGroup, gcVariable)
GC_GROUP_CLASS(gcTimerGroup, gcTimer)
GC_GROUP_CLASS(gcTriggerGroup, gcTrigger)
GC_GROUP_CLASS(gcStateMachineGroup, gcStateMachine)
GC_GROUP_CLASS(gcPlannerTaskGroup, gcPlannerTask)
GC_GROUP_CLASS(gcStringTableGroup, gcStringTable)
GC_GROUP_CLASS(gcTableTemplateGroup, gcTableTemplate)
GC_GROUP_CLASS(gcUITemplateGroup, gcUITemplate)
GC_GROUP_CLASS(gcUITemplateInstanceGroup, gcUITemplateInstance)
GC_GROUP_CLASS(gcUIAnimationGroup, gcUIAnimation)
