#pragma once
// A reference to a UI template, resolved from the running frame, the
// explicit object or an owned relationship. Default source: parameter
// object 0. Reference block version 1.
#include "game/ref/gcDesiredObjectT.h"
#include "game/ui/gcUITemplate.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredUITemplate, gcUITemplate, gcDesiredObjectHelper::kParam0, (1u << 1), false)
