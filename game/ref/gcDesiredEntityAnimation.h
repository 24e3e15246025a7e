#pragma once
// A reference to an animation (eAnimation), resolved from the running frame, the
// explicit object or an owned relationship. Default source: nothing.
// Reference block version 2.
#include "engine/anim/eAnimation.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredEntityAnimation, eAnimation, gcDesiredObjectHelper::kNone, (1u << 2), false)
