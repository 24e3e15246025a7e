/*
 * Gives both task kinds a precondition that passes unless overridden, and reads the nested block
 * that precedes their own fields.
 */
#include "game/script/gcPlannerTask.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcPlannerTask, "Planner Task", 0x2C6, nullptr, "Planner Tasks", "tsk", 5)

bool gcPlannerTask::CheckPrecondition(gcEntity*, float) const
{
    return true;
}

bool gcPlannerTask::ReadTaskPart(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock&) { return cObject::Read(file, pool); });
}
