#pragma once
// A reference to a path (ePath), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block version 1.
#include "engine/world/ePath.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredPath, ePath, gcDesiredObjectHelper::kExplicit, (1u << 1), false)
