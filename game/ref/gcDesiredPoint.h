#pragma once
// A reference to a point (ePoint), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block version 1.
#include "engine/world/ePoint.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredPoint, ePoint, gcDesiredObjectHelper::kExplicit, (1u << 1), false,
                        // As AssignCopy, for owners that embed a point reference.
                        gcDesiredPoint& operator=(const gcDesiredPoint& other);)
