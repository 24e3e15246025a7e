#pragma once
// The game's placed light: the engine's placed light that also reads the
// older stored forms and replicates its state. So far its type record; the
// older forms and replication come with light instances.
#include "engine/geom/eLightInstance.h"

class gcLightInstance : public eLightInstance
{
    C_REFLECTED_CLASS(gcLightInstance, eLightInstance)
public:
    explicit gcLightInstance(cBase* owner = nullptr) : eLightInstance(owner) {}
};
