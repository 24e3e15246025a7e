#pragma once
// A reference to a portal (ePortal), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block version 1.
#include "engine/world/ePortal.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredPortal, ePortal, gcDesiredObjectHelper::kExplicit, (1u << 1), false)
