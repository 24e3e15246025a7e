#pragma once
// The base of the planner's stored tasks ("Planner Tasks", "tsk"), created
// only as its primitive and compound kinds. Tasks are loaded once and shared
// by every entity that plans with them.
#include "core/cObject.h"

class gcEntity;

class gcPlannerTask : public cObject
{
    C_REFLECTED_CLASS(gcPlannerTask, cObject)
public:
    explicit gcPlannerTask(cBase* owner = nullptr) : cObject(owner) {}

    // What doing the task costs the entity; -1.0 means it cannot be done.
    virtual float GetCost(gcEntity* entity) const = 0;
    // Whether the entity can do the task with this parameter; here always.
    virtual bool CheckPrecondition(gcEntity* entity, float parameter) const;

protected:
    // The part both kinds store first, inside their own block: a block of
    // version 1 holding the object part. False, with the block skipped, for
    // another version or a rejected object part.
    bool ReadTaskPart(cFile& file, cMemPool* pool);
};
