#pragma once
// A trigger volume of a map or region that runs its events as entities enter
// and leave ("Triggers", "trg"; stored inside the file that holds it). So far
// only its type record: volume and events come with the triggers.
#include "core/cObject.h"

class gcTrigger : public cObject
{
    C_REFLECTED_CLASS(gcTrigger, cObject)
public:
    explicit gcTrigger(cBase* owner = nullptr) : cObject(owner) {}
};
