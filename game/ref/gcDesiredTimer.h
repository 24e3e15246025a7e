#pragma once
// A reference to a timer (gcTimer), resolved from the running frame, the
// explicit object or an owned relationship. Default source: parameter object 0.
// Reference block versions 1 and 2 (the same form).
#include "game/runtime/gcTimer.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredTimer, gcTimer, gcDesiredObjectHelper::kParam0, (1u << 1) | (1u << 2), false)
