#pragma once
// A named number of a map or region that scripts read and set and the map
// replicates ("Variables", "kv"; stored inside the file that holds it). Its
// block, version 1: the object part, then the value as a raw float.
#include "game/script/gcNumberObjectT.h"

class gcVariable : public gcNumberObjectT<gcVariable>
{
    C_REFLECTED_CLASS(gcVariable, gcNumberObjectT<gcVariable>)
public:
    using gcNumberObjectT::gcNumberObjectT;

    void SetValue(float value) { m_fValue = value; }
};
