#pragma once
// A reference to a light (eLightInstance), resolved from the running frame, the
// explicit object or an owned relationship. Default source: parameter object 0.
// Reference block version 1.
#include "engine/geom/eLightInstance.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredLight, eLightInstance, gcDesiredObjectHelper::kParam0, (1u << 1), false)
