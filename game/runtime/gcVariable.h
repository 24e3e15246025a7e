#pragma once
// A named number of a map or region that scripts read and set and the map
// replicates ("Variables", "kv"; stored inside the file that holds it). So far
// only its type record: the value comes with timers and variables.
#include "core/cObject.h"

class gcVariable : public cObject
{
    C_REFLECTED_CLASS(gcVariable, cObject)
public:
    explicit gcVariable(cBase* owner = nullptr) : cObject(owner) {}
};
