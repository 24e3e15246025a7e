#pragma once
// A timer of a map or region that counts game time and runs its events
// ("Timers", "tim"; stored inside the file that holds it). So far only its
// type record: events and timing come with timers and variables.
#include "core/cObject.h"

class gcTimer : public cObject
{
    C_REFLECTED_CLASS(gcTimer, cObject)
public:
    explicit gcTimer(cBase* owner = nullptr) : cObject(owner) {}
};
