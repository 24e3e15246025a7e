#include "game/script/gcPlannerTask.h"

C_REFLECTED_TYPE(gcPlannerTask, "Planner Task", 0x2C6, nullptr, "Planner Tasks", "tsk", 5)
