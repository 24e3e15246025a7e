#pragma once
// The base of the planner's stored tasks ("Planner Tasks", "tsk"), created
// only as its primitive and compound kinds. So far only its type record: cost
// and precondition come with the planner.
#include "core/cObject.h"

class gcPlannerTask : public cObject
{
    C_REFLECTED_CLASS(gcPlannerTask, cObject)
public:
    explicit gcPlannerTask(cBase* owner = nullptr) : cObject(owner) {}
};
