/*
 * Registers one group type for each stored script type, so that each can be created through its
 * New function.
 */
#include "game/script/gcGroups.h"

// The flags are derived from the managed type's record, so they are not repeated in the list
// below.
#define GC_GROUP_TYPE(Group, Id, Managed)                                                                    \
    C_REFLECTED_TYPE(Group, nullptr, Id, &Group::New, nullptr, nullptr, cGroup::GroupTypeFlags(Managed::Type()))

// Each entry needs a matching GC_GROUP_CLASS line in the header, which declares the class.
GC_GROUP_TYPE(gcConstantGroup, 0x7C, gcConstant)
GC_GROUP_TYPE(gcExternalVariableGroup, 0x167, gcExternalVariable)
GC_GROUP_TYPE(gcFunctionGroup, 0x75, gcFunction)
GC_GROUP_TYPE(gcVariableGroup, 0x7A, gcVariable)
GC_GROUP_TYPE(gcTimerGroup, 0xDE, gcTimer)
GC_GROUP_TYPE(gcTriggerGroup, 0x9C, gcTrigger)
GC_GROUP_TYPE(gcStateMachineGroup, 0xB7, gcStateMachine)
GC_GROUP_TYPE(gcPlannerTaskGroup, 0x2C7, gcPlannerTask)
GC_GROUP_TYPE(gcStringTableGroup, 0x88, gcStringTable)
GC_GROUP_TYPE(gcTableTemplateGroup, 0x217, gcTableTemplate)
GC_GROUP_TYPE(gcUITemplateGroup, 0x8B, gcUITemplate)
GC_GROUP_TYPE(gcUITemplateInstanceGroup, 0x2A7, gcUITemplateInstance)
GC_GROUP_TYPE(gcUIAnimationGroup, 0x2B2, gcUIAnimation)
